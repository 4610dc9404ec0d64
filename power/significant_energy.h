#pragma once

#include "platform/scheduler.h"
#include "platform/serial_queue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ProcessOwners;
class ProcessPower;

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
    // A process's power must be above this for its executable to be looked up.
    static constexpr double kLeastProcessPower = 0.3;

    // One process-list row.
    struct Row {
        qint32 pid = 0;
        double power = 0;

        bool operator==(const Row&) const = default;
    };

    // One measurement, on the worker queue, given the program's own process id, the floor and the
    // most applications to list; it reads nothing of the sampler.
    using Measure = std::function<QList<EnergyUser>(qint64 ownPid, double floor, qsizetype maxApps)>;

    // Measures with the platform's process list and owners.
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

    // --- The rules, on given values ---

    // The measurement: the process list's rows above 0.3 (but the program's own), each counted
    // toward the application its executable belongs to (appName of the path, else the process's
    // owner; a process without either, or of this program, counts toward nothing), the sums of at
    // least `floor` highest first (equal sums keep the order first seen), at most `maxApps`.
    static QList<EnergyUser> measure(qint64 ownPid, double floor, qsizetype maxApps, ProcessPower& power,
                                     ProcessOwners& owners);
    // The application an executable belongs to: "Simulator" for anything inside "/CoreSimulator/";
    // else the outermost path component ending in ".app", without it; else nothing.
    static std::optional<QString> appName(const QString& executablePath);
    // The rows after the last header (a line holding "PID" and "POWER" in any case), one per line
    // whose first field is a whole number (an optional sign; within a 32-bit pid) and whose second
    // is a real number; other lines are skipped.
    static QList<Row> parseTop(const QString& text);
    // The fields of a line, split at spaces and tabs, empty ones dropped.
    static QStringList splitFields(const QString& line);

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
