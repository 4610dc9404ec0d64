/*
 * Charges running applications, and followed processes, with the energy used between two samples.
 * `sample` reads the clock, the busy time and the energy counters, turns them into joules for the
 * interval, then splits those joules by processor ticks. The fields named previous hold the last
 * sample's readings and are replaced only at the end of `sample`, so the helpers it calls still
 * compare against the old ones. `process` measures no interval itself: it looks up the total that
 * the last `sample` stored.
 */
#include "platform/linux/linux_running_apps.h"

#include "platform/linux/proc_stat.h"
#include "platform/sysfs_text.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace {

constexpr double kMicrojoulesPerJoule = 1e6;
constexpr double kJoulesPerWattHour = 3600.0;

// The start time is part of the key because the system reuses process ids. Pid 500 started at tick
// 1000 is "500/1000"; a later process given pid 500 has another start tick, so it inherits neither
// baseline nor energy.
QString memberKey(qint32 pid, quint64 startTicks) {
    return QString("%1/%2").arg(pid).arg(startTicks);
}

// A negative number is refused before the cast, which would otherwise turn -1 into a huge unsigned
// count.
std::optional<quint64> counterFile(const QString& path) {
    auto value = SysfsText::readInteger(path);
    if (!value || *value < 0) return std::nullopt;
    return static_cast<quint64>(*value);
}

}  // namespace

// `applications_` is declared before the other members and so is initialised first. `procRoot_`
// and `ownPid_` rely on that: they read the context back from it, because the parameter has
// already been moved from.
LinuxRunningApps::LinuxRunningApps(SessionApplications::Context context, WindowList& windows, QString sysfsRoot,
                                   QStringList mimeappsLists)
    : applications_(std::move(context), windows),
      procRoot_(applications_.context().procRoot),
      sysfsRoot_(std::move(sysfsRoot)),
      mimeappsLists_(std::move(mimeappsLists)),
      ownPid_(applications_.context().ownPid) {}

LinuxRunningApps::LinuxRunningApps(QString procRoot, QString sysfsRoot, WindowList& windows)
    : LinuxRunningApps({std::move(procRoot), static_cast<quint32>(getuid()), static_cast<qint32>(getpid()),
                        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation),
                        SessionDisplay::current()},
                       windows, std::move(sysfsRoot), DesktopApplications::standardMimeappsLists()) {}

QList<LinuxRunningApps::Group> LinuxRunningApps::findGroups() {
    QList<Group> groups;
    for (SessionApplications::Application& application : applications_.find()) {
        Group group;
        for (const ProcStat& stat : application.members)
            group.members.append({stat.pid, stat.startTicks, stat.cpuTicks(), stat.comm});
        // Moved only after the loop above has read the application's members.
        group.application = std::move(application);
        groups.append(std::move(group));
    }
    return groups;
}

QHash<QString, LinuxRunningApps::PackageReading> LinuxRunningApps::readPackages() const {
    const QString root = sysfsRoot_ + "/class/powercap";
    QHash<QString, PackageReading> packages;
    QStringList unreadable;
    for (const QString& zone : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Top-level zones only ("intel-rapl:0"); their sub-zones ("intel-rapl:0:0") are inside them.
        if (zone.count(':') != 1) continue;
        auto name = SysfsText::readLine(root + "/" + zone + "/name");
        if (!name || !name->startsWith("package-") || packages.contains(*name)) continue;
        // The same package may be offered twice (MSR and MMIO interfaces): one reading per name.
        auto energy = counterFile(root + "/" + zone + "/energy_uj");
        if (!energy) {
            unreadable.append(*name);
            continue;
        }
        // The range may be missing here; it is needed only when the counter has wrapped.
        packages.insert(*name, {*energy, counterFile(root + "/" + zone + "/max_energy_range_uj")});
    }
    // Checked after the whole scan, since a zone that failed may share its name with another zone
    // that could be read.
    for (const QString& name : unreadable) {
        // A package that cannot be read would leave its share out: use no counter at all.
        if (!packages.contains(name)) return {};
    }
    return packages;
}

