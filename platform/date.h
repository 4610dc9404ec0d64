#pragma once

#include <QDateTime>
#include <QString>

#include <compare>

// A moment in time as seconds since 2001-01-01 00:00:00 UTC, the epoch of every stored date.
struct Date {
    static constexpr double kReferenceToUnixSeconds = 978307200.0;

    double sinceReference = 0;

    static Date now();
    static Date fromUnixSeconds(double seconds) { return {seconds - kReferenceToUnixSeconds}; }
    static Date fromDateTime(const QDateTime& dateTime);

    double unixSeconds() const { return sinceReference + kReferenceToUnixSeconds; }
    QDateTime toDateTime() const;  // in UTC
    QString iso8601() const;       // "2026-12-16T08:19:24Z"

    Date addingSeconds(double seconds) const { return {sinceReference + seconds}; }
    double secondsSince(const Date& other) const { return sinceReference - other.sinceReference; }

    auto operator<=>(const Date&) const = default;
    bool operator==(const Date&) const = default;
};
