/*
 * Checks the history picture at several levels: the made-up charge timeline, the frame that turns
 * a view into an image, the services that stand between a render and the user's stores, and the
 * command run as a program of its own. The tests about the user's stores plant files first, let
 * the code read them, then compare the bytes on disk with those from before. Their shared rule is
 * that a render may read those files but leaves the same names and bytes behind.
 */
#include "tools/render/history_render.h"

#include "battery/battery_monitor.h"
#include "battery/store_file.h"
#include "tools/render/render_services.h"
#include "tools/render/tab_render_frame.h"
#include "ui/render_flags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "program_in_home.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A fixed moment, so the ages of the samples come out the same on each run.
const Date kHistoryNow = Date::fromUnixSeconds(1'800'000'000);

bool hasApp(const ChargeSample& sample, const QString& name) {
    // The app list is optional, and a sample without one counts as not listing the app.
    if (!sample.apps) return false;
    return std::any_of(sample.apps->cbegin(), sample.apps->cend(),
                       [&](const AppDrain& app) { return app.name == name; });
}

TEST(DemoChargeTimeline, ThreeStretchesWithASteepHour) {
    const QList<ChargeSample> samples = HistoryRender::demoChargeTimeline(kHistoryNow);
    // Fatal on a mismatch, because the slices below rely on these positions: 0 to 48, 49 to 72,
    // and 73 to 180.
    ASSERT_EQ(samples.size(), 49 + 24 + 108);
    const QList<ChargeSample> before = samples.mid(0, 49);
    const QList<ChargeSample> charging = samples.mid(49, 24);
    const QList<ChargeSample> after = samples.mid(73);

    EXPECT_EQ(before.first().pct, 92);
    EXPECT_EQ(before.last().pct, 64);
    // The first stretch runs from 23.5 to 19.5 hours ago: 4 hours over 48 steps, or five minutes a
    // step on average.
    EXPECT_DOUBLE_EQ(kHistoryNow.secondsSince(before.first().t), 23.5 * 3600);
    EXPECT_NEAR(kHistoryNow.secondsSince(before.last().t), 19.5 * 3600, 1e-6);
    EXPECT_TRUE(
        std::all_of(before.cbegin(), before.cend(), [](const ChargeSample& s) { return !s.plugged; }));
    // The result is negative because the argument is the later moment: charging starts 8.5 hours
    // after the first stretch ends, so 11 hours ago.
    EXPECT_NEAR(before.last().t.secondsSince(charging.first().t), -8.5 * 3600, 1e-6) << "the pause";

    EXPECT_EQ(charging.first().pct, 58);
    EXPECT_EQ(charging.last().pct, 98);
    EXPECT_TRUE(std::all_of(charging.cbegin(), charging.cend(),
                            [](const ChargeSample& s) { return s.plugged && s.charging && !s.apps; }));

    EXPECT_EQ(after.first().pct, 100);
    EXPECT_EQ(after.last().pct, 38);
    EXPECT_NEAR(kHistoryNow.secondsSince(after.last().t), 300, 1e-6);
    // Gathers the charge of the samples that list the app. These twelve fall from 73 to 55, which
    // is 18 of the 62 points lost over the 108 samples.
    QList<qint64> steep;
    for (const ChargeSample& sample : after) {
        if (hasApp(sample, "Video Export")) steep.append(sample.pct);
    }
    ASSERT_EQ(steep.size(), 12);
    EXPECT_EQ(steep.first(), 73);
    EXPECT_EQ(steep.last(), 55);
}

// A plain view that asks for 100 points of height at any width, and remembers the widths asked.
class FixedHeightView : public QWidget {
public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        askedWidths.append(width);
        return 100;
    }
    // Mutable because heightForWidth is const and still has to note the width it was given.
    mutable QList<int> askedWidths;
};

