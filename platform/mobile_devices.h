#pragma once

#include "platform/property_value.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The link to iOS devices (phones, tablets, and the watches paired with them), shaped as the
// battery read uses it: attach and detach events, then per read a session on the device from which
// values, the battery's registry entry and the paired watches' values are asked. Every call but
// `subscribe` blocks on the device, so it runs off the main thread. An operation a backend cannot
// do answers none, exactly as a failed one.

// One attachment of a device: a number of ours, new for every attach event. A device attached
// over USB and over the network at once is two attachments.
using MobileDeviceKey = quint64;

// An open session on a device. Closing it (or destroying it) ends the session and the connection.
class MobileDeviceSession {
public:
    virtual ~MobileDeviceSession() = default;

    // A value of the device's lockdown service: `domain` empty for the top level. None when the
    // device has no such value.
    virtual std::optional<PropertyValue> value(const QString& domain, const QString& key) = 0;
    // The diagnostics relay's registry entry of class "IOPMPowerSource" (the device's battery),
    // followed by the relay's Goodbye; none when the relay cannot be started or answers nothing
    // of that shape.
    virtual std::optional<PropertyDictionary> powerSourceRegistry() = 0;
    // The companion proxy's paired-device list ("GetDeviceRegistry"), as the device gave it; none
    // when the exchange failed (a device with no paired watch answers an empty list).
    virtual std::optional<PropertyValue> pairedDevices() = 0;
    // One value the companion proxy keeps of a paired watch ("GetValueFromRegistry"); none when the
    // exchange failed or the value is missing.
    virtual std::optional<PropertyValue> pairedDeviceValue(const QString& watchID, const QString& key) = 0;
    // Ends the session; later calls answer none. Safe to call twice.
    virtual void close() = 0;
};

// How opening a session went.
struct MobileDeviceOpening {
    enum class Outcome {
        connected,          // `session` is open
        connectionRefused,  // the device could not be reached
        untrusted,          // the device does not trust this computer (asked once to do so)
        noSession,          // reached and trusted, but no session could be started
    };
    Outcome outcome = Outcome::connectionRefused;
    std::unique_ptr<MobileDeviceSession> session;
};

// The handle of one attachment. Whoever reads the device holds it (shared), so a detach never frees
// a handle a late read still uses.
class MobileDeviceHandle {
public:
    virtual ~MobileDeviceHandle() = default;
    // Connects, checks that the device trusts this computer (when it does not: asks it once, by one
    // pairing request, and checks again) and starts a session.
    virtual MobileDeviceOpening openSession() = 0;
};

struct MobileDeviceEvent {
    enum class Kind { attached, detached };
    Kind kind = Kind::attached;
    MobileDeviceKey key = 0;
    bool viaWiFi = false;                        // attached over the network rather than USB
    std::shared_ptr<MobileDeviceHandle> device;  // attached only
};

class MobileDevices {
public:
    using Sink = std::function<void(const MobileDeviceEvent& event)>;

    virtual ~MobileDevices() = default;
    // Starts delivering attach and detach events to `sink`, on any thread, for the rest of the run:
    // first an attach for every device attached now, then every change. False (and no event ever)
    // when no device can be seen: the library is missing or its subscription was refused.
    // Main thread.
    virtual bool subscribe(Sink sink) = 0;
};

// A machine on which no iOS device can ever be seen.
class NoMobileDevices final : public MobileDevices {
public:
    bool subscribe(Sink) override { return false; }
};
