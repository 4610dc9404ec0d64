/*
 * Each export runs in two steps: one function builds the contents in memory, and save puts them
 * into the Downloads folder. The export functions only join the two. A failure in either step
 * travels on as an empty optional, so contents that could not be built never reach the disk. The
 * calls share no state and can be made in any order.
 */
#include "tabs/data_export.h"

#include "platform/atomic_file.h"
#include "tabs/report_card_view.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace DataExport {

namespace {

constexpr int kPointsPerInch = 72;  // one device unit of the PDF is one point

// Handed to SleepDrainDetective::sessionJson as its way of writing dates, so sessions use the same
// date format as the rest of the document.
QJsonValue isoDateValue(Date date) {
    return isoDate(date);
}

QJsonObject sampleJson(const HealthSample& sample) {
    return QJsonObject{{"date", isoDate(sample.date)},
                       {"healthPercent", sample.healthPercent},
                       {"cycleCount", sample.cycleCount},
                       {"maxCapacitymAh", sample.maxCapacitymAh}};
}

// The identifier is written in capitals and without the braces Qt adds by default. An event with
// no known process has no topProcess key at all, rather than a null.
QJsonObject heatEventJson(const HeatEventLog::HeatEvent& event) {
    QJsonObject object{{"id", event.id.toString(QUuid::WithoutBraces).toUpper()},
                       {"date", isoDate(event.date)},
                       {"peakTempC", event.peakTempC},
                       {"wasCharging", event.wasCharging}};
    if (event.topProcess) object.insert("topProcess", *event.topProcess);
    return object;
}

// A text from outside the program (an application's name) as one quoted cell. A spreadsheet
// reads a cell starting with '=', '+', '-' or '@' (or a tab or carriage return before one) as a
// formula; such a cell starts with an apostrophe, which spreadsheets show as text. Only outside
// text goes through here: the numbers the program writes itself stay numbers.
QString quotedOutsideText(const QString& field) {
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    QString text = field;
    if (!text.isEmpty() && kFormulaStarts.contains(text.front())) text.prepend(QLatin1Char('\''));
    // The surrounding quotes keep a comma or line break inside the cell, and doubled quotes stand
    // for one: My "App" is written as "My ""App""".
    return '"' + text.replace('"', "\"\"") + '"';
}

// A missing key means the figure was not known, which keeps it apart from a real zero.
QJsonObject summaryJson(const SnapshotSummary& summary) {
    QJsonObject object{{"exportedAt", isoDate(summary.exportedAt)}};
    if (summary.healthPercent) object.insert("healthPercent", *summary.healthPercent);
    if (summary.cycleCount) object.insert("cycleCount", *summary.cycleCount);
    if (summary.maxCapacitymAh) object.insert("maxCapacitymAh", *summary.maxCapacitymAh);
    if (summary.designCapacitymAh) object.insert("designCapacitymAh", *summary.designCapacitymAh);
    if (summary.condition) object.insert("condition", *summary.condition);
    if (summary.serial) object.insert("serial", *summary.serial);
    return object;
}

// JSON has no spelling for an infinite or undefined number; such a value fails the encoding
// rather than turning into something else.
bool allNumbersFinite(const QJsonValue& value) {
    // JSON numbers of either kind, whole or fractional, count as doubles here.
    if (value.isDouble()) return std::isfinite(value.toDouble());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // Calls itself for each element, so a bad number is found at any depth. An empty array or
        // object passes.
        return std::all_of(array.begin(), array.end(),
                           [](const QJsonValue& item) { return allNumbersFinite(item); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::all_of(object.begin(), object.end(),
                           [](const QJsonValue& item) { return allNumbersFinite(item); });
    }
    return true;
}

// Takes its own copy, so the caller's list keeps its order. The stable sort leaves samples with
// equal dates in the order they came.
QList<HealthSample> sortedByDate(QList<HealthSample> samples) {
    std::stable_sort(samples.begin(), samples.end(),
                     [](const HealthSample& a, const HealthSample& b) { return a.date < b.date; });
    return samples;
}

}  // namespace

QString isoDate(Date date) {
    return date.iso8601();
}

std::optional<QString> downloadsFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) return std::nullopt;
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) return std::nullopt;
    return folder;
}

std::optional<QString> save(const std::optional<QByteArray>& bytes, const QString& fileName) {
    // Checked before the folder is looked up, so a document that could not be built does not
    // create the folder either. Bytes that are present but empty are still written.
    if (!bytes) return std::nullopt;
    const auto folder = downloadsFolder();
    if (!folder) return std::nullopt;
    const QString path = QDir(*folder).filePath(fileName);
    if (!AtomicFile::write(path, *bytes)) return std::nullopt;
    return path;
}

