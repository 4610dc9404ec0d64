#pragma once

#include "devices/bt_device.h"
#include "platform/date.h"

#include <QString>

#include <optional>

// The panel's Devices tab. For now it holds the text and symbol rules that the Mac tab's devices
// card and the self-test share.
class DevicesView {
public:
    // The Devices tab shows a reading's age only from this age on.
    static constexpr double kAgeLineSeconds = 120;
    // Below this magnitude the battery's power reads "Idle".
    static constexpr double kIdleWatts = 0.05;

    // The symbol drawn for an accessory, by its kind (headphones also by their name).
    static QString accessorySymbol(const BTDevice& device);
    // "Updated 10m ago": the whole minutes of the age, never fewer than one.
    static QString updatedAgoText(double seconds);
    // The age line of a reading: none without a read time or while it is under 120 s old.
    static std::optional<QString> ageLine(std::optional<Date> readAt, Date now);
    // "Idle" below 0.05 W either way; else "Charging 5.3 W" or "Discharging 2.4 W" (power into the
    // battery is positive), one decimal in the current locale.
    static QString powerText(double watts);
};
