// The Insights tab's five exports on a private session bus with a stand-in file manager: each
// control writes its file into $HOME/Downloads and asks the file manager to show it.
#include "battery/battery_monitor.h"
#include "event_wait.h"
#include "platform/defaults.h"
#include "platform/linux/linux_file_viewer.h"
#include "power/sleep_drain_detective.h"
#include "tabs/fixed_reading_monitor.h"
#include "tabs/insights_demo.h"
#include "tabs/insights_export_area.h"
#include "tabs/insights_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

// The freedesktop file manager's interface, noting each ShowItems call.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // One entry per call, holding the URIs that call passed. Tests note the size before an export
    // and wait for it to grow by one, so entries are added and never removed.
    QList<QStringList> shown;

public Q_SLOTS:
    // Called over the bus, not by the tests: the class info above names the interface and
    // ExportAllSlots publishes the slot. The slot's name and its two parameters, a string list and
    // a string, are what a D-Bus caller has to match, so changing either makes ShowItems calls
    // miss it.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        shown.append(uris);
    }
};

namespace {

const QString kPublisher = QStringLiteral("fake-file-manager");

// The stand-in on a connection of its own, so our calls reach it through the bus.
class PublishedFileManager {
public:
    PublishedFileManager() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kPublisher)) {
        // The object goes up before the name is claimed, so whoever finds the service on the bus
        // also finds its object.
        EXPECT_TRUE(bus_.registerObject(LinuxFileViewer::kPath, &manager, QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(bus_.registerService(LinuxFileViewer::kService)) << bus_.lastError().message().toStdString();
    }
    ~PublishedFileManager() {
        // Taken down in the reverse order, name first. WithoutAFileManagerTheFolderOpensAtOnce
        // needs the name gone from the bus, and dropping the named connection lets the next test
        // connect afresh under the same name.
        bus_.unregisterService(LinuxFileViewer::kService);
        bus_.unregisterObject(LinuxFileViewer::kPath);
        QDBusConnection::disconnectFromBus(kPublisher);
    }

    FakeFileManager manager;

private:
    QDBusConnection bus_;
};

// Follows HOME. SetUp deletes this folder with all it holds, so the tests have to run with HOME
// set to a scratch directory.
QString downloads() {
    return QDir::homePath() + "/Downloads";
}

// A file that cannot be opened reads as empty, so the prefix checks below fail as ordinary
// expectations.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class InsightsExportOnTheBus : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal check: without a bus it returns before the folder is touched, and the test body
        // does not run.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run on a private session bus";
        // Files left by an earlier test would otherwise pass for new exports.
        QDir(downloads()).removeRecursively();
    }

    BatteryMonitor& monitor(std::optional<BatterySnapshot> reading) { return monitors.make(std::move(reading)); }

    FixedReadingMonitors monitors;
    // This and folder refer into monitors, which therefore has to be declared above them.
    ManualClock& clock = monitors.clock;
    QTemporaryDir& folder = monitors.folder;
};

