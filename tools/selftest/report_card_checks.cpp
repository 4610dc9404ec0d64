#include "battery/battery_reader.h"
#include "tabs/report_card_view.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

#include <QFileInfo>

namespace SelfTest {

namespace {

// A PNG of the report card is never this small; an empty or cut-off file is.
constexpr qint64 kLeastExportBytes = 1000;
constexpr const char* kProductName = "Brightwell";

}  // namespace

void reportCardExportChecks(const std::optional<BatterySnapshot>& reading, const ReportCardExporter& exporter) {
    if (!reading) {
        check("report card export", false);
        return;
    }
    const std::optional<QString> path = exporter(*reading, QString::fromLatin1(kProductName));
    if (!path) {
        check("report card export", false);
        return;
    }
    const QFileInfo file(*path);
    const bool exists = file.isFile();
    const qint64 size = exists ? file.size() : 0;
    check("report card PNG written", exists && size > kLeastExportBytes,
          file.fileName() + " (" + QString::number(size) + " bytes)");
}

// The real export of the live reading, into the user's Downloads folder, where it stays.
void testReportCardExport() {
    reportCardExportChecks(BatteryReader::read(), ReportCardView::exportPNG);
}

}  // namespace SelfTest
