#pragma once

#include "platform/power_events.h"

#include <memory>

class SimFixtureWatcher;

// The simulated machine's power events: editing "powersources.json" is the power-source change
// (plugging in or out, a new percent), editing "registry.json" the further notification, and
// writing "sleep" or "wake" into "sleepwake.txt" the machine's sleep announcement or its wake from
// sleep. Nothing holds the simulated sleep back.
class SimPowerEvents final : public PowerEvents {
    Q_OBJECT

public:
    static constexpr const char* kPowerSourcesFile = "powersources.json";
    static constexpr const char* kRegistryFile = "registry.json";
    static constexpr const char* kSleepWakeFile = "sleepwake.txt";

    explicit SimPowerEvents(QString folder, QObject* parent = nullptr);
    ~SimPowerEvents() override;

    bool startPowerSource() override;
    QStringList startNotifications() override;
    QList<Wake> startWakeSignals() override;
    bool startSleepSignal() override;

private:
    bool watchSleepWake();
    void onSleepWakeChanged();

    QString folder_;
    std::unique_ptr<SimFixtureWatcher> powerSourceWatcher_;
    std::unique_ptr<SimFixtureWatcher> registryWatcher_;
    std::unique_ptr<SimFixtureWatcher> sleepWakeWatcher_;
    bool followsWakes_ = false;
    bool followsSleep_ = false;
};
