/*
 * Checks the export of battery data as CSV, JSON and PDF, from the text of single lines to the
 * files in the Downloads folder. Small builders at the top supply fixed samples around one moment,
 * so the expected text is the same on each run. CSV is compared with golden files and with lines
 * written out in the tests, JSON is parsed again and checked by key, and the PDF is read back with
 * the poppler tools. Failures are covered as well: an export that cannot encode or write returns
 * no path.
 */
#include "tabs/data_export.h"
#include "tabs/report_card_view.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include "test_paths.h"

namespace {

// 2025-03-01T08:00:00Z as seconds since 1970.
constexpr double kMarch1At8 = 1740816000.0;

// A file that cannot be opened reads as empty, so a missing export fails the comparison with its
// expected contents and needs no check of its own.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder comes from the user's environment. WritesEveryFileToDownloads deletes it with all it
// holds, so run these tests where that location may be emptied.
QString downloads() {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

// Newest first, an order the JSON export must keep. The last sample falls at 23:59:59.25 UTC on 27
// February, so its date shows whether the export stays in UTC and how it treats a part of a second
// near midnight.
QList<HealthSample> historySamples() {
    return {
        {Date::fromUnixSeconds(kMarch1At8), 89, 313, 7702},
        {Date::fromUnixSeconds(kMarch1At8 - 86400.0), 90, 311, 7790},
        {Date::fromUnixSeconds(kMarch1At8 - 86400.0 - 8 * 3600.0 - 1 + 0.25), 91, 310, 7811},
    };
}

// Deliberately out of time order, at 300, 0 and 600 seconds. The app name holds quotes and a
// comma, which CSV must escape, and the middle sample has neither watts nor apps, which leaves its
// columns empty.
QList<ChargeSample> timelineSamples() {
    const Date at = Date::fromUnixSeconds(kMarch1At8);
    return {
        {at.addingSeconds(300), 79, false, false, -12.36,
         QList<AppDrain>{{"Say \"Hi\", Inc.", 0.5}, {"Mail", 0.1}}},
        {at, 80, true, false, std::nullopt, std::nullopt},
        {at.addingSeconds(600), 81, true, true, 30.04, std::nullopt},
    };
}

// The two capacities give different results on purpose. Health comes from the nominal one: 7700 /
// 8579 is 89.75%, exported as 90. Taken from the current maximum, 7634 / 8579, it would be 89.
BatterySnapshot cardSnapshot() {
    BatterySnapshot s;
    s.timestamp = Date::fromUnixSeconds(kMarch1At8);
    s.percent = 80;
    s.designCapacitymAh = 8579;
    s.currentMaxCapacitymAh = 7634;
    s.nominalCapacitymAh = 7700;
    s.cycleCount = 312;
    s.serial = "F8Y2431K0QAJ";
    s.lifetime = LifetimeStats{11.6, 44.4, 25.0, 11.2, 13.05, 3.1, 4.2, 1200};
    return s;
}

// Runs a poppler tool and returns its standard output; nothing when it cannot run.
std::optional<QString> run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished() also returns false when the program never started, so a tool that is not
    // installed ends here too, as does one that takes more than 20 seconds, crashes or reports an
    // error.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(DataExportTest, HistoryCsvMatchesGoldenFile) {
    EXPECT_EQ(DataExport::historyCSV(historySamples()).toUtf8(),
              readFile(testpaths::fixtures() + "/export/history.csv"));
    // No samples still give the header line, so the file has its columns.
    EXPECT_EQ(DataExport::historyCSV({}), "date,health_percent,cycle_count,max_capacity_mah\n");
}

TEST(DataExportTest, TimelineCsvMatchesGoldenFile) {
    EXPECT_EQ(DataExport::timelineCSV(timelineSamples()).toUtf8(),
              readFile(testpaths::fixtures() + "/export/timeline.csv"));
}

TEST(DataExportTest, WritesEveryFileToDownloads) {
    QDir(downloads()).removeRecursively();  // created when missing
    const auto history = DataExport::exportHistoryCSV(historySamples());
    ASSERT_TRUE(history);
    EXPECT_EQ(*history, downloads() + QString::fromUtf8("/Brightwell — Battery History.csv"));
    EXPECT_EQ(readFile(*history), readFile(testpaths::fixtures() + "/export/history.csv"));

    const auto timeline = DataExport::exportTimelineCSV(timelineSamples());
    ASSERT_TRUE(timeline);
    EXPECT_EQ(*timeline, downloads() + QString::fromUtf8("/Brightwell — Battery Timeline.csv"));
    EXPECT_EQ(readFile(*timeline), readFile(testpaths::fixtures() + "/export/timeline.csv"));

    DataExport::Bundle bundle;
    // The moment of export is a minute after the reading, so 08:01:00 further down proves that
    // exportedAt is this argument and not the snapshot's own timestamp.
    bundle.summary = DataExport::SnapshotSummary::of(cardSnapshot(), Date::fromUnixSeconds(kMarch1At8 + 60));
    bundle.history = historySamples();
    // Lower case here, while the JSON must hold the id in upper case and without braces.
    const QUuid hotId("{0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9}");
    bundle.heatEvents = {{hotId, Date::fromUnixSeconds(kMarch1At8 - 3600), 41.5, true, QString("ffmpeg")},
                         {hotId, Date::fromUnixSeconds(kMarch1At8 - 7200), 40.0, false, std::nullopt}};
    SleepDrainDetective::Session night;
    night.id = QUuid("{6f1c2b0e-6c1e-4d7e-9a55-1b2c3d4e5f60}");
    night.sleepAt = Date::fromUnixSeconds(kMarch1At8 - 8 * 3600.0);
    night.wakeAt = Date::fromUnixSeconds(kMarch1At8);
    night.sleepPercent = 80;
    night.wakePercent = 62;
    night.culprits = {{"Chrome", 11100.5, "Video Wake Lock"}};
    bundle.sleepSessions = {night};
    const auto data = DataExport::exportDataJSON(bundle);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->endsWith(QString::fromUtf8("/Brightwell — Battery Data.json")));

    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(readFile(*data), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    // QJsonObject returns its keys sorted, so these lists are alphabetical and say nothing about
    // the order of writing. Comparing the whole list also catches a key added by mistake.
    EXPECT_EQ(root.keys(), (QStringList{"app", "heatEvents", "history", "sleepSessions", "summary"}));
    EXPECT_EQ(root["app"].toString(), "Brightwell");
    const QJsonObject summary = root["summary"].toObject();
    EXPECT_EQ(summary.keys(), (QStringList{"condition", "cycleCount", "designCapacitymAh", "exportedAt",
                                           "healthPercent", "maxCapacitymAh", "serial"}));
    EXPECT_EQ(summary["exportedAt"].toString(), "2025-03-01T08:01:00Z");
    EXPECT_EQ(summary["healthPercent"].toInt(), 90);
    EXPECT_EQ(summary["maxCapacitymAh"].toInt(), 7634);
    EXPECT_EQ(summary["condition"].toString(), "Normal");
    const QJsonObject first = root["history"].toArray().first().toObject();
    EXPECT_EQ(first.keys(), (QStringList{"cycleCount", "date", "healthPercent", "maxCapacitymAh"}));
    EXPECT_EQ(first["date"].toString(), "2025-03-01T08:00:00Z") << "the store's order, not sorted";
    const QJsonArray heat = root["heatEvents"].toArray();
    ASSERT_EQ(heat.size(), 2);
    // Compares the complete object, so an extra or missing field fails as well. The date is an
    // hour before 08:00 UTC.
    EXPECT_EQ(heat[0].toObject(), (QJsonObject{{"id", "0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9"},
                                               {"date", "2025-03-01T07:00:00Z"},
                                               {"peakTempC", 41.5},
                                               {"wasCharging", true},
                                               {"topProcess", "ffmpeg"}}));
    EXPECT_FALSE(heat[1].toObject().contains("topProcess")) << "no top process, no key";
    const QJsonObject session = root["sleepSessions"].toArray().first().toObject();
    EXPECT_EQ(session["id"].toString(), "6F1C2B0E-6C1E-4D7E-9A55-1B2C3D4E5F60");
    EXPECT_EQ(session["sleepAt"].toString(), "2025-03-01T00:00:00Z");
    EXPECT_EQ(session["culprits"].toArray().first().toObject()["heldSeconds"].toDouble(), 11100.5);

    const auto pdf = DataExport::exportReportPDF(cardSnapshot(), "Brightwell");
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->endsWith(QString::fromUtf8("/Brightwell — Battery Report.pdf")));
    EXPECT_TRUE(readFile(*pdf).startsWith("%PDF"));
}

