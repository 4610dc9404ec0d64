#pragma once

#include <QString>

#include <optional>

// One Bluetooth accessory with its battery levels, as the Bluetooth scanner lists it. Accessories
// are only listed; they never become device levels.
struct BTDevice {
    enum class Kind { headphones, watch, keyboard, mouse, trackpad, other };
    // The bus the accessory's battery is reached over; the Devices tab lists each bus apart.
    enum class Bus { bluetooth, usb, other };

    QString id;  // stable key, formed per source
    QString name;
    Kind kind = Kind::other;
    std::optional<qint64> battery;  // the single battery, percent
    std::optional<qint64> left;     // left bud
    std::optional<qint64> right;    // right bud
    std::optional<qint64> caseLevel;
    // The battery figure stands for a level word the device reported in place of a percent.
    bool batteryApproximate = false;
    Bus bus = Bus::bluetooth;

    bool operator==(const BTDevice&) const = default;

    // The kind from the words of the system's minor type (none: nothing) and the name, lower-cased:
    // headphone words first, so "AirPods" wins over a minor type "Keyboard"; then watch, keyboard,
    // trackpad, mouse, and the words of common keyboards and mice ("keys", "kbd", "master",
    // "anywhere", "mx ergo"); anything else is other.
    static Kind classify(const std::optional<QString>& minorType, const QString& name);
    // The case's name in code ("keyboard"), for developer output.
    static QString kindName(Kind kind);
};