TEST(TabRenderFrame, PadsTheViewOnAFlatBackground) {
    struct Case {
        Appearance appearance;
        QRgb background;
    };
    for (const Case& c :
         {Case{Appearance::Dark, qRgb(28, 28, 28)}, Case{Appearance::Light, qRgb(238, 239, 243)}}) {
        auto* view = new FixedHeightView;
        TabRenderFrame frame(view, c.appearance);
        const QImage image = frame.render();
        // The view's 100 points plus 16 above and 16 below make 132, and two pixels a point give
        // 264. In the same way 400 points of width give 800.
        EXPECT_EQ(image.size(), QSize(800, 264));
        // This is in points: 400 less 16 on either side leaves 368, which must also be a width the
        // view was asked about.
        EXPECT_EQ(view->geometry(), QRect(16, 16, 368, 100));
        EXPECT_TRUE(view->askedWidths.contains(368));
        // Both pixels lie in the padding, 32 pixels wide on each side, so the view can't cover
        // them.
        EXPECT_EQ(image.pixel(2, 2), c.background);
        EXPECT_EQ(image.pixel(799, 263), c.background);
    }
}

// The test process's own data folder stands for the user's.
class RenderServicesOnTheUsersStores : public ::testing::Test {
protected:
    // Plants two records 86400 seconds, one day, apart. A failed ASSERT here keeps the test body
    // from running. The file is flushed and closed when it leaves scope.
    void SetUp() override {
        QDir().mkpath(StoreFile::userFolder());
        history = StoreFile::userFolder() + "/history.json";
        QFile file(history);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"([{"date": 780000000, "healthPercent": 90, "cycleCount": 40, "maxCapacitymAh": 4500},)"
                   R"({"date": 780086400, "healthPercent": 89, "cycleCount": 41, "maxCapacitymAh": 4450}])");
    }
    // Removes the whole folder, so that no test starts with what an earlier one left.
    void TearDown() override { QDir(StoreFile::userFolder()).removeRecursively(); }

    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString history;
};

TEST_F(RenderServicesOnTheUsersStores, TheMonitorReadsTheUsersRecordsAndWritesOnlyCopies) {
    const QByteArray before = contents(history);
    RenderServices services;
    BatteryMonitor& monitor = services.monitor();
    // A lower bound: the two planted records must be there, and further samples are allowed.
    ASSERT_GE(monitor.store().samples().size(), 2);
    EXPECT_EQ(monitor.store().samples().first().healthPercent, 90);
    EXPECT_NE(monitor.store().filePath(), history);
    EXPECT_NE(monitor.timeline().filePath(), StoreFile::userFolder() + "/timeline.jsonl");

    // Recording a new reading, 4000 of 5000 mAh, makes the store write, so the checks below can
    // see which file changed.
    BatterySnapshot reading;
    reading.timestamp = Date::now();
    reading.designCapacitymAh = 5000;
    reading.currentMaxCapacitymAh = 4000;
    monitor.store().record(reading);
    // With the key once in each record, counting it counts the records, and the file must hold as
    // many as memory does.
    EXPECT_EQ(contents(monitor.store().filePath()).count("healthPercent"), monitor.store().samples().size());
    EXPECT_EQ(contents(history), before);
    EXPECT_FALSE(QFile::exists(StoreFile::userFolder() + "/timeline.jsonl"))
        << "no store appears in the user's folder";
    EXPECT_FALSE(QFile::exists(StoreFile::userFolder() + "/heatlog.json"));
}

