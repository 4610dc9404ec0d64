#pragma once

#include "devices/bt_device.h"

#include <QString>

// The panel's Devices tab. For now it holds the symbol rule that the Mac tab's devices card shares.
class DevicesView {
public:
    // The symbol drawn for an accessory, by its kind (headphones also by their name).
    static QString accessorySymbol(const BTDevice& device);
};
