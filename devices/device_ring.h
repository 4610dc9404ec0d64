#pragma once

#include "devices/ios_device.h"

#include <QString>

#include <optional>
#include <utility>

// The symbol rules of the ring every device row draws: what kind of device an iOS record is and,
// for iPhones and iPads, which generation of body it has. The device watch sets the symbol of each
// iOS level with the same rules, so the alerts and the widget show what the Devices tab shows.
class DeviceRing {
public:
    // "applewatch.watchface" for a watch; else the iPad rule when the lower-cased name and model
    // mention "ipad"; "ipodtouch" when they mention "ipod"; else the iPhone rule.
    static QString symbol(const IOSDevice& device);
    // "iphone.gen1" up to generation 9 and for later Home-button models; "iphone.gen3" from 15,2
    // and generation 16 on; "iphone.gen2" between; "iphone" without a readable model.
    static QString iPhoneSymbol(const std::optional<QString>& model);
    // "ipad.gen1" up to generation 7 and for later Home-button models, else "ipad.gen2"; "ipad"
    // without a readable model.
    static QString iPadSymbol(const std::optional<QString>& model);
    // (major, minor) of "<prefix><major>,<minor>": each an optional sign and digits, empty pieces
    // between commas dropped; none for anything else.
    static std::optional<std::pair<qint64, qint64>> modelNumbers(const QString& model, const QString& prefix);
};
