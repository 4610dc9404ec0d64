/*
 * Starts the program with "--rendersettings" in a temporary home and checks its exit status, its
 * output line and the picture it leaves. A settings file is written before the runs and compared
 * byte for byte after each one, so a render that saves anything is caught. A second test settles
 * which pane is drawn when two are asked for.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "program_in_home.h"

namespace {

// "--rendersettings" itself, on the simulated laptop in a home of its own.
class SettingsRenderCommand : public ::testing::Test {
protected:
    using Run = ProgramRun;

    Run run(const QStringList& arguments) { return runProgramInHome(home, arguments); }

    // A missing file reads as empty, so a render that deleted the settings fails the comparison
    // too.
    QByteArray settingsFile() {
        QFile file(home.filePath("config/Brightwell/app.brightwell.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeSettings(const QByteArray& bytes) {
        QDir().mkpath(home.filePath("config/Brightwell"));
        QFile file(home.filePath("config/Brightwell/app.brightwell.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // GoogleTest builds a new fixture for each test, so no settings or pictures carry over.
    QTemporaryDir home;
};

}  // namespace

TEST_F(SettingsRenderCommand, DrawsEveryPaneDarkAndLightWithoutTouchingTheSettings) {
    // Settings a render could be tempted to touch: an armed lid-closed flag, the unit, a language.
    const QByteArray stored =
        R"({"wideAwakeArmed":true,"wideAwakeConfigured":true,"wideAwakeMode":"automatic","tempUnit":"fahrenheit",)"
        R"("AppleLanguages":["de"],"alertChargeGlow":true})";
    writeSettings(stored);
    // The empty entry runs the command with no pane switch at all.
    const QList<QStringList> panes = {{}, {"--about"}, {"--general"}, {"--wideawake"}, {"--animation"}};
    for (const QStringList& pane : panes) {
        for (bool light : {false, true}) {
            QStringList arguments{"--rendersettings", "out.png"};
            arguments += pane;
            if (light) arguments.append("--light");
            const Run result = run(arguments);
            const QString name = arguments.join(' ');
            EXPECT_EQ(result.status, 0) << name.toStdString();
            EXPECT_TRUE(result.output.startsWith("rendered settings (460.0, ")) << result.output.toStdString();
            EXPECT_TRUE(result.output.endsWith(") -> out.png")) << result.output.toStdString();
            const QImage image(home.filePath("out.png"));
            // The 460 points of the output line at two pixels per point.
            EXPECT_EQ(image.width(), 920) << name.toStdString();
            EXPECT_EQ(settingsFile(), stored) << name.toStdString() << ": the settings file is untouched";
        }
    }
}

TEST_F(SettingsRenderCommand, TheFirstPaneSwitchInOrderWins) {
    const Run about = run({"--rendersettings", "a.png", "--about"});
    // "--general" is typed first, yet the result must match "--about": the order that counts is
    // the program's own, not that of the command line.
    const Run both = run({"--rendersettings", "b.png", "--general", "--about"});
    ASSERT_EQ(about.status, 0);
    ASSERT_EQ(both.status, 0);
    // Only the part before the arrow is compared, the drawn size, because the file names differ.
    EXPECT_EQ(both.output.section(" -> ", 0, 0), about.output.section(" -> ", 0, 0));
}