// Prefers the package counters and falls back to battery power when they cannot cover the whole
// interval. No result means the energy is unknown, which callers treat differently from zero
// joules.
std::optional<double> LinuxRunningApps::intervalJoules(std::optional<double> batteryDischargeW,
                                                       std::optional<double> now,
                                                       const QHash<QString, PackageReading>& packages) const {
    // Without an earlier uptime, or when the clock has not moved forward, there is no interval to
    // measure.
    if (!previousUptime_ || !now || *now <= *previousUptime_) return std::nullopt;
    const double seconds = *now - *previousUptime_;
    // Equal sizes, together with finding each current name among the previous ones below, mean
    // that both samples cover the same packages.
    if (!packages.isEmpty() && packages.size() == previousPackages_.size()) {
        double microjoules = 0;
        bool complete = true;
        for (auto it = packages.cbegin(); it != packages.cend(); ++it) {
            auto before = previousPackages_.constFind(it.key());
            if (before == previousPackages_.cend()) {
                complete = false;
                break;
            }
            const quint64 then = before->energyMicrojoules;
            const quint64 current = it->energyMicrojoules;
            if (current >= then) {
                microjoules += static_cast<double>(current - then);
                continue;
            }
            // The counter wrapped past its range back to 0.
            const auto range = it->maxRangeMicrojoules;
            // A range below the old reading would make the unsigned subtraction underflow.
            if (!range || *range < then) {
                complete = false;
                break;
            }
            // With a range of 1000, an old reading of 900 and a new one of 50, this adds 1000 -
            // 900 + 50 = 150.
            microjoules += static_cast<double>(*range - then + current);
        }
        if (complete) return microjoules / kMicrojoulesPerJoule;
    }
    // Power times time: 12 W over 5 s gives 60 J. An infinite, NaN, zero or negative power gives
    // no energy at all.
    if (batteryDischargeW && std::isfinite(*batteryDischargeW) && *batteryDischargeW > 0)
        return *batteryDischargeW * seconds;
    return std::nullopt;
}

// Must run before `sample` replaces `previousTicks_` and `previousUptime_`, or it would compare
// the new reading with itself.
double LinuxRunningApps::ticksInInterval(const Member& member) const {
    auto before = previousTicks_.constFind(memberKey(member.pid, member.startTicks));
    if (before != previousTicks_.cend()) {
        // A count below its baseline gives 0 rather than wrapping around as unsigned.
        return member.cpuTicks >= *before ? static_cast<double>(member.cpuTicks - *before) : 0.0;
    }
    // Started since the previous sample: all of its time falls in the interval. Already running
    // but unseen (it just joined an application): no baseline yet.
    const double startedAt = static_cast<double>(member.startTicks) / ProcFiles::ticksPerSecond();
    // At 100 ticks per second, start tick 50000 is 500 s after boot. If the previous sample was at
    // 480 s, all the process's ticks count; if it was at 510 s, none do. In the first sample there
    // is no previous uptime, so the result is 0.
    if (previousUptime_ && startedAt >= *previousUptime_) return static_cast<double>(member.cpuTicks);
    return 0.0;
}

std::optional<LinuxRunningApps::Member> LinuxRunningApps::ownMember() const {
    if (ownPid_ <= 0) return std::nullopt;
    auto stat = ProcFiles::readStat(procRoot_, ownPid_);
    if (!stat) return std::nullopt;
    return Member{ownPid_, stat->startTicks, stat->cpuTicks(), stat->comm};
}

