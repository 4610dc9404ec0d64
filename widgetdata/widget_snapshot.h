#pragma once

#include "platform/date.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The one piece of data the application shares with the desktop widget: the Mac's battery and the
// other devices' levels at one moment. The application builds it; the widget program draws it.
struct WidgetSnapshot {
    struct Mac {
        qint64 percent = 0;
        bool charging = false;
        bool plugged = false;  // external power connected, charging or not
        std::optional<qint64> minutesToEmpty;
        std::optional<qint64> minutesToFull;
        std::optional<qint64> healthPercent;

        // The reading `minutes` later along a straight line: while charging with a time to full,
        // towards 100 % at the rate that time implies; on battery with a time left, towards 0 %.
        // Otherwise (and for `minutes` of 0 or less) the reading unchanged. The charge state, the
        // plug, the health and the other branch's time are kept.
        Mac projected(qint64 minutes) const;

        bool operator==(const Mac&) const = default;
    };

    struct Device {
        QString id;  // the device level's id
        QString name;
        QString kind;  // "airPods", "iPhone", "iPad" or "watch"
        QString symbol;
        qint64 percent = 0;
        bool charging = false;
        Date seen;

        bool operator==(const Device&) const = default;
    };

    Date written;
    std::optional<Mac> mac;  // none without a battery reading
    QList<Device> devices;   // in the order the application listed them

    bool operator==(const WidgetSnapshot&) const = default;

    // Compact JSON: dates as seconds since 1970 with their fraction, absent optionals left out.
    QByteArray toJson() const;
    // The snapshot in `json`, or none when any required key is missing or of the wrong kind: a
    // file is never used in part. Unknown keys are ignored; an optional that is null is absent.
    static std::optional<WidgetSnapshot> fromJson(const QByteArray& json);

    // The placeholder the widget shows before it has a file, and the render modes' start: a Mac at
    // 76 % with 252 minutes left and 96 % health, an iPhone, a charging watch and AirPods Pro,
    // built on first use and then kept.
    static const WidgetSnapshot& sample();
};
