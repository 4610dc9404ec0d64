#pragma once

#include "platform/date.h"

#include <QLocale>
#include <QString>

// Pieces of localized text shared by the insights, the capacity warning and the report card.

// What goes between two sentences of one paragraph: nothing for Chinese, which separates its
// sentences by punctuation alone, else a single space.
QString sentenceSeparator();

// A date in the locale's medium style, in local time ("Mar 1, 2025", "01.03.2025").
QString mediumDateText(Date date, const QLocale& locale = QLocale());
// A date in the locale's long style without the weekday, in local time ("March 1, 2025").
QString longDateText(Date date, const QLocale& locale = QLocale());
// A time of day in the locale's short style, in local time ("3:05 PM", "15:05").
QString shortTimeText(Date date, const QLocale& locale = QLocale());
// The hour of a time, as a chart marks whole hours ("6 AM", "18 Uhr").
QString hourText(Date date, const QLocale& locale = QLocale());
// The abbreviated weekday, in local time ("Mon", "Mo.").
QString shortWeekdayText(Date date, const QLocale& locale = QLocale());
// The medium date and the short time ("Mar 1, 2025, 3:05 PM").
QString mediumDateTimeText(Date date, const QLocale& locale = QLocale());
// The day of the month with the abbreviated month ("Mar 1", "1. März").
QString monthDayText(Date date, const QLocale& locale = QLocale());

// `date` relative to `now` in the abbreviated style ("2 hr. ago", "in 5 min."): the largest calendar
// unit of the time between them (years, months, weeks, days, hours, minutes, seconds) that counts at
// least one, in whole units, in the local time zone.
QString relativeTimeText(Date date, Date now);
