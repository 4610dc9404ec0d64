#pragma once

#include "platform/linux/imobiledevice_library.h"
#include "platform/mobile_devices.h"
#include "platform/property_value.h"

#include <QString>

#include <map>
#include <optional>
#include <utility>

// How libimobiledevice's and libplist's answers become the values of our mobile-device link.
namespace ImobiledeviceTranslation {

// The attachments the library's events announced, each under a key of ours.
class Attachments {
public:
    struct Change {
        MobileDeviceEvent::Kind kind = MobileDeviceEvent::Kind::attached;
        MobileDeviceKey key = 0;
        QString udid;
        bool viaWiFi = false;

        bool operator==(const Change&) const = default;
    };

    // The change one event makes: an add is an attach (over the network when its connection type
    // says so), a removal a detach of that attachment. Pairing events and unknown kinds, events
    // without a device identifier, a second add of an attached device and a removal of an unknown
    // one change nothing.
    std::optional<Change> apply(int eventType, const char* udid, int connectionType);
    // Forgets every attachment (the daemon went away); keys are never given twice all the same.
    void clear() { keys_.clear(); }

private:
    std::map<std::pair<QString, bool>, MobileDeviceKey> keys_;  // (udid, via Wi-Fi) → key
    MobileDeviceKey nextKey_ = 1;
};

// What the handshake's result (a lockdownd_error_t, taken as a number so that a code newer than
// these headers is no invalid enumerator) means for the read.
MobileDeviceOpening::Outcome openingOutcome(int handshake);

// Converts a property list node (borrowed) into our value: a Boolean, an unsigned integer (a
// signed one up to INT64_MAX, unsigned above it, so a negative current sent as its 64-bit pattern
// is kept whole), a real, a text, data, a list or a dictionary. Dates, identifiers, keys and any
// other node are none; inside a list or dictionary they are left out, as is anything nested deeper
// than `kMaximumDepth`.
constexpr int kMaximumDepth = 32;
std::optional<PropertyValue> toProperty(const PlistFunctions& plist, plist_t node);

// The power source's registry dictionary out of the diagnostics relay's answer to an IORegistry
// query: the answer's "IORegistry" dictionary (the library hands back the reply's "Diagnostics"
// dictionary; a whole reply is unwrapped first).
std::optional<PropertyDictionary> powerSourceRegistry(const PropertyValue& diagnostics);

// The value of `key` out of the companion proxy's answer to "GetValueFromRegistry" (the library
// hands back the whole "RetrievedValueDictionary").
std::optional<PropertyValue> retrievedValue(const PropertyValue& answer, const QString& key);

}  // namespace ImobiledeviceTranslation
