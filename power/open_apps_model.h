#pragma once

#include "battery/battery_monitor.h"
#include "platform/clock.h"
#include "platform/running_apps.h"
#include "platform/scheduler.h"
#include "power/open_app.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class ApplicationQuitter;

// The running applications with the energy each has used, behind the panel's Apps tab: refreshed
// every 15 s while the tab shows in the open panel, and a polite quit per application, followed
// until the application has gone. Main thread only; nothing is stored between runs.
class OpenAppsModel : public QObject {
    Q_OBJECT

public:
    static constexpr double kRefreshSeconds = 15;
    static constexpr double kQuitPollSeconds = 0.5;
    static constexpr int kQuitPolls = 8;
    static constexpr double kLongOpenSeconds = 604800;  // a week
    // The program's own name in the list, the same in every language.
    static inline const QString kOwnName = QStringLiteral("Brightwell");

    // On the platform's applications, quit and clock.
    explicit OpenAppsModel(QObject* parent = nullptr);
    OpenAppsModel(RunningApps& apps, ApplicationQuitter& quitter, Scheduler& scheduler, const Clock& clock,
                  qint64 ownPid, QObject* parent = nullptr);
    ~OpenAppsModel() override;

    // Highest energy first.
    const QList<OpenApp>& apps() const { return apps_; }
    // The 15 s timer; present exactly while sampling.
    Scheduler::Timer* timer() const { return timer_.get(); }
    quint64 activityGeneration() const { return generation_; }
    // Applications asked to quit whose end has not been seen yet.
    const QSet<qint32>& quitting() const { return quitting_; }
    // While frozen, `start` does nothing (a render mode's prepared list stays as it is).
    bool frozen() const { return frozen_; }
    void setFrozen(bool frozen) { frozen_ = frozen; }
    // A render mode's prepared list.
    void setApps(const QList<OpenApp>& apps);

    // The battery whose discharge power the platform's energy estimate shares out (none: unknown).
    void setBatteryMonitor(BatteryMonitor* monitor) { monitor_ = monitor; }
    // Whether the program itself is listed: it shows as a regular application only while one of
    // its own windows is open. Unset: never.
    void setSelfIsRegular(std::function<bool()> selfIsRegular) { selfIsRegular_ = std::move(selfIsRegular); }

    // Refreshes now and every 15 s; nothing while sampling or frozen.
    void start();
    // Ends sampling and forgets every pending quit (published even when there was none).
    void stop();
    // Rebuilds the list now and publishes it (always, even when equal).
    void refresh();
    // Asks the application to quit and follows it: 8 looks, 0.5 s apart. An application that has
    // gone, or that cannot be asked, changes nothing.
    void quit(const OpenApp& app);
    // The listed applications open for more than a week.
    qint64 longOpenCount() const;
    // The energy figures are the platform's estimates (since it first saw each application).
    bool energyIsEstimated() const { return runningApps_.energyIsEstimated(); }

    // --- The rules, on given values ---
    static qint64 longOpenCount(const QList<OpenApp>& apps, Date now);
    // Highest energy first, an unknown energy counting as -1 Wh; equal ones keep their order.
    static QList<OpenApp> sortedByEnergy(QList<OpenApp> apps);
    // "5 min" (at least 1), "3 h", "6 d", "2 w 2 d", "2 w": whole units, truncated.
    static QString openDurationText(Date launch, Date now);
    // "< 0.1 Wh" below 0.05; one decimal below 10 Wh, none from there.
    static QString energyText(double wattHours);

Q_SIGNALS:
    void appsChanged();
    void quittingChanged();

private:
    void pollQuit(quint64 generation, const OpenApp& app, int triesLeft);
    OpenApp record(const RunningApp& app) const;
    std::optional<double> dischargeWatts() const;

    RunningApps& runningApps_;
    ApplicationQuitter& quitter_;
    Scheduler& scheduler_;
    const Clock& clock_;
    qint64 ownPid_;
    QPointer<BatteryMonitor> monitor_;
    std::function<bool()> selfIsRegular_;

    QList<OpenApp> apps_;
    std::unique_ptr<Scheduler::Timer> timer_;
    quint64 generation_ = 0;
    bool frozen_ = false;
    QSet<qint32> quitting_;
};
