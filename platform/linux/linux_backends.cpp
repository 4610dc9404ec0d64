#include "platform/linux/linux_backends.h"

// Placeholders that answer "none" until the sysfs, UPower and typec backends are in.
namespace {

class NoBatteryRegistry final : public BatteryRegistry {
public:
    std::optional<PropertyDictionary> batteryProperties() override { return std::nullopt; }
    std::optional<PropertyValue> packBatteryData() override { return std::nullopt; }
};

class NoPowerSources final : public PowerSources {
public:
    std::optional<std::vector<PropertyDictionary>> sources() override { return std::nullopt; }
};

class NoLowPowerMode final : public LowPowerMode {
public:
    bool isEnabled() override { return false; }
};

class NoSmcClient final : public SmcClient {
public:
    std::optional<std::uint32_t> open() override { return std::nullopt; }
    std::optional<Record> call(std::uint32_t, std::uint32_t, const Record&) override { return std::nullopt; }
    void close(std::uint32_t) override {}
};

class NoPortRegistry final : public PortRegistry {
public:
    std::optional<std::vector<Service>> services(const QString&) override { return std::nullopt; }
};

}  // namespace

namespace LinuxBackends {

std::unique_ptr<BatteryRegistry> batteryRegistry(const QString&) {
    return std::make_unique<NoBatteryRegistry>();
}
std::unique_ptr<PowerSources> powerSources(const QString&) {
    return std::make_unique<NoPowerSources>();
}
std::unique_ptr<LowPowerMode> lowPowerMode() {
    return std::make_unique<NoLowPowerMode>();
}
std::unique_ptr<SmcClient> smcClient(const QString&) {
    return std::make_unique<NoSmcClient>();
}
std::unique_ptr<PortRegistry> portRegistry(const QString&) {
    return std::make_unique<NoPortRegistry>();
}

}  // namespace LinuxBackends
