/*
 * Turns dates into text from fixed pattern tables and words the gap between two moments. The date
 * and time functions convert the moment to local time and let the locale fill a pattern with its
 * own names. Relative times take another path: the gap is split into calendar units, and the
 * largest nonzero one is worded through the localization lookup. The interface language also sets
 * the default locale and the space between sentences.
 */
#include "battery/locale_text.h"

#include "platform/localization.h"

#include <QDateTime>

#include <algorithm>
#include <utility>

namespace {

// Qt has no medium style, its long style carries the weekday and its short time style follows
// the C library rather than the language, so each language gets the patterns its users see in
// their own system's medium, long and short time forms, and for a whole hour. Anything else falls
// back to the US English forms, which is also what the C locale gets.
struct DatePatterns {
    // The patterns are held as UTF-8 bytes, since some contain Chinese, Japanese or Korean
    // characters, and are decoded with fromUtf8 before use.
    const char* medium;
    const char* longForm;
    const char* shortTime;
    const char* hour;
    const char* dateTimeJoint;  // between a date and a time
    const char* monthDay;
};

DatePatterns patternsFor(const QLocale& locale) {
    switch (locale.language()) {
        case QLocale::German:
            // Quoted text in a Qt pattern is literal; without the quotes the h in "Uhr" would be
            // read as an hour field.
            return {"dd.MM.yyyy", "d. MMMM yyyy", "HH:mm", "HH 'Uhr'", ", ", "d. MMM"};
        case QLocale::French:
            return {"d MMM yyyy", "d MMMM yyyy", "HH:mm", "HH 'h'", " ", "d MMM"};
        case QLocale::Chinese:
            return {"yyyy年M月d日", "yyyy年M月d日", "HH:mm", "H时", " ", "M月d日"};
        case QLocale::Japanese:
            return {"yyyy/MM/dd", "yyyy年M月d日", "H:mm", "H時", " ", "M月d日"};
        case QLocale::Korean:
            return {"yyyy. M. d.", "yyyy년 M월 d일", "a h:mm", "a h시", " ", "M월 d일"};
        case QLocale::English:
            // English with a territory other than the United States gets day-first dates and a
            // 24-hour clock; with no territory it keeps the US forms.
            if (locale.territory() != QLocale::UnitedStates && locale.territory() != QLocale::AnyTerritory) {
                return {"d MMM yyyy", "d MMMM yyyy", "HH:mm", "HH:mm", ", ", "d MMM"};
            }
            return {"MMM d, yyyy", "MMMM d, yyyy", "h:mm AP", "h AP", ", ", "MMM d"};
        default:
            return {"MMM d, yyyy", "MMMM d, yyyy", "h:mm AP", "h AP", ", ", "MMM d"};
    }
}

// The locale whose month names fill the pattern: the C locale has none of its own.
QLocale namingLocale(const QLocale& locale) {
    if (locale.language() == QLocale::C) return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString format(Date date, const QLocale& locale, bool medium) {
    const DatePatterns patterns = patternsFor(locale);
    const QString pattern = QString::fromUtf8(medium ? patterns.medium : patterns.longForm);
    // The calendar date is taken after the conversion to local time, so a moment late in the UTC
    // day can print as the next day in a zone east of it.
    return namingLocale(locale).toString(date.toDateTime().toLocalTime().date(), pattern);
}

QString formatTime(Date date, const QLocale& locale, const char* pattern) {
    return namingLocale(locale).toString(date.toDateTime().toLocalTime().time(), QString::fromUtf8(pattern));
}

enum class TimeUnit { Year, Month, Week, Day, Hour, Minute, Second };

// The count goes into a whole phrase chosen by direction, so a translation can place the number
// where its language needs it. Only days have a separate singular ("1 day ago", "3 days ago"), as
// the other English units are abbreviated alike for one and many.
QString unitText(TimeUnit unit, qint64 count, bool future) {
    switch (unit) {
        case TimeUnit::Year:
            return future ? localized("in %lld yr.", {count}) : localized("%lld yr. ago", {count});
        case TimeUnit::Month:
            return future ? localized("in %lld mo.", {count}) : localized("%lld mo. ago", {count});
        case TimeUnit::Week:
            return future ? localized("in %lld wk.", {count}) : localized("%lld wk. ago", {count});
        case TimeUnit::Day:
            if (count == 1) return future ? localized("in %lld day", {count}) : localized("%lld day ago", {count});
            return future ? localized("in %lld days", {count}) : localized("%lld days ago", {count});
        case TimeUnit::Hour:
            return future ? localized("in %lld hr.", {count}) : localized("%lld hr. ago", {count});
        case TimeUnit::Minute:
            return future ? localized("in %lld min.", {count}) : localized("%lld min. ago", {count});
        case TimeUnit::Second:
            return future ? localized("in %lld sec.", {count}) : localized("%lld sec. ago", {count});
    }
    return {};
}

}  // namespace

QString relativeTimeText(Date date, Date now) {
    constexpr qint64 kSecondsPerMinute = 60;
    constexpr qint64 kSecondsPerHour = 3600;
    constexpr qint64 kDaysPerWeek = 7;
    const bool future = date > now;
    // The two moments are put in time order so that the counts below come out nonnegative; the
    // direction survives only in `future`. Equal moments count as past.
    QDateTime from = (future ? now : date).toDateTime().toLocalTime();
    const QDateTime to = (future ? date : now).toDateTime().toLocalTime();
    // A moment that cannot be expressed as a valid date and time is worded as zero seconds instead
    // of entering the calendar arithmetic.
    if (!from.isValid() || !to.isValid()) return unitText(TimeUnit::Second, 0, future);

    // Whole calendar units from the earlier moment, largest first, as a calendar counts them.
    qint64 years = to.date().year() - from.date().year();
    // The difference of year numbers is one too high until the anniversary has passed: from 20
    // December 2024 to 10 March 2025 it is 1, but adding a year overshoots, so it drops to 0.
    // `from` then moves on by the years kept, so that the months cover only the remainder.
    if (from.addYears(static_cast<int>(years)) > to) --years;
    from = from.addYears(static_cast<int>(years));
    qint64 months = (to.date().year() - from.date().year()) * 12 + to.date().month() - from.date().month();
    // In the same example the month numbers differ by 3, but 20 March lies past 10 March, so 2
    // remain and `from` becomes 20 February.
    if (from.addMonths(static_cast<int>(months)) > to) --months;
    from = from.addMonths(static_cast<int>(months));
    qint64 days = from.daysTo(to);
    // daysTo counts midnights, not full days: from 23:00 to 01:00 the next morning it gives 1,
    // which is taken back here and leaves 7200 seconds.
    if (from.addDays(days) > to) --days;
    from = from.addDays(days);
    const qint64 seconds = std::max<qint64>(0, from.secsTo(to));

    // Weeks and days share one count, so 18 days give 2 and 4. The order matters, because the loop
    // returns at the first positive entry and drops the smaller ones.
    const std::pair<TimeUnit, qint64> units[] = {
        {TimeUnit::Year, years},
        {TimeUnit::Month, months},
        {TimeUnit::Week, days / kDaysPerWeek},
        {TimeUnit::Day, days % kDaysPerWeek},
        {TimeUnit::Hour, seconds / kSecondsPerHour},
        {TimeUnit::Minute, seconds % kSecondsPerHour / kSecondsPerMinute},
    };
    for (const auto& [unit, count] : units) {
        if (count > 0) return unitText(unit, count, future);
    }
    return unitText(TimeUnit::Second, seconds % kSecondsPerMinute, future);
}

QLocale interfaceLocale() {
    const QLocale own;
    // An empty interface language is treated as English.
    const QLocale language(Localization::language().isEmpty() ? QStringLiteral("en")
                                                              : Localization::language());
    return own.language() == language.language() ? own : language;
}

QString sentenceSeparator() {
    return Localization::language().startsWith("zh") ? QString() : QString(" ");
}

QString mediumDateText(Date date, const QLocale& locale) {
    return format(date, locale, true);
}

QString longDateText(Date date, const QLocale& locale) {
    return format(date, locale, false);
}

QString shortTimeText(Date date, const QLocale& locale) {
    return formatTime(date, locale, patternsFor(locale).shortTime);
}

QString hourText(Date date, const QLocale& locale) {
    return formatTime(date, locale, patternsFor(locale).hour);
}

QString shortWeekdayText(Date date, const QLocale& locale) {
    return namingLocale(locale).toString(date.toDateTime().toLocalTime().date(), QStringLiteral("ddd"));
}

QString mediumDateTimeText(Date date, const QLocale& locale) {
    // The joint depends on the language: German gives "01.03.2025, 15:05", Japanese "2025/03/01
    // 15:05".
    return mediumDateText(date, locale) + QString::fromUtf8(patternsFor(locale).dateTimeJoint) +
           shortTimeText(date, locale);
}

QString monthDayText(Date date, const QLocale& locale) {
    return namingLocale(locale).toString(date.toDateTime().toLocalTime().date(),
                                         QString::fromUtf8(patternsFor(locale).monthDay));
}
