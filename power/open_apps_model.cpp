/*
 * Samples the running applications on a repeating timer, turns them into list records and
 * publishes the list sorted by energy. A quit request goes out once and is then followed by
 * delayed looks until the application has gone or the tries run out. start and stop both raise a
 * generation number, and a delayed look compares it with the one it was given, so looks left over
 * from an earlier run do nothing. The static functions at the end hold the sorting and wording
 * rules and touch no state.
 */
#include "power/open_apps_model.h"

#include "battery/formatting.h"
#include "platform/application_quitter.h"
#include "platform/localization.h"
#include "platform/platform.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kSecondsPerMinute = 60;
constexpr double kSecondsPerHour = 3600;
constexpr double kSecondsPerDay = 86400;
constexpr double kSecondsPerWeek = 604800;
constexpr qint64 kDaysPerWeek = 7;
constexpr double kSmallestShownWh = 0.05;
constexpr double kWholeWhFrom = 10;
constexpr double kUnknownEnergySortsAs = -1;

// A real count truncated toward zero, kept within 64 bits.
qint64 whole(double value) {
    // Half the 64-bit maximum, because the maximum itself rounds up to 2^63 as a double and would
    // overflow when cast back.
    constexpr auto kLargest = static_cast<double>(std::numeric_limits<qint64>::max() / 2);
    return static_cast<qint64>(std::trunc(std::clamp(value, -kLargest, kLargest)));
}

}  // namespace

OpenAppsModel::OpenAppsModel(QObject* parent)
    : OpenAppsModel(Platform::runningApps(), Platform::applicationQuitter(), Scheduler::main(), Clock::system(),
                    QCoreApplication::applicationPid(), parent) {}

OpenAppsModel::OpenAppsModel(RunningApps& apps, ApplicationQuitter& quitter, Scheduler& scheduler, const Clock& clock,
                             qint64 ownPid, QObject* parent)
    : QObject(parent),
      runningApps_(apps),
      quitter_(quitter),
      scheduler_(scheduler),
      clock_(clock),
      ownPid_(ownPid) {}

OpenAppsModel::~OpenAppsModel() = default;

void OpenAppsModel::setApps(const QList<OpenApp>& apps) {
    apps_ = apps;
    Q_EMIT appsChanged();
}

void OpenAppsModel::start() {
    if (timer_ || frozen_) return;
    ++generation_;
    refresh();
    timer_ = scheduler_.repeating(kRefreshSeconds, 0, this, [this] { refresh(); });
}

void OpenAppsModel::stop() {
    ++generation_;
    timer_.reset();
    quitting_.clear();
    Q_EMIT quittingChanged();
}

std::optional<double> OpenAppsModel::dischargeWatts() const {
    if (!monitor_ || !monitor_->snapshot() || monitor_->snapshot()->isPluggedIn) return std::nullopt;
    const std::optional<double> power = monitor_->snapshot()->powerW();
    // Power is negative while discharging, so -12 W is returned as 12. Zero or above means there
    // is no discharge to share out.
    if (!power || !std::isfinite(*power) || *power >= 0) return std::nullopt;
    return -*power;
}

OpenApp OpenAppsModel::record(const RunningApp& app) const {
    OpenApp open;
    open.pid = app.pid;
    open.name = app.name.isEmpty() ? QStringLiteral("App") : app.name;
    open.iconName = app.iconName;
    open.launchDate = app.launched;
    // A counter that reads zero counts as no figure.
    if (app.energyWh && std::isfinite(*app.energyWh) && *app.energyWh > 0) open.energyWh = app.energyWh;
    open.isSelf = app.pid == ownPid_;
    open.isFinder = app.isFileManager;
    return open;
}

void OpenAppsModel::refresh() {
    QList<OpenApp> list;
    for (const RunningApp& app : runningApps_.sample(dischargeWatts())) {
        // The program's own process is left out here and added below when it counts as a regular
        // application, so it cannot appear twice.
        if (app.pid != ownPid_) list.append(record(app));
    }
    if (selfIsRegular_ && selfIsRegular_()) {
        // Without a platform record an empty one stands in, so the program is still listed with
        // its pid and name.
        RunningApp own = runningApps_.process(static_cast<qint32>(ownPid_)).value_or(RunningApp{});
        own.pid = static_cast<qint32>(ownPid_);
        own.name = kOwnName;
        list.prepend(record(own));
    }
    apps_ = sortedByEnergy(list);
    Q_EMIT appsChanged();
}

