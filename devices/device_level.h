#pragma once

#include "platform/date.h"

#include <QString>

#include <optional>

// One battery level of another of the user's devices (AirPods, phone, tablet, watch), as the
// device watch publishes it.
struct DeviceLevel {
    enum class Kind { airPods, iPhone, iPad, watch };

    QString id;  // the iOS device's id, or "airpods:" and the AirPods name
    QString name;
    Kind kind = Kind::iPhone;
    QString symbol;  // the symbol drawn for it
    qint64 percent = 0;
    bool charging = false;
    Date seen;  // when the reading was taken

    bool operator==(const DeviceLevel&) const = default;

    // The kind's stored and encoded form: "airPods", "iPhone", "iPad", "watch".
    static QString rawValue(Kind kind);
    // The kind of a stored form; none for any other text.
    static std::optional<Kind> kindFromRawValue(const QString& raw);
};
