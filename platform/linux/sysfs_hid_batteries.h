#pragma once

#include "platform/device_sources.h"

#include <QString>

// The batteries of input devices from /sys/class/power_supply: every supply with scope "Device"
// and a numeric "capacity" or, failing that, a "capacity_level" (the machine's own battery has
// another scope; many receivers and keyboards report only a level). Each becomes one entry of the
// first registry class: "BatteryPercent" from capacity, else "BatteryLevelWord" with the level as
// the kernel writes it ("Critical", "Low", "Normal", "High", "Full", "Unknown"), "Product" from
// model_name, "Built-In" false, "Transport" from the bus the supply hangs on (its HID node's bus,
// "0005:…" Bluetooth, "0003:…" USB, else a USB or Bluetooth device above it) and the usage codes
// when the node's input devices are all of one class (relative X/Y pointer: mouse 1/2; letter
// keys: keyboard 1/6; touchpad 13/5). Receivers and many mice also declare keys, so a mixed node
// gets no codes and its name decides. The other classes list nothing.
class SysfsHidBatteries final : public HidBatteries {
public:
    explicit SysfsHidBatteries(QString sysfsRoot);

    std::vector<PropertyDictionary> entries(const QString& registryClass) override;

    // The bits of a sysfs capability bitmap ("120013 803078f800d001 …": words in hex, the most
    // significant first); none when malformed.
    static std::optional<QList<bool>> capabilityBits(const QString& text);
    // "Bluetooth" or "USB" for the bus of a device at this canonical sysfs path: the nearest HID
    // node's bus number, else the nearest USB device or Bluetooth controller above it; none else.
    static std::optional<QString> transportOfPath(const QString& devicePath);

private:
    QString root_;
};
