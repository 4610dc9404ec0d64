#include "platform/sim/sim_power_events.h"

#include "platform/sim/sim_fixture_watcher.h"

SimPowerEvents::SimPowerEvents(QString folder, QObject* parent)
    : PowerEvents(parent), folder_(std::move(folder)) {}

SimPowerEvents::~SimPowerEvents() = default;

bool SimPowerEvents::startPowerSource() {
    if (powerSourceWatcher_) return powerSourceWatcher_->isWatching();
    powerSourceWatcher_ = std::make_unique<SimFixtureWatcher>(folder_, QStringList{kPowerSourcesFile});
    connect(powerSourceWatcher_.get(), &SimFixtureWatcher::fileChanged, this,
            &PowerEvents::powerSourceChanged);
    return powerSourceWatcher_->isWatching();
}

QStringList SimPowerEvents::startNotifications() {
    if (!registryWatcher_) {
        registryWatcher_ = std::make_unique<SimFixtureWatcher>(folder_, QStringList{kRegistryFile});
        connect(registryWatcher_.get(), &SimFixtureWatcher::fileChanged, this, &PowerEvents::notified);
    }
    if (!registryWatcher_->isWatching()) return {};
    return {kRegistryFile};
}
