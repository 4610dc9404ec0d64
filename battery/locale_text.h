#pragma once

#include "platform/date.h"

#include <QLocale>
#include <QString>

// Pieces of localized text shared by the insights, the capacity warning and the report card.

// The locale dates and times are written in: the interface language's (Localization::language),
// so that the hours and dates match the sentences around them. The process's own locale where it
// speaks that language too, which keeps its territory's forms (British English's 24-hour clock).
QLocale interfaceLocale();

// What goes between two sentences of one paragraph: nothing for Chinese, which separates its
// sentences by punctuation alone, else a single space.
QString sentenceSeparator();

// A date in the locale's medium style, in local time ("Mar 1, 2025", "01.03.2025").
QString mediumDateText(Date date, const QLocale& locale = interfaceLocale());
// A date in the locale's long style without the weekday, in local time ("March 1, 2025").
QString longDateText(Date date, const QLocale& locale = interfaceLocale());
// A time of day in the locale's short style, in local time ("3:05 PM", "15:05").
QString shortTimeText(Date date, const QLocale& locale = interfaceLocale());
// The hour of a time, as a chart marks whole hours ("6 AM", "18 Uhr").
QString hourText(Date date, const QLocale& locale = interfaceLocale());
// The abbreviated weekday, in local time ("Mon", "Mo.").
QString shortWeekdayText(Date date, const QLocale& locale = interfaceLocale());
// The medium date and the short time ("Mar 1, 2025, 3:05 PM").
QString mediumDateTimeText(Date date, const QLocale& locale = interfaceLocale());
// The day of the month with the abbreviated month ("Mar 1", "1. März").
QString monthDayText(Date date, const QLocale& locale = interfaceLocale());

// `date` relative to `now` in the abbreviated style ("2 hr. ago", "in 5 min."): the largest calendar
// unit of the time between them (years, months, weeks, days, hours, minutes, seconds) that counts at
// least one, in whole units, in the local time zone.
QString relativeTimeText(Date date, Date now);
