/*
 * Converts by way of Unix seconds, and to and from QDateTime in whole milliseconds, so finer
 * fractions are lost there.
 */
#include "platform/date.h"

#include <QTimeZone>

#include <chrono>
#include <cmath>

Date Date::now() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const double seconds = std::chrono::duration<double>(sinceEpoch).count();
    return fromUnixSeconds(seconds);
}

Date Date::fromDateTime(const QDateTime& dateTime) {
    return fromUnixSeconds(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Date::toDateTime() const {
    // Rounds instead of truncating, since the sum can land just under a whole millisecond:
    // 1000.9999 becomes 1001, not 1000.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(unixSeconds() * 1000.0)),
                                          QTimeZone::utc());
}

QString Date::iso8601() const {
    // A date-time in the UTC time zone writes "+00:00"; one in Qt::UTC writes the "Z".
    return toDateTime().toTimeSpec(Qt::UTC).toString(Qt::ISODate);
}
