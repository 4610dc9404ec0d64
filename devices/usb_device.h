#pragma once

#include <QString>

#include <optional>

// An iPhone, iPad or iPod attached by USB. It carries no battery: it only shows that the device is
// plugged in.
struct USBDevice {
    QString id;    // the serial number, or the name when there is none
    QString name;  // the product name, or "Apple Device"
    std::optional<QString> serial;
    std::optional<qint64> productID;

    bool operator==(const USBDevice&) const = default;
};
