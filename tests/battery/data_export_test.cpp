/*
 * Checks the CSV text of the charge timeline: header, number format, quoting, row order and
 * independence from the C locale. Each test compares the complete output, so a change to any
 * column or line ending shows up here.
 */
#include "battery/data_export.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

const Date kMarch1 = Date::fromUnixSeconds(1740816000);  // 2025-03-01T08:00:00Z
const char* const kHeader = "time,percent,plugged_in,charging,watts,top_app,top_app_wh\n";

TEST(DataExport, TimelineCsvLines) {
    struct Case {
        const char* name;
        ChargeSample sample;
        const char* line;
    };
    // Absent watts leave the column empty. Watts get one decimal (12.36 becomes 12.4) and energy
    // three (0.5 becomes 0.500). Only the first app is written; a name with commas or quotes is
    // wrapped in quotes and its inner quotes are doubled.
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataExport::timelineCSV({c.sample}), QString(kHeader) + QString::fromUtf8(c.line))
            << c.name;
    }
    EXPECT_EQ(DataExport::timelineCSV({}), kHeader);
}

TEST(DataExport, TimelineCsvIsOldestFirstWithAPointInAnyLocale) {
    // This setting is process-wide, so it is put back before the check. If the locale is not
    // installed the call changes nothing, and the test then covers only the row order.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed, a comma locale must not leak in
    // The later sample is passed first, so the expected text holds only if the export puts the
    // rows in time order.
    const QString csv =
        DataExport::timelineCSV({{kMarch1.addingSeconds(60), 79, false, false, -7.5, std::nullopt},
                                 {kMarch1, 80, false, false, -8.24, std::nullopt}});
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(csv, QString(kHeader) + "2025-03-01T08:00:00Z,80,false,false,-8.2,,\n" +
                       "2025-03-01T08:01:00Z,79,false,false,-7.5,,\n");
}

}  // namespace
