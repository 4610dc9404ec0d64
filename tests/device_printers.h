/*
 * Turns an accessory into one readable line. GoogleTest finds the function through its argument's
 * type, so a test must include this header before it compares such values.
 */
#pragma once

#include "devices/bt_device.h"

#include <optional>
#include <ostream>
#include <string>

// A Bluetooth accessory in GoogleTest's failure messages: its values, not its bytes.
inline void PrintTo(const BTDevice& device, std::ostream* out) {
    // An absent level prints as "none", which keeps it distinct from a level of 0.
    const auto level = [](const std::optional<qint64>& value) {
        return value ? std::to_string(*value) : std::string("none");
    };
    *out << "{id \"" << device.id.toStdString() << "\", name \"" << device.name.toStdString() << "\", "
         << BTDevice::kindName(device.kind).toStdString() << ", battery " << level(device.battery) << ", left "
         << level(device.left) << ", right " << level(device.right) << ", case " << level(device.caseLevel) << "}";
}
