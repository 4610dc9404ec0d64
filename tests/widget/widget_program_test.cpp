/*
 * Runs the built widget program as a child process and checks its output, its pictures and its
 * exit codes. The fixture writes a small sysfs tree and a group folder into a temporary directory,
 * run() points the child at both through environment variables, and timeline() parses the JSON
 * lines that come back. A test therefore puts its files in place before it calls run() or
 * timeline(). The two plain tests at the end start no child: one calls the language choice
 * directly, the other reads the desktop entry from the source tree.
 */
#include "widget/widget_program.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include "test_paths.h"

namespace {

// Returns void because the ASSERT macros need that. A failed open ends only this helper, so the
// test goes on with a recorded failure. The file is flushed and closed when `file` goes out of
// scope, before a child can read it.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

struct Outcome {
    // Stays -1 when the program did not start, ran past the time limit or crashed, so it cannot be
    // mistaken for the exit codes 0, 1 and 2 the tests expect.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The widget program on the Linux backend over a sysfs tree of the test's own, with no buses.
class Program : public ::testing::Test {
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so nothing runs against an
    // invalid folder.
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        QDir().mkpath(sysfs());
        QDir().mkpath(group());
    }

    QString sysfs() const { return scratch_.filePath("sys"); }
    QString group() const { return scratch_.filePath("group"); }
    QString snapshotPath() const { return group() + "/widget-snapshot.json"; }

    // `timeFile` names the one time file to write, for charging or for draining, and `seconds` is
    // its content. The other one stays absent, as the tree starts empty for each test.
    void battery(const QByteArray& capacity, const QByteArray& status, const char* timeFile, const QByteArray& seconds,
                 bool online) {
        const QString supply = sysfs() + "/class/power_supply/";
        writeFile(supply + "BAT0/type", "Battery\n");
        writeFile(supply + "BAT0/present", "1\n");
        writeFile(supply + "BAT0/capacity", capacity + "\n");
        writeFile(supply + "BAT0/status", status + "\n");
        writeFile(supply + "BAT0/" + timeFile, seconds + "\n");
        writeFile(supply + "AC/type", "Mains\n");
        writeFile(supply + "AC/online", online ? "1\n" : "0\n");
    }

    // Blocks until the child has ended. The two platform variables are removed so that a choice
    // made for the test runner does not reach the program.
    Outcome run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("KESTRIN_PLATFORM");
        environment.remove("QT_QPA_PLATFORM");
        // Both addresses name sockets that nothing here creates, so a connection fails instead of
        // reaching the services of the machine running the tests.
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + scratch_.filePath("no-system-bus"));
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + scratch_.filePath("no-session-bus"));
        environment.insert("KESTRIN_SYSFS_ROOT", sysfs());
        environment.insert("KESTRIN_GROUP_DIR", group());
        environment.insert("TZ", "UTC");
        process.setProcessEnvironment(environment);
        process.start(testpaths::buildDir() + "/kestrin-widget", arguments);
        Outcome result;
        // Also false when the program could not be started. The result then keeps status -1 and
        // empty output. The second wait, after kill(), lets the child end before QProcess is
        // destroyed.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // The fixed --now makes the dates predictable. The size check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value, so callers that index the list assert the
    // size again.
    QList<QJsonObject> timeline(const QStringList& more = {}) {
        const Outcome result = run(QStringList{"--timeline", "--now", "1800000000"} << more);
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        QList<QJsonObject> lines;
        // The output ends in a newline, which leaves an empty last piece after the split; it is
        // skipped.
        for (const QByteArray& line : result.out.split('\n'))
            if (!line.isEmpty()) lines.append(QJsonDocument::fromJson(line).object());
        EXPECT_EQ(lines.size(), 7) << result.out.toStdString();
        return lines;
    }

    // A key that is missing, or a "mac" that is null, gives an Undefined value, so the list keeps
    // one value per entry.
    static QList<QJsonValue> field(const QList<QJsonObject>& lines, const char* name) {
        QList<QJsonValue> values;
        for (const QJsonObject& line : lines) values.append(line["mac"].toObject().value(name));
        return values;
    }

    QTemporaryDir scratch_;
};