// Without a snapshot the summary holds just the time of export. Its 0.75 seconds are cut off and
// not rounded, which would give 08:00:01.
TEST(DataExportTest, JsonWithoutReadingHoldsOnlyTheMoment) {
    DataExport::Bundle bundle;
    bundle.summary = DataExport::SnapshotSummary::of(std::nullopt, Date::fromUnixSeconds(kMarch1At8 + 0.75));
    const QJsonObject root = QJsonDocument::fromJson(*DataExport::encode(bundle)).object();
    EXPECT_EQ(root["summary"].toObject(), (QJsonObject{{"exportedAt", "2025-03-01T08:00:00Z"}}));
    EXPECT_EQ(root["history"].toArray(), QJsonArray());

    BatterySnapshot noSerial = cardSnapshot();
    noSerial.serial.reset();
    EXPECT_FALSE(DataExport::SnapshotSummary::of(noSerial, Date()).serial);

    // Figures that could not be read are left out, never written as 0.
    BatterySnapshot unreadable = cardSnapshot();
    // A design capacity of 0 leaves nothing to divide by, so there is no health percent, and the
    // condition has to say Unknown.
    unreadable.designCapacitymAh = 0;
    unreadable.cycleCount.reset();
    bundle.summary = DataExport::SnapshotSummary::of(unreadable, Date::fromUnixSeconds(kMarch1At8));
    const QJsonObject summary =
        QJsonDocument::fromJson(*DataExport::encode(bundle)).object()["summary"].toObject();
    EXPECT_FALSE(summary.contains("healthPercent"));
    EXPECT_FALSE(summary.contains("cycleCount"));
    EXPECT_EQ(summary["condition"].toString(), "Unknown");

    // A number JSON cannot spell fails the encoding, and nothing is written.
    SleepDrainDetective::Session broken;
    // JSON has no way to write NaN. One such value fails the whole encoding, and exportDataJSON()
    // then returns no path.
    broken.culprits = {{"x", std::nan(""), "y"}};
    bundle.sleepSessions = {broken};
    EXPECT_FALSE(DataExport::encode(bundle));
    EXPECT_FALSE(DataExport::exportDataJSON(bundle));
}

