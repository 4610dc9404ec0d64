#include "battery/locale_text.h"

#include "platform/localization.h"

namespace {

// Qt has no medium style and its long style carries the weekday, so each language gets the
// pattern its users see in their own system's medium and long forms. Anything else falls back to
// the US English forms, which is also what the C locale gets.
struct DatePatterns {
    const char* medium;
    const char* longForm;
};

DatePatterns patternsFor(const QLocale& locale) {
    switch (locale.language()) {
        case QLocale::German:
            return {"dd.MM.yyyy", "d. MMMM yyyy"};
        case QLocale::French:
            return {"d MMM yyyy", "d MMMM yyyy"};
        case QLocale::Chinese:
            return {"yyyy年M月d日", "yyyy年M月d日"};
        case QLocale::Japanese:
            return {"yyyy/MM/dd", "yyyy年M月d日"};
        case QLocale::Korean:
            return {"yyyy. M. d.", "yyyy년 M월 d일"};
        case QLocale::English:
            if (locale.territory() != QLocale::UnitedStates && locale.territory() != QLocale::AnyTerritory) {
                return {"d MMM yyyy", "d MMMM yyyy"};
            }
            return {"MMM d, yyyy", "MMMM d, yyyy"};
        default:
            return {"MMM d, yyyy", "MMMM d, yyyy"};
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
    return namingLocale(locale).toString(date.toDateTime().toLocalTime().date(), pattern);
}

}  // namespace

QString sentenceSeparator() {
    return Localization::language().startsWith("zh") ? QString() : QString(" ");
}

QString mediumDateText(Date date, const QLocale& locale) {
    return format(date, locale, true);
}

QString longDateText(Date date, const QLocale& locale) {
    return format(date, locale, false);
}
