#pragma once

#include <QString>

#include <optional>

// One Bluetooth accessory with its battery levels, as the Bluetooth scanner lists it. Accessories
// are only listed; they never become device levels.
struct BTDevice {
    enum class Kind { headphones, watch, keyboard, mouse, trackpad, other };

    QString id;  // stable key, formed per source
    QString name;
    Kind kind = Kind::other;
    std::optional<qint64> battery;  // the single battery, percent
    std::optional<qint64> left;     // left bud
    std::optional<qint64> right;    // right bud
    std::optional<qint64> caseLevel;

    bool operator==(const BTDevice&) const = default;
};
