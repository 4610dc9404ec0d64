#include "power/significant_energy.h"

#include "battery/energy_log.h"

#include <QCoreApplication>

namespace {
const QString kQueueLabel = QStringLiteral("com.kestrin.energy");
}

SignificantEnergy::SignificantEnergy(QObject* parent)
    : SignificantEnergy([](qint64) { return QList<EnergyUser>{}; }, Scheduler::main(), parent) {}

SignificantEnergy::SignificantEnergy(Measure measure, Scheduler& scheduler, QObject* parent)
    : QObject(parent), measure_(std::move(measure)), scheduler_(scheduler) {}

SignificantEnergy::~SignificantEnergy() = default;

void SignificantEnergy::start() {
    if (timer_) return;
    sample();
    timer_ = scheduler_.repeating(kIntervalSeconds, 0, this, [this] { sample(); });
    EnergyLog::topStart();
}

void SignificantEnergy::pause() {
    if (!timer_) return;
    timer_.reset();
    EnergyLog::topStop();
}

void SignificantEnergy::stop(const QList<EnergyUser>& apps) {
    timer_.reset();
    apps_ = apps;
    Q_EMIT appsChanged();
}

void SignificantEnergy::sample() {
    EnergyLog::topSample();
    // The queue (a thread) is made only once sampling is first wanted.
    if (!queue_) queue_ = std::make_unique<SerialQueue>(kQueueLabel);
    queue_->run(
        this, [measure = measure_, pid = QCoreApplication::applicationPid()] { return measure(pid); },
        [this](QList<EnergyUser> apps) { publish(apps); });
}

void SignificantEnergy::publish(const QList<EnergyUser>& apps) {
    if (apps == apps_) return;
    apps_ = apps;
    Q_EMIT appsChanged();
}