std::optional<QByteArray> reportPDF(const BatterySnapshot& snapshot, const QString& productName) {
    // The card is a widget that is never shown, only rendered, so this has to run on the GUI
    // thread.
    ReportCardView card(snapshot, productName);
    const QSize points = card.size();
    if (points.isEmpty()) return std::nullopt;

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    {
        // The inner block destroys the painter and then the writer, on the early returns too,
        // before the buffer is closed and its bytes are looked at.
        QPdfWriter writer(&buffer);
        // At 72 units an inch one unit of the card becomes one point. At a finer resolution the
        // card would fill only a corner of the page.
        writer.setResolution(kPointsPerInch);
        // ExactMatch stops Qt from swapping the size for a standard paper size close to it, and
        // the empty margins let the card start at the page's corner.
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(points), QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF()));
        writer.setCreator(productName);
        writer.setTitle(productName + QString::fromUtf8(" — Battery Report"));
        QPainter painter;
        if (!painter.begin(&writer)) return std::nullopt;
        // DrawChildren alone leaves out the widget's window background. Drawing through the
        // painter, rather than from a grabbed image, is what keeps the text as text.
        card.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        // A document that could not be finished is reported here, so partial bytes are not
        // returned.
        if (!painter.end()) return std::nullopt;
    }
    buffer.close();
    if (bytes.isEmpty()) return std::nullopt;
    return bytes;
}

std::optional<QString> exportReportPDF(const BatterySnapshot& snapshot, const QString& productName) {
    return save(reportPDF(snapshot, productName), QString::fromUtf8(kReportPdfFileName));
}

QString historyCSV(const QList<HealthSample>& samples) {
    QString text = "date,health_percent,cycle_count,max_capacity_mah\n";
    for (const HealthSample& sample : sortedByDate(samples)) {
        text += isoDate(sample.date) + ',' + QString::number(sample.healthPercent) + ',' +
                QString::number(sample.cycleCount) + ',' + QString::number(sample.maxCapacitymAh) + '\n';
    }
    return text;
}

// With no samples the file is still written and holds just the header line.
std::optional<QString> exportHistoryCSV(const QList<HealthSample>& samples) {
    return save(historyCSV(samples).toUtf8(), QString::fromUtf8(kHistoryCsvFileName));
}

QString timelineCSV(const QList<ChargeSample>& samples) {
    QList<ChargeSample> ordered = samples;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ChargeSample& a, const ChargeSample& b) { return a.t < b.t; });
    QString csv = "time,percent,plugged_in,charging,watts,top_app,top_app_wh\n";
    for (const ChargeSample& sample : ordered) {
        // Each line gets seven cells. A value that is absent becomes an empty cell instead of
        // being skipped, so the later columns stay under their headings.
        QStringList fields{sample.t.iso8601(), QString::number(sample.pct), sample.plugged ? "true" : "false",
                           sample.charging ? "true" : "false"};
        // QString::asprintf writes a '.' whatever the user's locale.
        fields.append(sample.watts ? QString::asprintf("%.1f", *sample.watts) : QString());
        // The first entry is taken as the top application, so this relies on the order of the
        // sample's list. An absent list and an empty one both give two empty cells.
        const bool hasTopApp = sample.apps && !sample.apps->isEmpty();
        fields.append(hasTopApp ? quotedOutsideText(sample.apps->first().name) : QString());
        fields.append(hasTopApp ? QString::asprintf("%.3f", sample.apps->first().wh) : QString());
        // Joined without further quoting, since the application's name is the one cell that may
        // contain a comma.
        csv += fields.join(',') + '\n';
    }
    return csv;
}

std::optional<QString> exportTimelineCSV(const QList<ChargeSample>& samples) {
    return save(timelineCSV(samples).toUtf8(), QString::fromUtf8(kTimelineCsvFileName));
}

SnapshotSummary SnapshotSummary::of(const std::optional<BatterySnapshot>& snapshot, Date exportedAt) {
    SnapshotSummary summary;
    summary.exportedAt = exportedAt;
    // Without a reading the figures stay absent, and summaryJson then writes the export time
    // alone.
    if (!snapshot) return summary;
    summary.healthPercent = snapshot->healthPercent();
    summary.cycleCount = snapshot->cycleCount;
    summary.maxCapacitymAh = snapshot->currentMaxCapacitymAh;
    summary.designCapacitymAh = snapshot->designCapacitymAh;
    summary.condition = snapshot->condition();
    summary.serial = snapshot->serial;
    return summary;
}

std::optional<QByteArray> encode(const Bundle& bundle) {
    QJsonArray history;
    for (const HealthSample& sample : bundle.history) history.append(sampleJson(sample));
    QJsonArray heatEvents;
    for (const auto& event : bundle.heatEvents) heatEvents.append(heatEventJson(event));
    QJsonArray sessions;
    for (const auto& session : bundle.sleepSessions) {
        sessions.append(SleepDrainDetective::sessionJson(session, isoDateValue));
    }
    // QJsonObject keeps its keys sorted, so the document comes out with sorted keys.
    const QJsonObject root{{"app", bundle.app},
                           {"summary", summaryJson(bundle.summary)},
                           {"history", history},
                           {"heatEvents", heatEvents},
                           {"sleepSessions", sessions}};
    // Checked before writing because Qt would put null in place of such a number. A single
    // infinite peakTempC therefore holds back the whole document.
    if (!allNumbersFinite(root)) return std::nullopt;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// When encode returns nothing, save returns at once and an earlier file stays in place.
std::optional<QString> exportDataJSON(const Bundle& bundle) {
    return save(encode(bundle), QString::fromUtf8(kDataJsonFileName));
}

}  // namespace DataExport
