#include "platform/linux/linux_running_apps.h"

#include "platform/linux/proc_stat.h"
#include "platform/sysfs_text.h"

#include <QDir>
#include <QLocale>
#include <QMap>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <tuple>

#include <unistd.h>

namespace {

constexpr double kMicrojoulesPerJoule = 1e6;
constexpr double kJoulesPerWattHour = 3600.0;

QString memberKey(qint32 pid, quint64 startTicks) {
    return QString("%1/%2").arg(pid).arg(startTicks);
}

QString pidFile(const QString& procRoot, qint32 pid, const char* name) {
    return QString("%1/%2/%3").arg(procRoot).arg(pid).arg(QLatin1String(name));
}

std::optional<quint32> realUid(const QString& procRoot, qint32 pid) {
    auto status = ProcFiles::readSmallFile(pidFile(procRoot, pid, "status"));
    if (!status) return std::nullopt;
    for (const QByteArray& line : status->split('\n')) {
        if (!line.startsWith("Uid:")) continue;
        bool ok = false;
        const quint32 uid = line.mid(4).simplified().split(' ').value(0).toUInt(&ok);
        if (ok) return uid;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<quint64> counterFile(const QString& path) {
    auto value = SysfsText::readInteger(path);
    if (!value || *value < 0) return std::nullopt;
    return static_cast<quint64>(*value);
}

}  // namespace

LinuxRunningApps::LinuxRunningApps(QString procRoot, QString sysfsRoot, QStringList applicationFolders, quint32 uid,
                                   QStringList mimeappsLists, qint32 ownPid)
    : procRoot_(std::move(procRoot)),
      sysfsRoot_(std::move(sysfsRoot)),
      applicationFolders_(std::move(applicationFolders)),
      uid_(uid),
      mimeappsLists_(std::move(mimeappsLists)),
      ownPid_(ownPid) {}

LinuxRunningApps::LinuxRunningApps(QString procRoot, QString sysfsRoot)
    : LinuxRunningApps(std::move(procRoot), std::move(sysfsRoot),
                       QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation),
                       static_cast<quint32>(getuid()), DesktopApplications::standardMimeappsLists(),
                       static_cast<qint32>(getpid())) {}

QList<LinuxRunningApps::Group> LinuxRunningApps::findGroups() const {
    QMap<QString, Group> groups;
    QMap<QString, Group> displayGroups;  // the last rule's, used only when the others find nothing
    for (qint32 pid : ProcFiles::pids(procRoot_)) {
        auto stat = ProcFiles::readStat(procRoot_, pid);
        if (!stat || stat->isKernelThread() || realUid(procRoot_, pid) != uid_) continue;
        const Member member{pid, stat->startTicks, stat->cpuTicks(), stat->comm};
        if (auto membership = DesktopApplications::membership(procRoot_, pid)) {
            Group& group = groups[membership->key];
            group.membership = *membership;
            group.members.append(member);
            continue;
        }
        const QHash<QByteArray, QByteArray> variables = DesktopApplications::environment(procRoot_, pid);
        const bool graphical = variables.contains("DISPLAY") || variables.contains("WAYLAND_DISPLAY");
        if (graphical && stat->ttyNr == 0) {
            const QString key = "name:" + stat->comm;
            Group& group = displayGroups[key];
            group.membership.key = key;
            group.members.append(member);
        }
    }
    return groups.isEmpty() ? displayGroups.values() : groups.values();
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
        packages.insert(*name, {*energy, counterFile(root + "/" + zone + "/max_energy_range_uj")});
    }
    for (const QString& name : unreadable) {
        // A package that cannot be read would leave its share out: use no counter at all.
        if (!packages.contains(name)) return {};
    }
    return packages;
}