// A negative number stands for a missing key: it becomes Undefined, which is what field() returns
// for one.
QList<QJsonValue> numbers(std::initializer_list<int> values) {
    QList<QJsonValue> list;
    for (int value : values) list.append(value < 0 ? QJsonValue(QJsonValue::Undefined) : QJsonValue(value));
    return list;
}

TEST_F(Program, TimelineProjectsTheLiveBatteryCharging) {
    // 6000 seconds are 100 minutes for the missing 60 %. Entries lie 300 seconds apart, so each
    // adds 60 * 5 / 100 = 3 % and takes 5 minutes off the time to full.
    battery("40", "Charging", "time_to_full_now", "6000", true);
    const QList<QJsonObject> lines = timeline();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(field(lines, "percent"), numbers({40, 43, 46, 49, 52, 55, 58}));
    EXPECT_EQ(field(lines, "minutesToFull"), numbers({100, 95, 90, 85, 80, 75, 70}));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(lines[i]["date"].toInteger(), 1800000000 + 300 * i);
        EXPECT_EQ(lines[i]["family"].toString(), "systemMedium");
        // No file: the cards ask the user to open the application, whatever the battery says.
        EXPECT_EQ(lines[i]["snapshot"], QJsonValue(false));
        EXPECT_FALSE(lines[i]["mac"].toObject().contains("healthPercent"));
    }
    // The earlier lines came without --family and said systemMedium, so this shows both the
    // default and the option.
    EXPECT_EQ(timeline({"--family", "small"}).first()["family"].toString(), "systemSmall");
}

TEST_F(Program, TimelineProjectsTheLiveBatteryDrainingWithTheFilesHealth) {
    // 1200 seconds are 20 minutes for 50 %, so each 5 minute step takes 12.5 %: 50, 37.5, 25,
    // 12.5, 0, with the halves expected as 37 and 12. From the fifth entry on the battery is empty
    // and minutesToEmpty is left out, written as -1 below.
    battery("50", "Discharging", "time_to_empty_now", "1200", false);
    // The file's 76 % differs from the live 50 %, so the percentages show that the live battery
    // wins while the health still comes from the file.
    WidgetSnapshot file = WidgetSnapshot::sample();  // 76 %, health 96
    const QByteArray content = file.toJson();
    writeFile(snapshotPath(), content);
    const QList<QJsonObject> lines = timeline();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(field(lines, "percent"), numbers({50, 37, 25, 12, 0, 0, 0}));
    EXPECT_EQ(field(lines, "minutesToEmpty"), numbers({20, 15, 10, 5, -1, -1, -1}));
    for (const QJsonObject& line : lines) {
        EXPECT_EQ(line["snapshot"], QJsonValue(true));
        EXPECT_EQ(line["mac"]["healthPercent"], QJsonValue(96));
    }
    // The program only reads the snapshot: its bytes stay the same and no other file appears
    // beside it.
    QFile unchanged(snapshotPath());
    ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
    EXPECT_EQ(unchanged.readAll(), content);
    EXPECT_EQ(QDir(group()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"widget-snapshot.json"});
}

TEST_F(Program, TimelineWithoutABatteryTakesTheFilesMacOrNone) {
    // Neither a battery nor a container: the widget never makes the container.
    ASSERT_TRUE(QDir(group()).removeRecursively());
    const QList<QJsonObject> neither = timeline();
    for (const QJsonObject& line : neither) {
        // True only for a JSON null. A missing "mac" key would be Undefined and fail here.
        EXPECT_TRUE(line["mac"].isNull());
        EXPECT_EQ(line["snapshot"], QJsonValue(false));
    }
    EXPECT_FALSE(QFileInfo::exists(group()));
    // writeFile() makes the folder again, so this second run differs from the first by the
    // snapshot file alone.
    writeFile(snapshotPath(), WidgetSnapshot::sample().toJson());
    const QList<QJsonObject> fileOnly = timeline();
    // 76 % over 252 minutes, projected.
    EXPECT_EQ(field(fileOnly, "percent"), numbers({76, 74, 73, 71, 70, 68, 67}));
    EXPECT_EQ(field(fileOnly, "healthPercent"), numbers({96, 96, 96, 96, 96, 96, 96}));
}

