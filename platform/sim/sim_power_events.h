#pragma once

#include "platform/power_events.h"

#include <memory>

class SimFixtureWatcher;

// The simulated machine's power events: editing "powersources.json" is the power-source change
// (plugging in or out, a new percent), editing "registry.json" the further notification. The
// simulated machine never sleeps, so there are no wake signals.
class SimPowerEvents final : public PowerEvents {
    Q_OBJECT

public:
    static constexpr const char* kPowerSourcesFile = "powersources.json";
    static constexpr const char* kRegistryFile = "registry.json";

    explicit SimPowerEvents(QString folder, QObject* parent = nullptr);
    ~SimPowerEvents() override;

    bool startPowerSource() override;
    QStringList startNotifications() override;
    QList<Wake> startWakeSignals() override { return {}; }

private:
    QString folder_;
    std::unique_ptr<SimFixtureWatcher> powerSourceWatcher_;
    std::unique_ptr<SimFixtureWatcher> registryWatcher_;
};