// The interval's joules and total ticks are settled first, because both the per-process and the
// per-application shares divide by them.
QList<RunningApp> LinuxRunningApps::sample(std::optional<double> batteryDischargeW) {
    const std::optional<double> now = ProcFiles::uptimeSeconds(procRoot_);
    const std::optional<quint64> busyNow = ProcFiles::busyTicks(procRoot_);
    const std::optional<qint64> bootTime = ProcFiles::bootTime(procRoot_);
    const QHash<QString, PackageReading> packages = readPackages();
    const std::optional<double> joules = intervalJoules(batteryDischargeW, now, packages);

    QList<Group> groups = findGroups();
    QList<double> groupTicks;
    double appTicks = 0;
    for (const Group& group : groups) {
        double ticks = 0;
        for (const Member& member : group.members) ticks += ticksInInterval(member);
        groupTicks.append(ticks);
        appTicks += ticks;
    }
    // The applications' share of all work done, so the energy of other processes is not theirs.
    double allTicks = appTicks;
    // The larger count wins because the two are read at different moments and may disagree; the
    // applications' shares then never add up to more than the total. With 30 application ticks and
    // 120 busy ticks they get a quarter of the energy; with only 25 busy ticks, 30 is used.
    if (busyNow && previousBusyTicks_ && *busyNow >= *previousBusyTicks_)
        allTicks = std::max(allTicks, static_cast<double>(*busyNow - *previousBusyTicks_));

    // Each followed process's energy, once an interval's energy is known.
    QHash<QString, quint64> ticks;
    // Both maps are built afresh, so processes that are no longer followed drop out.
    QHash<QString, double> processEnergy;
    const auto follow = [&](const Member& member) {
        const QString key = memberKey(member.pid, member.startTicks);
        // The program's own process may already have been followed as a member of an application.
        if (ticks.contains(key)) return;
        ticks.insert(key, member.cpuTicks);
        // Stays empty until some interval has a known energy. After that the old total is carried
        // through intervals without one.
        std::optional<double> wattHours;
        if (auto before = processEnergyWh_.constFind(key); before != processEnergyWh_.cend()) wattHours = *before;
        if (joules && allTicks > 0) {
            // The cap matters for the program's own process: outside the applications its ticks
            // are not in `appTicks`, so without a usable busy count they could exceed `allTicks`.
            const double share = std::min(1.0, ticksInInterval(member) / allTicks);
            wattHours = wattHours.value_or(0.0) + *joules * share / kJoulesPerWattHour;
        }
        if (wattHours) processEnergy.insert(key, *wattHours);
    };
    for (const Group& group : groups) {
        for (const Member& member : group.members) follow(member);
    }
    if (auto own = ownMember()) follow(*own);

    const std::optional<QString> folderHandler =
        DesktopApplications::folderHandler(mimeappsLists_, applications_.context().applicationFolders);
    QList<RunningApp> apps;
    QHash<QString, double> energy;
    for (qsizetype index = 0; index < groups.size(); ++index) {
        const Group& group = groups[index];
        const SessionApplications::Application& application = group.application;
        double wattHours = energyWh_.value(application.key, 0.0);
        // `groupTicks` runs parallel to `groups`. For example, 3600 J with 30 of 120 ticks adds
        // 900 J, which is 0.25 Wh.
        if (joules && allTicks > 0) wattHours += *joules * groupTicks[index] / allTicks / kJoulesPerWattHour;
        // Only applications found now are kept, so one that is absent from a sample starts again
        // at 0 Wh.
        energy.insert(application.key, wattHours);

        const auto main = std::find_if(group.members.cbegin(), group.members.cend(),
                                       [&](const Member& m) { return m.pid == application.mainPid; });
        RunningApp app;
        app.pid = application.mainPid;
        app.name = application.name;
        // The launch date is left unset when the boot time is unknown or the main process is not
        // among the members.
        if (bootTime && main != group.members.cend()) app.launched = ProcFiles::startDate(*bootTime, main->startTicks);
        app.energyWh = wattHours;
        app.iconName = application.iconName;
        // Without a file id an application is never the file manager, even if the lookup gave an
        // empty id.
        app.isFileManager = !application.fileId.isEmpty() && folderHandler == application.fileId;
        apps.append(app);
    }

    // Missing readings are stored too: after an unreadable uptime, the next sample has no interval
    // either.
    previousUptime_ = now;
    previousPackages_ = packages;
    previousBusyTicks_ = busyNow;
    previousTicks_ = ticks;
    energyWh_ = energy;
    processEnergyWh_ = processEnergy;
    return apps;
}

std::optional<RunningApp> LinuxRunningApps::process(qint32 pid) {
    auto stat = ProcFiles::readStat(procRoot_, pid);
    if (!stat) return std::nullopt;
    RunningApp app;
    app.pid = pid;
    app.name = stat->comm;
    if (auto bootTime = ProcFiles::bootTime(procRoot_)) app.launched = ProcFiles::startDate(*bootTime, stat->startTicks);
    // Uses the start ticks just read, so a process that took over an old pid does not get its
    // predecessor's energy.
    auto energy = processEnergyWh_.constFind(memberKey(pid, stat->startTicks));
    if (energy != processEnergyWh_.cend()) app.energyWh = *energy;
    return app;
}
