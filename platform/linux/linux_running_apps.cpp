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

QHash<QByteArray, QByteArray> environment(const QString& procRoot, qint32 pid) {
    QHash<QByteArray, QByteArray> variables;
    auto bytes = ProcFiles::readSmallFile(pidFile(procRoot, pid, "environ"));
    if (!bytes) return variables;
    for (const QByteArray& entry : bytes->split('\0')) {
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0) variables.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return variables;
}

bool isApplicationUnit(const QString& name) {
    return name.startsWith("app-") && (name.endsWith(".scope") || name.endsWith(".service"));
}

// The innermost application unit among the process's cgroups (v2 or the v1 systemd hierarchy).
std::optional<QString> applicationUnit(const QString& procRoot, qint32 pid) {
    auto bytes = ProcFiles::readSmallFile(pidFile(procRoot, pid, "cgroup"));
    if (!bytes) return std::nullopt;
    for (const QByteArray& line : bytes->split('\n')) {
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0) continue;
        const QStringList components = QString::fromUtf8(line.mid(second + 1)).split('/', Qt::SkipEmptyParts);
        for (auto it = components.crbegin(); it != components.crend(); ++it) {
            if (isApplicationUnit(*it)) return *it;
        }
    }
    return std::nullopt;
}

// systemd writes characters that are special in unit names as "\xNN".
QString unescapeUnitName(const QString& text) {
    QByteArray bytes;
    const QByteArray source = text.toUtf8();
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source[i] == '\\' && i + 3 < source.size() && source[i + 1] == 'x') {
            bool ok = false;
            const int value = source.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        bytes.append(source[i]);
    }
    return QString::fromUtf8(bytes);
}

// The key=value pairs of the [Desktop Entry] group.
QHash<QString, QString> desktopEntry(const QByteArray& file) {
    QHash<QString, QString> entry;
    bool inEntry = false;
    for (const QByteArray& rawLine : file.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.startsWith('#')) continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0) continue;
        const QString key = line.left(equals).trimmed();
        if (!entry.contains(key)) entry.insert(key, line.mid(equals + 1).trimmed());
    }
    return entry;
}

std::optional<quint64> counterFile(const QString& path) {
    auto value = SysfsText::readInteger(path);
    if (!value || *value < 0) return std::nullopt;
    return static_cast<quint64>(*value);
}

}  // namespace

LinuxRunningApps::LinuxRunningApps(QString procRoot, QString sysfsRoot, QStringList applicationFolders,
                                   quint32 uid)
    : procRoot_(std::move(procRoot)),
      sysfsRoot_(std::move(sysfsRoot)),
      applicationFolders_(std::move(applicationFolders)),
      uid_(uid) {}

LinuxRunningApps::LinuxRunningApps(QString procRoot, QString sysfsRoot)
    : LinuxRunningApps(std::move(procRoot), std::move(sysfsRoot),
                       QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation),
                       static_cast<quint32>(getuid())) {}

std::optional<QString> LinuxRunningApps::applicationId(const QString& unitName) {
    if (!isApplicationUnit(unitName)) return std::nullopt;
    const bool isScope = unitName.endsWith(".scope");
    QString name = unitName.mid(4);
    name.chop(isScope ? 6 : 8);
    // Services carry an instance after '@'; scopes end in a random "-<number>".
    if (!isScope && name.contains('@')) name = name.left(name.indexOf('@'));
    QStringList parts = name.split('-', Qt::SkipEmptyParts);
    if (isScope && parts.size() > 1) parts.removeLast();
    if (parts.isEmpty()) return std::nullopt;
    const QString id = unescapeUnitName(parts.last());
    if (id.isEmpty()) return std::nullopt;
    return id;
}

std::optional<QString> LinuxRunningApps::desktopEntryName(const QByteArray& desktopFile,
                                                          const QString& locale) {
    const QHash<QString, QString> entry = desktopEntry(desktopFile);
    const QString language = locale.section('_', 0, 0);
    for (const QString& key :
         {QString("Name[%1]").arg(locale), QString("Name[%1]").arg(language), QString("Name")}) {
        const QString value = entry.value(key);
        if (!value.isEmpty()) return value;
    }
    return std::nullopt;
}

bool LinuxRunningApps::desktopEntryIsHidden(const QByteArray& desktopFile) {
    const QHash<QString, QString> entry = desktopEntry(desktopFile);
    return entry.value("NoDisplay") == "true" || entry.value("Hidden") == "true";
}

