#pragma once

#include "platform/power_sources.h"

// Low Power Mode is power-profiles-daemon's "power-saver" profile; without the daemon (or a
// system bus) it is off.
class LinuxLowPowerMode final : public LowPowerMode {
public:
    bool isEnabled() override;
};
