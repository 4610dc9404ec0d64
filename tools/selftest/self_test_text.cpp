/*
 * Turns values into the text shown in check details, with "nil" for an absent optional. list()
 * joins its items unchanged, so texts that may contain ", " are clearer through quotedList().
 */
#include "tools/selftest/self_test_text.h"

#include "platform/decimal_text.h"

#include <QUuid>

#include <clocale>
#include <cstdio>

#include <locale.h>

namespace SelfTestText {

QString shortest(double value) {
    return shortestDecimal(value);
}

QString optional(std::optional<qint64> value) {
    return value ? QString("Optional(%1)").arg(*value) : QString("nil");
}

QString optional(std::optional<double> value) {
    return value ? QString("Optional(%1)").arg(shortest(*value)) : QString("nil");
}

QString list(const QStringList& items) {
    return "[" + items.join(", ") + "]";
}

QString quoted(QString text) {
    // The backslash must come first; later, it would double the backslashes the other replacements
    // add, and a line break would end up as two backslashes and an n.
    text.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n").replace('\t', "\\t");
    return '"' + text + '"';
}

QString quotedList(const QStringList& texts) {
    QStringList items;
    for (const QString& text : texts) items.append(quoted(text));
    return list(items);
}

QString date(Date moment) {
    return moment.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString optional(std::optional<Date> moment) {
    return moment ? "Optional(" + date(*moment) + ")" : QString("nil");
}

QString cFormat(const char* format, double value) {
    // The C library's own printf (Qt's rounds ties differently), in the C locale for this thread
    // only, whatever locale the process runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // The thread's former locale is put back after the call. `format` must take exactly one
    // double, and text beyond 127 bytes is cut off.
    const locale_t previous = uselocale(cLocale);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value);
    uselocale(previous);
    return QString::fromUtf8(buffer);
}

QString uuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace SelfTestText