QList<LinuxRunningApps::Group> LinuxRunningApps::findGroups() const {
    QMap<QString, Group> groups;
    QMap<QString, Group> displayGroups;  // the last rule's, used only when the others find nothing
    for (qint32 pid : ProcFiles::pids(procRoot_)) {
        auto stat = ProcFiles::readStat(procRoot_, pid);
        if (!stat || stat->isKernelThread() || realUid(procRoot_, pid) != uid_) continue;
        const Member member{pid, stat->startTicks, stat->cpuTicks(), stat->comm};
        if (auto unit = applicationUnit(procRoot_, pid)) {
            Group& group = groups["unit:" + *unit];
            group.key = "unit:" + *unit;
            group.applicationId = applicationId(*unit).value_or(QString());
            group.members.append(member);
            continue;
        }
        const QHash<QByteArray, QByteArray> variables = environment(procRoot_, pid);
        const QString desktopFile = QString::fromUtf8(variables.value("GIO_LAUNCHED_DESKTOP_FILE"));
        if (!desktopFile.isEmpty()) {
            const QByteArray launchedPid = variables.value("GIO_LAUNCHED_DESKTOP_FILE_PID");
            const QString key = "desktop:" + desktopFile + ":" + QString::fromLatin1(launchedPid);
            Group& group = groups[key];
            group.key = key;
            group.desktopFile = desktopFile;
            bool ok = false;
            const qint32 mainPid = launchedPid.toInt(&ok);
            if (ok) group.mainPid = mainPid;
            group.members.append(member);
            continue;
        }
        const bool graphical = variables.contains("DISPLAY") || variables.contains("WAYLAND_DISPLAY");
        if (graphical && stat->ttyNr == 0) {
            const QString key = "name:" + stat->comm;
            Group& group = displayGroups[key];
            group.key = key;
            group.members.append(member);
        }
    }
    return groups.isEmpty() ? displayGroups.values() : groups.values();
}

std::optional<QByteArray> LinuxRunningApps::desktopFileFor(const Group& group) const {
    if (!group.desktopFile.isEmpty()) {
        if (!QDir::isAbsolutePath(group.desktopFile) || !group.desktopFile.endsWith(".desktop"))
            return std::nullopt;
        return ProcFiles::readSmallFile(group.desktopFile);
    }
    const QString& id = group.applicationId;
    if (id.isEmpty() || id.contains('/') || id.startsWith('.')) return std::nullopt;
    for (const QString& folder : applicationFolders_) {
        if (auto file = ProcFiles::readSmallFile(folder + "/" + id + ".desktop")) return file;
    }
    return std::nullopt;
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

    QList<RunningApp> apps;
    QHash<QString, double> energy;
    QHash<QString, quint64> ticks;
    const QString locale = QLocale().name();
    for (qsizetype index = 0; index < groups.size(); ++index) {
        const Group& group = groups[index];
        for (const Member& member : group.members)
            ticks.insert(memberKey(member.pid, member.startTicks), member.cpuTicks);
        auto desktopFile = desktopFileFor(group);
        if (desktopFile && desktopEntryIsHidden(*desktopFile)) continue;

        double wattHours = energyWh_.value(group.key, 0.0);
        if (joules && allTicks > 0) wattHours += *joules * groupTicks[index] / allTicks / kJoulesPerWattHour;
        energy.insert(group.key, wattHours);

        const auto oldest = std::min_element(
            group.members.cbegin(), group.members.cend(), [](const Member& a, const Member& b) {
                return std::tie(a.startTicks, a.pid) < std::tie(b.startTicks, b.pid);
            });
        const auto launcher = std::find_if(group.members.cbegin(), group.members.cend(),
                                           [&](const Member& m) { return group.mainPid == m.pid; });
        const Member& main = launcher != group.members.cend() ? *launcher : *oldest;

        RunningApp app;
        app.pid = main.pid;
        app.name = desktopFile ? desktopEntryName(*desktopFile, locale).value_or(main.comm) : main.comm;
        if (bootTime) {
            app.launched =
                Date::fromUnixSeconds(static_cast<double>(*bootTime) +
                                      static_cast<double>(main.startTicks) / ProcFiles::ticksPerSecond());
        }
        app.energyWh = wattHours;
        apps.append(app);
    }
    std::sort(apps.begin(), apps.end(),
              [](const RunningApp& a, const RunningApp& b) { return a.pid < b.pid; });

    previousUptime_ = now;
    previousPackages_ = packages;
    previousBusyTicks_ = busyNow;
    previousTicks_ = ticks;
    energyWh_ = energy;
    return apps;
}
