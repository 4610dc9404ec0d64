/*
 * Runs the report card export check with small exporters made for each case, then with the
 * program's real one. The check appends its outcome to a result list shared by the whole process,
 * so a helper clears that list before and after every run and hands back a copy. The cases cover
 * the size limit, an exporter that gives no path, a missing reading and a path with no file behind
 * it.
 */
#include "tabs/report_card_view.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QList<SelfTest::CheckResult> runReportCardChecks(const std::optional<BatterySnapshot>& reading,
                                                 const SelfTest::ReportCardExporter& exporter) {
    SelfTest::results().clear();
    SelfTest::reportCardExportChecks(reading, exporter);
    QList<SelfTest::CheckResult> results = SelfTest::results();
    SelfTest::results().clear();
    return results;
}

TEST(ReportCardExportChecks, TheFileMustHoldMoreThanAThousandBytes) {
    QTemporaryDir folder;
    // Makes an exporter that writes exactly the given number of bytes. The count is captured by
    // value because the returned function outlives this call.
    const auto writing = [&](qint64 bytes) {
        return [&folder, bytes](const BatterySnapshot&, const QString& product) -> std::optional<QString> {
            EXPECT_EQ(product, "Brightwell");
            QFile file(folder.filePath("report.png"));
            if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
            file.write(QByteArray(bytes, 'x'));
            return file.fileName();
        };
    };
    const BatterySnapshot reading = SelfTest::fixtureSnapshot();
    // The limit is strict: 1000 bytes fail and 1001 pass. The content is only the letter x, so
    // size alone decides.
    EXPECT_EQ(runReportCardChecks(reading, writing(1000)),
              (QList<SelfTest::CheckResult>{{"report card PNG written", false, "report.png (1000 bytes)"}}));
    EXPECT_EQ(runReportCardChecks(reading, writing(1001)),
              (QList<SelfTest::CheckResult>{{"report card PNG written", true, "report.png (1001 bytes)"}}));

    const auto nothing = [](const BatterySnapshot&, const QString&) { return std::optional<QString>(); };
    const QList<SelfTest::CheckResult> failed{{"report card export", false, ""}};
    EXPECT_EQ(runReportCardChecks(reading, nothing), failed);
    // Without a reading the export fails, though this exporter would have written enough.
    EXPECT_EQ(runReportCardChecks(std::nullopt, writing(2000)), failed);
    const auto missing = [&](const BatterySnapshot&, const QString&) {
        return std::optional<QString>(folder.filePath("gone.png"));
    };
    // A path was returned but no file was ever made there, so it counts as 0 bytes and fails under
    // the "written" check, not the "export" one.
    EXPECT_EQ(runReportCardChecks(reading, missing),
              (QList<SelfTest::CheckResult>{{"report card PNG written", false, "gone.png (0 bytes)"}}));
}

TEST(ReportCardExportChecks, TheRealExportStaysInDownloads) {
    const QList<SelfTest::CheckResult> results =
        runReportCardChecks(SelfTest::fixtureSnapshot(), ReportCardView::exportPNG);
    // Guards the access to the first result below.
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0].passed) << results[0].detail.toStdString();
    EXPECT_TRUE(QFile::exists(QDir::homePath() + QString::fromUtf8("/Downloads/Brightwell — Battery Report.png")));
}

}  // namespace