TEST_F(RenderServicesOnTheUsersStores, ADamagedStoreIsSetAsideOnlyInTheCopy) {
    QFile file(history);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{not json");
    // Closed before the services are made, so the damaged bytes are on disk and not still in the
    // buffer.
    file.close();
    RenderServices services;
    EXPECT_TRUE(services.monitor().store().samples().size() <= 1);
    EXPECT_EQ(contents(history), QByteArray("{not json"));
    // The exact list also rules out a renamed or additional file beside the original.
    EXPECT_EQ(QDir(StoreFile::userFolder()).entryList(QDir::Files), QStringList{"history.json"});
}

// The command itself, on the simulated laptop in a home of its own.
class HistoryRenderCommand : public ::testing::Test {
protected:
    using Run = ProgramRun;

    Run run(const QStringList& arguments) { return runProgramInHome(home, arguments); }

    // The user's stores and settings, byte for byte ("" for a missing file).
    QMap<QString, QByteArray> userFiles() {
        QMap<QString, QByteArray> files;
        for (const QString& name :
             {QString("data/Brightwell/history.json"), QString("data/Brightwell/heatlog.json"),
              QString("data/Brightwell/timeline.jsonl"), QString("config/Brightwell/app.brightwell.json")}) {
            QFile file(home.filePath(name));
            files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return files;
    }

    // Makes the folders first, since QFile creates none. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    void write(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(home.filePath(name)).path());
        QFile file(home.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir home;
};

// Compares red, green and blue separately, so an expected 28 accepts 26 to 30. Opacity is not
// compared.
bool near(QRgb pixel, QRgb expected) {
    constexpr int kTolerance = 2;
    return std::abs(qRed(pixel) - qRed(expected)) <= kTolerance &&
           std::abs(qGreen(pixel) - qGreen(expected)) <= kTolerance &&
           std::abs(qBlue(pixel) - qBlue(expected)) <= kTolerance;
}

TEST_F(HistoryRenderCommand, DrawsTheTabDarkOrLight) {
    struct Case {
        const char* file;
        QStringList extra;
        QRgb background;
    };
    const Case cases[] = {
        {"dark.png", {}, qRgb(28, 28, 28)},
        {"light.png", {"--light"}, qRgb(238, 239, 243)},
    };
    for (const Case& c : cases) {
        const QString out = home.filePath(c.file);
        const Run result = run(QStringList{"--renderhistory", out} + c.extra);
        EXPECT_EQ(result.status, 0) << c.file;
        // The path is escaped so that its dots and other signs match literally. The printed size
        // is in points, 400.0 wide, while the image checked below has 800 pixels.
        const QRegularExpression line("^rendered history \\(400\\.0, \\d+\\.\\d+\\) -> " +
                                      QRegularExpression::escape(out) + "$");
        EXPECT_TRUE(line.match(result.output).hasMatch()) << result.output.toStdString();
        const QImage image(out);
        ASSERT_FALSE(image.isNull()) << c.file;
        EXPECT_EQ(image.width(), 800);
        EXPECT_TRUE(near(image.pixel(2, 2), c.background)) << c.file << " " << std::hex << image.pixel(2, 2);
    }
    // The folder doesn't exist, so the picture can't be saved there and the command has to report
    // it.
    EXPECT_EQ(run({"--renderhistory", home.filePath("missing/out.png")}).output, "history render failed");
}

TEST_F(HistoryRenderCommand, LeavesTheUsersStoresAndSettingsAsTheyWere) {
    const Run fresh = run({"--renderhistory", home.filePath("fresh.png")});
    ASSERT_EQ(fresh.status, 0) << fresh.output.toStdString();
    // Empty bytes stand for a missing file as well as an empty one, so the existence check that
    // follows settles it for the history.
    for (const QByteArray& bytes : userFiles()) EXPECT_TRUE(bytes.isEmpty()) << "no store appears";
    EXPECT_FALSE(QFileInfo::exists(home.filePath("data/Brightwell/history.json")));

    // Plants a readable history, a damaged heat log, a timeline with one bad line and a saved
    // setting, so that both sound and broken input have to survive the run.
    write("data/Brightwell/history.json",
          R"([{"date": 780000000, "healthPercent": 90, "cycleCount": 40, "maxCapacitymAh": 4500}])");
    write("data/Brightwell/heatlog.json", "{damaged");
    write("data/Brightwell/timeline.jsonl",
          "{\"t\": 780000000, \"pct\": 80, \"plugged\": false, \"charging\": false}\nnot a line\n");
    write("config/Brightwell/app.brightwell.json", R"({"values": {"timelineRange": "week"}})");
    const QMap<QString, QByteArray> before = userFiles();

    const Run seeded = run({"--renderhistory", home.filePath("week.png")});
    EXPECT_EQ(seeded.status, 0) << seeded.output.toStdString();
    EXPECT_EQ(userFiles(), before);
    EXPECT_EQ(QDir(home.filePath("data/Brightwell")).entryList(QDir::Files).size(), 3) << "nothing set aside";
}

}  // namespace
