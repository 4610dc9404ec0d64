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
