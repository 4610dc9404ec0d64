/*
 * Checks how times, weekdays and dates are written for different locales, and which locale applies
 * when the caller passes none. The first test hands a locale to each function; the second sets the
 * process locale and the interface language and leaves the choice to the code. Both use one fixed
 * afternoon in UTC, so the machine's own zone has no influence.
 */
#include "battery/locale_text.h"

#include "platform/localization.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleText, TimesWeekdaysAndDaysByLanguage) {
    ScopedTimeZone utc("UTC");
    // 1,800,000,000 falls at 08:00 UTC, and 7 hours 5 minutes more give 15:05, an hour that tells
    // 12-hour from 24-hour forms.
    const Date afternoon =
        Date::fromUnixSeconds(1'800'000'000 + 7 * 3600 + 5 * 60);  // Fri 15 Jan 2027, 15:05
    struct Case {
        QLocale locale;
        QString time, hour, weekday, monthDay, dateTime;
    };
    // The C locale is expected to read like American English. British English has no short hour
    // form here and shows the full 15:05.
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

// Without a locale handed in, times follow the interface's language, not the process's locale (a
// German interface on a machine set to the C locale reads "15 Uhr", not "3 PM"); where the
// process's locale speaks the interface's language, its own forms stay.
TEST(LocaleText, TheInterfaceLanguageDecidesTheDefaultLocale) {
    ScopedTimeZone utc("UTC");
    const Date afternoon = Date::fromUnixSeconds(1'800'000'000 + 7 * 3600 + 5 * 60);
    struct Case {
        QLocale own;
        const char* language;
        QString hour, time;
    };
    // A German process locale gives way to "3 PM", but the British one keeps its 24-hour form.
    const Case cases[] = {
        {QLocale::c(), "de", "15 Uhr", "15:05"},
        {QLocale::c(), "fr", "15 h", "15:05"},
        {QLocale::c(), "zh-Hans", QString::fromUtf8("15时"), "15:05"},
        {QLocale::c(), "ko", QString::fromUtf8("오후 3시"), QString::fromUtf8("오후 3:05")},
        {kGerman, "", "3 PM", "3:05 PM"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "", "15:05", "15:05"},
        {QLocale(QLocale::German, QLocale::Austria), "de", "15 Uhr", "15:05"},
    };
    for (const Case& c : cases) {
        ScopedLocale own(c.own);
        Localization::setLanguage(QString::fromLatin1(c.language));
        const std::string name = c.own.name().toStdString() + "/" + c.language;
        EXPECT_EQ(hourText(afternoon), c.hour) << name;
        EXPECT_EQ(shortTimeText(afternoon), c.time) << name;
    }
    // The language is shared by the whole process, so it is reset for the tests that follow.
    Localization::setLanguage(QString());
}

}  // namespace