// Saving under a name already in use replaces the contents at the same path, which is why the path
// from the first call is read again after the second. A failed save must leave the old file as it
// was.
TEST(DataExportTest, SaveReplacesAtomicallyAndFailsCleanly) {
    const QString name = "save-test.txt";
    const auto first = DataExport::save(QByteArray("one"), name);
    ASSERT_TRUE(first);
    ASSERT_TRUE(DataExport::save(QByteArray("two"), name));
    EXPECT_EQ(readFile(*first), "two");

    EXPECT_FALSE(DataExport::save(std::nullopt, name)) << "no bytes, no file";
    EXPECT_EQ(readFile(*first), "two");

    // The target is a folder: the write fails and reports no path.
    QDir(downloads()).mkpath("occupied");
    EXPECT_FALSE(DataExport::save(QByteArray("three"), "occupied"));
    EXPECT_TRUE(QFileInfo(downloads() + "/occupied").isDir());
    // The stars on both sides and the Hidden flag also find a leftover whose name only contains
    // the target's, such as one with a suffix or a leading dot.
    EXPECT_EQ(QDir(downloads()).entryList({"*occupied*"}, QDir::AllEntries | QDir::Hidden),
              QStringList{"occupied"})
        << "no temporary file left behind";
}

// Reads the PDF back with outside tools, to prove that it is one page of the card's size and that
// its words are real text and not part of a picture. The tools are required: without them the test
// fails and is not skipped.
TEST(DataExportTest, PdfIsOnePageOfTheCardWithText) {
    const auto path = DataExport::exportReportPDF(cardSnapshot(), "Brightwell");
    ASSERT_TRUE(path);
    const auto info = run("pdfinfo", {*path});
    ASSERT_TRUE(info) << "pdfinfo (poppler-utils, listed in scripts/packages.txt) must run";
    // Built from the same input as the export, so its size is the one the page must have, with one
    // unit of the card equal to one point.
    const ReportCardView card(cardSnapshot(), "Brightwell");
    EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+1\n"))) << info->toStdString();
    const QString size = QString("Page size:\\s+%1 x %2 pts").arg(card.width()).arg(card.height());
    EXPECT_TRUE(info->contains(QRegularExpression(size))) << info->toStdString();

    // The dash sends the text to standard output, which is what run() returns.
    const auto text = run("pdftotext", {*path, "-"});
    ASSERT_TRUE(text);
    for (const char* words :
         {"Battery Report Card", "Generated by Brightwell", "7634 / 8579 mAh", "F8Y2431K0QAJ"}) {
        EXPECT_TRUE(text->contains(QString::fromUtf8(words))) << words;
    }

    QTemporaryDir scratch;
    // A point is 1/72 inch, so at 72 dpi each point becomes one pixel and the image can be
    // compared with the card's size directly. With -singlefile the name gets no page number and
    // the file is card.png. Only the success of run() matters here, since the tool's result is the
    // file.
    ASSERT_TRUE(run("pdftoppm", {"-png", "-r", "72", "-singlefile", *path, scratch.filePath("card")}));
    const QImage image(scratch.filePath("card.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), card.size());
    // The card's dark grey fills the page to its edges.
    const QColor corner = image.pixelColor(2, 2);
    EXPECT_NEAR(corner.redF(), 0.12, 0.02);
    EXPECT_EQ(corner.red(), corner.blue());
}

const Date kMarch1 = Date::fromUnixSeconds(1740816000);  // 2025-03-01T08:00:00Z
// The columns of the timeline file. Each expected text in the tests below starts with this line.
const char* const kHeader = "time,percent,plugged_in,charging,watts,top_app,top_app_wh\n";

// Each case exports a single sample, so the whole output is the header and one line. Watts have
// one decimal and watt-hours three: 12.36 becomes 12.4 and 0.5 becomes 0.500. Of several apps only
// one is named, so Other does not appear.
TEST(DataExportTest, TimelineCsvLines) {
    struct Case {
        const char* name;
        ChargeSample sample;
        const char* line;
    };
    // App names are put in quotes, and quotes inside them are doubled. A name that begins with =,
    // +, -, @, a tab or a carriage return also gets an apostrophe in front, inside the quotes. A
    // missing reading leaves its field empty but keeps the commas, so the columns stay in place.
    const Case cases[] = {
        {"no watts, no apps",
         {kMarch1, 80, true, false, std::nullopt, std::nullopt},
         "2025-03-01T08:00:00Z,80,true,false,,,\n"},
        {"empty apps",
         {kMarch1, 80, false, false, -8.0, QList<AppDrain>{}},
         "2025-03-01T08:00:00Z,80,false,false,-8.0,,\n"},
        {"rounded watts and quoted name",
         {kMarch1, 79, true, true, 12.36, QList<AppDrain>{{"Foo, Inc. \"Pro\"", 0.5}, {"Other", 0.1}}},
         "2025-03-01T08:00:00Z,79,true,true,12.4,\"Foo, Inc. \"\"Pro\"\"\",0.500\n"},
        // A process's name that a spreadsheet would take for a formula is text; the program's own
        // negative watts stay a number.
        {"a name starting with =",
         {kMarch1, 79, false, false, -8.0, QList<AppDrain>{{"=HYPERLINK(\"x\")", 0.5}}},
         "2025-03-01T08:00:00Z,79,false,false,-8.0,\"'=HYPERLINK(\"\"x\"\")\",0.500\n"},
        {"a name starting with +", {kMarch1, 79, false, false, -8.0, QList<AppDrain>{{"+1", 0.5}}},
         "2025-03-01T08:00:00Z,79,false,false,-8.0,\"'+1\",0.500\n"},
        {"a name starting with -", {kMarch1, 79, false, false, -8.0, QList<AppDrain>{{"-2+3", 0.5}}},
         "2025-03-01T08:00:00Z,79,false,false,-8.0,\"'-2+3\",0.500\n"},
        {"a name starting with @", {kMarch1, 79, false, false, -8.0, QList<AppDrain>{{"@SUM(A1)", 0.5}}},
         "2025-03-01T08:00:00Z,79,false,false,-8.0,\"'@SUM(A1)\",0.500\n"},
        {"a name starting with a tab", {kMarch1, 79, false, false, -8.0, QList<AppDrain>{{"\t=1", 0.5}}},
         "2025-03-01T08:00:00Z,79,false,false,-8.0,\"'\t=1\",0.500\n"},
        {"a name starting with a carriage return",
         {kMarch1, 79, false, false, -8.0, QList<AppDrain>{{"\r=1", 0.5}}},
         "2025-03-01T08:00:00Z,79,false,false,-8.0,\"'\r=1\",0.500\n"},
        {"a formula sign inside a name is plain text",
         {kMarch1, 79, false, false, -8.0, QList<AppDrain>{{"a=b", 0.5}}},
         "2025-03-01T08:00:00Z,79,false,false,-8.0,\"a=b\",0.500\n"},
    };
    for (const Case& c : cases) {
        // The inner braces make a list of one sample. fromUtf8() is applied to the expected line
        // alone, as the header is plain ASCII.
        EXPECT_EQ(DataExport::timelineCSV({c.sample}), QString(kHeader) + QString::fromUtf8(c.line))
            << c.name;
    }
    EXPECT_EQ(DataExport::timelineCSV({}), kHeader);
}

// The samples are passed newest first and must come out oldest first. Under a comma locale the C
// library's number formatting would turn -8.2 into -8,2, and the comma would split the value into
// two columns.
TEST(DataExportTest, TimelineCsvIsOldestFirstWithAPointInAnyLocale) {
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed, a comma locale must not leak in
    const QString csv =
        DataExport::timelineCSV({{kMarch1.addingSeconds(60), 79, false, false, -7.5, std::nullopt},
                                 {kMarch1, 80, false, false, -8.24, std::nullopt}});
    // The locale belongs to the whole process, so it is set back before the check and the tests
    // that follow run with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(csv, QString(kHeader) + "2025-03-01T08:00:00Z,80,false,false,-8.2,,\n" +
                       "2025-03-01T08:01:00Z,79,false,false,-7.5,,\n");
}

}  // namespace
