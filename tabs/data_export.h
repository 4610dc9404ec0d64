#pragma once

#include "battery/battery_snapshot.h"
#include "battery/charge_sample.h"
#include "battery/health_sample.h"
#include "battery/heat_event_log.h"
#include "platform/date.h"
#include "power/sleep_drain_detective.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Writes the user's battery data to their Downloads folder: the report card as a one-page PDF,
// the health history and the charge timeline as CSV, and everything as one JSON document. Every
// file is written atomically: a failed export leaves an earlier file of the same name as it was.
// Failures are reported only by returning no path.
namespace DataExport {

inline constexpr const char* kReportPdfFileName = "Brightwell — Battery Report.pdf";
inline constexpr const char* kHistoryCsvFileName = "Brightwell — Battery History.csv";
inline constexpr const char* kTimelineCsvFileName = "Brightwell — Battery Timeline.csv";
inline constexpr const char* kDataJsonFileName = "Brightwell — Battery Data.json";
inline constexpr const char* kAppName = "Brightwell";

// The user's Downloads folder, created when missing; nothing when there is none.
std::optional<QString> downloadsFolder();

// Writes `bytes` to `fileName` in the Downloads folder, replacing a file of that name in one
// step. Nothing (and nothing written) without bytes, without a folder, or when the write fails.
std::optional<QString> save(const std::optional<QByteArray>& bytes, const QString& fileName);

// The report card as a one-page PDF whose page is the card's size in points, with its text as
// text. Nothing when the document cannot be made.
std::optional<QByteArray> reportPDF(const BatterySnapshot& snapshot, const QString& productName);
std::optional<QString> exportReportPDF(const BatterySnapshot& snapshot, const QString& productName);

// "date,health_percent,cycle_count,max_capacity_mah" and one line per sample, oldest first.
QString historyCSV(const QList<HealthSample>& samples);
std::optional<QString> exportHistoryCSV(const QList<HealthSample>& samples);

// The charge timeline as CSV: "time,percent,plugged_in,charging,watts,top_app,top_app_wh", then
// one line per sample, oldest first; the time in ISO 8601 UTC, numbers with a decimal point
// whatever the locale, the top application's name quoted with its quotes doubled.
QString timelineCSV(const QList<ChargeSample>& samples);
// The Insights tab's "Battery timeline (CSV)": the text above, saved as UTF-8.
std::optional<QString> exportTimelineCSV(const QList<ChargeSample>& samples);

// The battery's figures at the moment of the export; absent values are left out of the JSON.
struct SnapshotSummary {
    Date exportedAt;
    std::optional<qint64> healthPercent;
    std::optional<qint64> cycleCount;
    std::optional<qint64> maxCapacitymAh;
    std::optional<qint64> designCapacitymAh;
    std::optional<QString> condition;
    std::optional<QString> serial;

    // From the current reading, or only the moment without one.
    static SnapshotSummary of(const std::optional<BatterySnapshot>& snapshot, Date exportedAt);

    bool operator==(const SnapshotSummary&) const = default;
};

// The "Everything (JSON)" document.
struct Bundle {
    QString app = kAppName;
    SnapshotSummary summary;
    QList<HealthSample> history;  // in the store's order
    QList<HeatEventLog::HeatEvent> heatEvents;
    QList<SleepDrainDetective::Session> sleepSessions;
};

// Pretty-printed JSON with sorted keys and every date as ISO 8601 text in UTC; nothing when a
// value cannot be written (a number that is not finite).
std::optional<QByteArray> encode(const Bundle& bundle);
// The Insights tab's "Everything (JSON)": the document above, saved.
std::optional<QString> exportDataJSON(const Bundle& bundle);

// ISO 8601 in UTC without fractions ("2025-03-01T08:00:00Z"), as every export writes dates.
QString isoDate(Date date);

}  // namespace DataExport
