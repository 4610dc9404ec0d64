/*
 * Turns edits of three fixture files into power signals. The watchers are made on first use and
 * then kept, so starting a signal again does not connect it twice; the results tell whether the
 * folder is being watched. Sleep and wake share one watcher on one file, and two flags decide
 * which of its words are passed on.
 */
#include "platform/sim/sim_power_events.h"

#include "platform/sim/sim_fixture.h"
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

bool SimPowerEvents::watchSleepWake() {
    if (!sleepWakeWatcher_) {
        sleepWakeWatcher_ = std::make_unique<SimFixtureWatcher>(folder_, QStringList{kSleepWakeFile});
        connect(sleepWakeWatcher_.get(), &SimFixtureWatcher::fileChanged, this, &SimPowerEvents::onSleepWakeChanged);
    }
    return sleepWakeWatcher_->isWatching();
}

QList<PowerEvents::Wake> SimPowerEvents::startWakeSignals() {
    // The watcher may already run for the sleep signal; this flag is what lets "wake" through.
    followsWakes_ = watchSleepWake();
    if (!followsWakes_) return {};
    return {Wake::systemResumed};
}

bool SimPowerEvents::startSleepSignal() {
    followsSleep_ = watchSleepWake();
    return followsSleep_;
}

void SimPowerEvents::onSleepWakeChanged() {
    // A missing file reads as an empty word and signals nothing. Trimming lets "wake" followed by
    // a newline match. The watcher reports changed content only, so writing "sleep" over "sleep"
    // does not announce it again.
    const QByteArray word = SimFixture::readBytes(folder_, kSleepWakeFile).value_or(QByteArray()).trimmed();
    if (word == "sleep" && followsSleep_) Q_EMIT willSleep();
    if (word == "wake" && followsWakes_) Q_EMIT woke(Wake::systemResumed);
}