TEST_F(InsightsExportOnTheBus, EachControlWritesItsFileAndShowsIt) {
    PublishedFileManager fileManager;
    SleepDrainDetective sleep(folder.filePath("sleepdrain.json"), Defaults::suite("insights-export-bus"));
    BatteryMonitor& battery = monitor(InsightsDemo::wornSnapshot(clock.now()));
    InsightsView view(&battery, &battery.heatLog(), &sleep, true, std::nullopt, clock);
    InsightsExportArea* area = view.exportArea();
    ASSERT_TRUE(area->exportButton()->isEnabled());
    ASSERT_TRUE(area->menuButton()->isEnabled());

    struct Control {
        std::function<void()> run;
        const char* fileName;
    };
    const Control controls[] = {
        {[&] { area->exportButton()->click(); }, "Brightwell — Battery Report.png"},
        {[&] { area->pdfAction()->trigger(); }, "Brightwell — Battery Report.pdf"},
        {[&] { area->historyAction()->trigger(); }, "Brightwell — Battery History.csv"},
        {[&] { area->timelineAction()->trigger(); }, "Brightwell — Battery Timeline.csv"},
        {[&] { area->everythingAction()->trigger(); }, "Brightwell — Battery Data.json"},
    };
    for (const Control& control : controls) {
        const QString path = downloads() + "/" + QString::fromUtf8(control.fileName);
        // Counted before the control runs, so the wait below sees this control's own call and not
        // one from an earlier round.
        const qsizetype before = fileManager.manager.shown.size();
        control.run();
        // The file and the URL are checked without waiting, so an export has to be finished when
        // its control returns. Only the call over the bus may come later.
        EXPECT_TRUE(QFile::exists(path)) << control.fileName;
        EXPECT_EQ(view.exportedURL(), path);
        ASSERT_TRUE(waitFor([&] { return fileManager.manager.shown.size() == before + 1; })) << control.fileName;
        // The URI is percent-encoded: the spaces become %20 and the long dash %E2%80%94, so a
        // report arrives as "Brightwell%20%E2%80%94%20Battery%20Report.png" at the end of the
        // path.
        EXPECT_EQ(fileManager.manager.shown.last(),
                  QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
    }

    const QImage png(downloads() + QString::fromUtf8("/Brightwell — Battery Report.png"));
    // An image that fails to load has width 0, so this also proves that the file decodes.
    EXPECT_EQ(png.width(), 1120);
    EXPECT_GT(QFileInfo(downloads() + QString::fromUtf8("/Brightwell — Battery Report.png")).size(), 1000);

    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {downloads() + QString::fromUtf8("/Brightwell — Battery Report.pdf")});
    ASSERT_TRUE(pdfinfo.waitForFinished()) << "pdfinfo (poppler-utils) must run";
    // The line end right after the 1 matters: without it, a report of 10 or 12 pages would match
    // too.
    EXPECT_TRUE(QString(pdfinfo.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\n")));

    EXPECT_TRUE(readFile(downloads() + QString::fromUtf8("/Brightwell — Battery History.csv"))
                    .startsWith("date,health_percent,cycle_count,max_capacity_mah"));
    EXPECT_TRUE(readFile(downloads() + QString::fromUtf8("/Brightwell — Battery Timeline.csv"))
                    .startsWith("time,percent,plugged_in,charging,watts,top_app,top_app_wh"));

    // The document's own text: top-level keys in this order, dates without fractions.
    const QString json = QString::fromUtf8(readFile(downloads() + QString::fromUtf8("/Brightwell — Battery Data.json")));
    QStringList topLevel;
    // Exactly four spaces before the quote pick out the top level; a key nested deeper has a fifth
    // space there and does not match. The multiline option lets ^ match at each line's start, not
    // just at the start of the text.
    for (const QRegularExpressionMatch& match : QRegularExpression("^    \"(\\w+)\":", QRegularExpression::MultilineOption)
                                                    .globalMatch(json))
        topLevel.append(match.captured(1));
    EXPECT_EQ(topLevel, (QStringList{"app", "heatEvents", "history", "sleepSessions", "summary"}));
    EXPECT_TRUE(json.contains("\"exportedAt\": \"2025-03-01T09:30:00Z\"")) << json.toStdString();
    EXPECT_TRUE(json.contains("\"serial\": \"QA\""));
}

TEST_F(InsightsExportOnTheBus, WithoutAFileManagerTheFolderOpensAtOnce) {
    const QString path = downloads() + "/report.png";
    std::optional<QUrl> opened;
    QElapsedTimer elapsed;
    elapsed.start();
    // Nothing has written report.png, and SetUp removed the folder, so reveal has to work from the
    // path alone.
    LinuxFileViewer::reveal(path, QDBusConnection::sessionBus(), [&](const QUrl& folder) { opened = folder; });
    ASSERT_TRUE(waitFor([&] { return opened.has_value(); }));
    EXPECT_LT(elapsed.elapsed(), 2500) << "an absent service answers at once; at worst the call times out";
    EXPECT_EQ(*opened, QUrl::fromLocalFile(downloads()));

    // No bus at all: the folder at once, without waiting.
    opened.reset();
    // An unknown connection name gives a connection that is not connected. The check follows with
    // no wait, so reveal must call back before it returns.
    LinuxFileViewer::reveal(path, QDBusConnection(QStringLiteral("no-such-connection")),
                            [&](const QUrl& folder) { opened = folder; });
    EXPECT_EQ(opened, QUrl::fromLocalFile(downloads()));
}

TEST_F(InsightsExportOnTheBus, WithoutAReadingNothingIsWritten) {
    PublishedFileManager fileManager;
    InsightsView view(&monitor(std::nullopt), nullptr, nullptr, true, std::nullopt, clock);
    InsightsExportArea* area = view.exportArea();
    EXPECT_FALSE(area->exportButton()->isEnabled());
    EXPECT_FALSE(area->menuButton()->isEnabled());
    // A click on a disabled button does nothing, so the next line calls the export directly to
    // test the view's own refusal as well.
    area->exportButton()->click();
    view.exportReportCard(DataExport::exportReportPDF);
    // Gives a queued call the chance to run before the checks that nothing happened.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.exportedURL());
    // A folder that does not exist lists as empty too, so this holds whether or not the export
    // created it.
    EXPECT_TRUE(QDir(downloads()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(fileManager.manager.shown.isEmpty());
}

}  // namespace

#include "insights_export_dbus_test.moc"