void OpenAppsModel::quit(const OpenApp& app) {
    if (!quitter_.isRunning(app.pid, app.launchDate)) return;
    // Nothing could be sent: as for an application that has gone.
    if (!quitter_.requestQuit(app.pid, app.launchDate, app.name)) return;
    quitting_.insert(app.pid);
    Q_EMIT quittingChanged();
    const quint64 generation = generation_;
    scheduler_.after(kQuitPollSeconds, this, [this, generation, app] { pollQuit(generation, app, kQuitPolls); });
}

void OpenAppsModel::pollQuit(quint64 generation, const OpenApp& app, int triesLeft) {
    // A stop since the request has already forgotten it.
    if (!timer_ || generation != generation_) return;
    if (!quitter_.isRunning(app.pid, app.launchDate)) {
        quitting_.remove(app.pid);
        Q_EMIT quittingChanged();
        refresh();
        return;
    }
    // triesLeft includes the present look: the first comes with 8, and the eighth, about 4 s after
    // the request, comes with 1 and gives up.
    if (triesLeft > 1) {
        scheduler_.after(kQuitPollSeconds, this,
                         [this, generation, app, triesLeft] { pollQuit(generation, app, triesLeft - 1); });
        return;
    }
    // Giving up clears the quitting mark and leaves the list as it is.
    quitting_.remove(app.pid);
    Q_EMIT quittingChanged();
}

qint64 OpenAppsModel::longOpenCount() const {
    return longOpenCount(apps_, clock_.now());
}

qint64 OpenAppsModel::longOpenCount(const QList<OpenApp>& apps, Date now) {
    return std::count_if(apps.cbegin(), apps.cend(), [now](const OpenApp& app) {
        // Exactly a week does not count yet, and an application without a launch date is left out.
        return app.launchDate && now.secondsSince(*app.launchDate) > kLongOpenSeconds;
    });
}

QList<OpenApp> OpenAppsModel::sortedByEnergy(QList<OpenApp> apps) {
    std::stable_sort(apps.begin(), apps.end(), [](const OpenApp& a, const OpenApp& b) {
        // record keeps only energies above zero, so -1 puts the unknown ones below every measured
        // one.
        return a.energyWh.value_or(kUnknownEnergySortsAs) > b.energyWh.value_or(kUnknownEnergySortsAs);
    });
    return apps;
}

QString OpenAppsModel::openDurationText(Date launch, Date now) {
    // A launch time in the future gives a negative length and reads as 1 min. 5400 s gives 5400 /
    // 3600 = 1.5, so "1 h"; 16 days give 2 weeks and 16 % 7 = 2 days, so "2 w 2 d".
    const double seconds = now.secondsSince(launch);
    if (seconds < kSecondsPerHour)
        return localized("%lld min", {static_cast<long long>(std::max<qint64>(1, whole(seconds / kSecondsPerMinute)))});
    if (seconds < kSecondsPerDay) return localized("%lld h", {static_cast<long long>(whole(seconds / kSecondsPerHour))});
    const qint64 days = whole(seconds / kSecondsPerDay);
    if (seconds < kSecondsPerWeek) return localized("%lld d", {static_cast<long long>(days)});
    const qint64 weeks = whole(seconds / kSecondsPerWeek);
    if (days % kDaysPerWeek == 0) return localized("%lld w", {static_cast<long long>(weeks)});
    return localized("%lld w %lld d", {static_cast<long long>(weeks), static_cast<long long>(days % kDaysPerWeek)});
}

QString OpenAppsModel::energyText(double wattHours) {
    if (wattHours < kSmallestShownWh) return localized("< 0.1 Wh");
    // The number of decimals follows the value before rounding: 9.97 is formatted with one, 10.4
    // with none.
    return formatNumber(wattHours, wattHours < kWholeWhFrom ? 1 : 0) + " Wh";
}
