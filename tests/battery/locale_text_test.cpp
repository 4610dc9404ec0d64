#include "battery/locale_text.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleText, TimesWeekdaysAndDaysByLanguage) {
    ScopedTimeZone utc("UTC");
    const Date afternoon =
        Date::fromUnixSeconds(1'800'000'000 + 7 * 3600 + 5 * 60);  // Fri 15 Jan 2027, 15:05
    struct Case {
        QLocale locale;
        QString time, hour, weekday, monthDay, dateTime;
    };
    const Case cases[] = {
        {kEnglish, "3:05 PM", "3 PM", "Fri", "Jan 15", "Jan 15, 2027, 3:05 PM"},
        {QLocale::c(), "3:05 PM", "3 PM", "Fri", "Jan 15", "Jan 15, 2027, 3:05 PM"},
        {kGerman, "15:05", "15 Uhr", "Fr.", "15. Jan.", "15.01.2027, 15:05"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "15:05", "15:05", "Fri", "15 Jan",
         "15 Jan 2027, 15:05"},
    };
    for (const Case& c : cases) {
        const std::string name = c.locale.name().toStdString();
        EXPECT_EQ(shortTimeText(afternoon, c.locale), c.time) << name;
        EXPECT_EQ(hourText(afternoon, c.locale), c.hour) << name;
        EXPECT_EQ(shortWeekdayText(afternoon, c.locale), c.weekday) << name;
        EXPECT_EQ(monthDayText(afternoon, c.locale), c.monthDay) << name;
        EXPECT_EQ(mediumDateTimeText(afternoon, c.locale), c.dateTime) << name;
    }
}

}  // namespace
