#pragma once

#include "platform/scheduler.h"
#include "platform/serial_queue.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// One application that draws significant power right now.
struct EnergyUser {
    QString id;  // the same as the name
    QString name;
    double impact = 0;  // a relative figure without unit

    bool operator==(const EnergyUser&) const = default;
};

// Which applications draw significant power right now, sampled every 30 s while the panel shows the
// energy card. The refresh coordinator starts it and pauses it; the measurement runs on the
// "com.kestrin.energy" queue and publishes only a changed list.
class SignificantEnergy : public QObject {
    Q_OBJECT

public:
    static constexpr double kIntervalSeconds = 30;
    static constexpr double kFloor = 2.0;  // least summed impact an application needs to be listed
    static constexpr qsizetype kMaxApps = 3;

    // One measurement, on the worker queue, given the program's own process id. Linux has no
    // per-application power figure yet, so the default measures nothing (an empty list).
    using Measure = std::function<QList<EnergyUser>(qint64 ownPid)>;

    explicit SignificantEnergy(QObject* parent = nullptr);
    SignificantEnergy(Measure measure, Scheduler& scheduler, QObject* parent = nullptr);
    ~SignificantEnergy() override;

    const QList<EnergyUser>& apps() const { return apps_; }
    // The 30 s timer; present exactly while sampling.
    Scheduler::Timer* timer() const { return timer_.get(); }

    // A sample now and every 30 s; nothing while already sampling.
    void start();
    // The coordinator's stop: the timer off (with its energy-log line when one ran); the list stays.
    void pause();
    // The render modes' freeze: the timer off and the list set as given, without a log line.
    void stop(const QList<EnergyUser>& apps);
    // One measurement, queued.
    void sample();

Q_SIGNALS:
    void appsChanged();

private:
    void publish(const QList<EnergyUser>& apps);

    Measure measure_;
    Scheduler& scheduler_;
    std::unique_ptr<SerialQueue> queue_;
    std::unique_ptr<Scheduler::Timer> timer_;
    QList<EnergyUser> apps_;
};