std::optional<double> LinuxRunningApps::intervalJoules(std::optional<double> batteryDischargeW,
                                                       std::optional<double> now,
                                                       const QHash<QString, PackageReading>& packages) const {
    if (!previousUptime_ || !now || *now <= *previousUptime_) return std::nullopt;
    const double seconds = *now - *previousUptime_;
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
            if (!range || *range < then) {
                complete = false;
                break;
            }
            microjoules += static_cast<double>(*range - then + current);
        }
        if (complete) return microjoules / kMicrojoulesPerJoule;
    }
    if (batteryDischargeW && std::isfinite(*batteryDischargeW) && *batteryDischargeW > 0)
        return *batteryDischargeW * seconds;
    return std::nullopt;
}

double LinuxRunningApps::ticksInInterval(const Member& member) const {
    auto before = previousTicks_.constFind(memberKey(member.pid, member.startTicks));
    if (before != previousTicks_.cend()) {
        return member.cpuTicks >= *before ? static_cast<double>(member.cpuTicks - *before) : 0.0;
    }
    // Started since the previous sample: all of its time falls in the interval. Already running
    // but unseen (it just joined an application): no baseline yet.
    const double startedAt = static_cast<double>(member.startTicks) / ProcFiles::ticksPerSecond();
    if (previousUptime_ && startedAt >= *previousUptime_) return static_cast<double>(member.cpuTicks);
    return 0.0;
}

std::optional<LinuxRunningApps::Member> LinuxRunningApps::ownMember() const {
    if (ownPid_ <= 0) return std::nullopt;
    auto stat = ProcFiles::readStat(procRoot_, ownPid_);
    if (!stat) return std::nullopt;
    return Member{ownPid_, stat->startTicks, stat->cpuTicks(), stat->comm};
}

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
    if (busyNow && previousBusyTicks_ && *busyNow >= *previousBusyTicks_)
        allTicks = std::max(allTicks, static_cast<double>(*busyNow - *previousBusyTicks_));

    // Each followed process's energy, once an interval's energy is known.
    QHash<QString, quint64> ticks;
    QHash<QString, double> processEnergy;
    const auto follow = [&](const Member& member) {
        const QString key = memberKey(member.pid, member.startTicks);
        if (ticks.contains(key)) return;
        ticks.insert(key, member.cpuTicks);
        std::optional<double> wattHours;
        if (auto before = processEnergyWh_.constFind(key); before != processEnergyWh_.cend()) wattHours = *before;
        if (joules && allTicks > 0) {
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
        DesktopApplications::folderHandler(mimeappsLists_, applicationFolders_);
    QList<RunningApp> apps;
    QHash<QString, double> energy;
    const QString locale = QLocale().name();
    for (qsizetype index = 0; index < groups.size(); ++index) {
        const Group& group = groups[index];
        const auto located = DesktopApplications::entryFor(group.membership, applicationFolders_);
        if (located && located->entry.isHidden()) continue;

        double wattHours = energyWh_.value(group.membership.key, 0.0);
        if (joules && allTicks > 0) wattHours += *joules * groupTicks[index] / allTicks / kJoulesPerWattHour;
        energy.insert(group.membership.key, wattHours);

        const auto oldest = std::min_element(
            group.members.cbegin(), group.members.cend(), [](const Member& a, const Member& b) {
                return std::tie(a.startTicks, a.pid) < std::tie(b.startTicks, b.pid);
            });
        const auto launcher =
            std::find_if(group.members.cbegin(), group.members.cend(),
                         [&](const Member& m) { return group.membership.launcherPid == m.pid; });
        const Member& main = launcher != group.members.cend() ? *launcher : *oldest;

        RunningApp app;
        app.pid = main.pid;
        app.name = located ? located->entry.name(locale).value_or(main.comm) : main.comm;
        if (bootTime) app.launched = ProcFiles::startDate(*bootTime, main.startTicks);
        app.energyWh = wattHours;
        if (located) {
            app.iconName = located->entry.icon();
            app.isFileManager = folderHandler == located->fileId;
        }
        apps.append(app);
    }
    std::sort(apps.begin(), apps.end(),
              [](const RunningApp& a, const RunningApp& b) { return a.pid < b.pid; });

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
    auto energy = processEnergyWh_.constFind(memberKey(pid, stat->startTicks));
    if (energy != processEnergyWh_.cend()) app.energyWh = *energy;
    return app;
}
