#pragma once

#include "battery/charge_sample.h"

#include <QList>
#include <QString>

// The user's battery data as files for the Downloads folder.
namespace DataExport {

// The charge timeline as CSV: "time,percent,plugged_in,charging,watts,top_app,top_app_wh", then
// one line per sample, oldest first; the time in ISO 8601 UTC, numbers with a decimal point
// whatever the locale, the top application's name quoted with its quotes doubled.
QString timelineCSV(const QList<ChargeSample>& samples);

}  // namespace DataExport
