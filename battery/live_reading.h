#pragma once

// One live electrical reading of the battery, as the panel and the menu bar show it.
struct LiveReading {
    double watts = 0;  // signed as the snapshot gives it: negative while the battery drains
    double volts = 0;
    bool fromSMC = false;  // read from the system management controller, not derived from a snapshot

    bool operator==(const LiveReading&) const = default;
};