TEST_F(Program, RendersOneCardAtScaleTwoTransparentOutsideIt) {
    battery("40", "Charging", "time_to_full_now", "6000", true);
    writeFile(snapshotPath(), WidgetSnapshot::sample().toJson());
    // The printed sizes are in points and the picture has two pixels for each: 364 by 170 becomes
    // 728 by 340. Entry 6 is the last of the seven, counted from 0.
    struct Case {
        QStringList arguments;
        QSize pixels;
        QString line;
    };
    const QString out = scratch_.filePath("card.png");
    const std::vector<Case> cases = {
        {{}, {728, 340}, "rendered widget medium (364.0, 170.0) -> " + out},
        {{"--family", "small", "--light", "--entry", "6"}, {340, 340}, "rendered widget small (170.0, 170.0) -> " + out},
        {{"--placeholder"}, {728, 340}, "rendered widget medium (364.0, 170.0) -> " + out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Without this a picture left by the case before could pass for the output of a run that
        // wrote none.
        QFile::remove(out);
        const Outcome result = run(QStringList{"--render", out} << c.arguments);
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_EQ(result.out.trimmed(), c.line.toUtf8());
        const QImage image(out);
        ASSERT_EQ(image.size(), c.pixels);
        for (const QPoint corner : {QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
        // Three pixels below the top edge, halfway across, the card is opaque: it fills the
        // picture up to its edge and only the corners are cut away.
        EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, 3)), 255);
    }
}

TEST_F(Program, ReportsAFailedRenderAndRefusesBadArguments) {
    // A folder where the picture should go.
    QDir().mkpath(scratch_.filePath("taken.png"));
    // The folder makes the write fail although the arguments are valid, which gives exit code 1
    // and a message on standard output, unlike the refusals below.
    const Outcome failed = run({"--render", scratch_.filePath("taken.png")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out.trimmed(), "widget render failed");

    // In turn: a missing path, an unknown family, an entry past the last index 6, a time that is
    // no number and an unknown option.
    for (const QStringList& arguments : QList<QStringList>{{"--render"},
                                                           {"--timeline", "--family", "large"},
                                                           {"--render", scratch_.filePath("x.png"), "--entry", "7"},
                                                           {"--timeline", "--now", "soon"},
                                                           {"--sparkle"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome refused = run(arguments);
        EXPECT_EQ(refused.status, 2);
        EXPECT_TRUE(refused.out.isEmpty());
        EXPECT_TRUE(refused.err.startsWith("kestrin-widget: ")) << refused.err.toStdString();
    }
}

// The order of the wanted languages decides, not that of the tables: fr-CA comes down to fr before
// de is tried. A script part is kept, so zh-Hans-CN finds zh-Hans. With no match the result is
// empty, even though there is an "en" table.
TEST(WidgetProgram, PicksTheFirstWantedLanguageWithATable) {
    const QStringList tables = {"de", "en", "fr", "ko", "zh-Hans"};
    EXPECT_EQ(WidgetProgram::tableLanguage({"fr-CA", "de"}, tables), "fr");
    EXPECT_EQ(WidgetProgram::tableLanguage({"zh-Hans-CN"}, tables), "zh-Hans");
    EXPECT_EQ(WidgetProgram::tableLanguage({"pt_BR", "ko-KR"}, tables), "ko");
    EXPECT_EQ(WidgetProgram::tableLanguage({"pt-BR"}, tables), "");
}

TEST(WidgetProgram, DesktopEntryCarriesTheTablesNameAndDescription) {
    QFile entry(testpaths::sourceDir() + "/resources/applications/app.brightwell.widget.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The line breaks on both sides pin the whole line, so a longer name or a translated Name[...]
    // line does not match.
    EXPECT_TRUE(text.contains("\nName=Battery\n"));
    EXPECT_TRUE(text.contains(QString::fromUtf8(
        "\nComment=Your laptop’s charge and health, with your iPhone and AirPods in the larger size.\n")));
    EXPECT_TRUE(text.contains("\nExec=kestrin-widget "));
}

}  // namespace
