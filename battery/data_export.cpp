/*
 * Builds the charge timeline's CSV text in memory, sorting a copy of the samples so that the
 * caller's list keeps its order.
 */
#include "battery/data_export.h"

#include <algorithm>

namespace DataExport {

namespace {

// Doubling the inner quotes keeps a name with a comma or quote in one column: a"b becomes "a""b".
QString quoted(const QString& field) {
    QString text = field;
    return '"' + text.replace('"', "\"\"") + '"';
}

}  // namespace

QString timelineCSV(const QList<ChargeSample>& samples) {
    QList<ChargeSample> ordered = samples;
    // The stable sort leaves samples with equal times in the order they were given.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ChargeSample& a, const ChargeSample& b) { return a.t < b.t; });
    QString csv = "time,percent,plugged_in,charging,watts,top_app,top_app_wh\n";
    for (const ChargeSample& sample : ordered) {
        QStringList fields{sample.t.iso8601(), QString::number(sample.pct), sample.plugged ? "true" : "false",
                           sample.charging ? "true" : "false"};
        // QString::asprintf writes a '.' whatever the user's locale.
        fields.append(sample.watts ? QString::asprintf("%.1f", *sample.watts) : QString());
        // Without an application both columns stay empty but are still appended, so a row has
        // seven fields like the header.
        const bool hasTopApp = sample.apps && !sample.apps->isEmpty();
        fields.append(hasTopApp ? quoted(sample.apps->first().name) : QString());
        fields.append(hasTopApp ? QString::asprintf("%.3f", sample.apps->first().wh) : QString());
        csv += fields.join(',') + '\n';
    }
    return csv;
}

}  // namespace DataExport
