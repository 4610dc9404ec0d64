/*
 * Answers questions about running applications and processes from a fixture folder instead of the
 * operating system. The one state that outlasts a call is the set of ended pids inside
 * SimRunningApps. SimApplicationQuitter holds a reference to that object and adds to the set when
 * an entry agrees to quit, after which both classes treat that entry as gone; the object must
 * therefore outlive the quitter. The power list takes another path, through the canned commands.
 */
#include "platform/sim/sim_running_apps.h"

#include "platform/sim/sim_fixture.h"
#include "platform/sim/sim_system_commands.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

const char* const kFile = "apps.json";

// The range is checked before the cast: 4294967297 gives nothing, where a plain 32-bit cast would
// turn it into pid 1. Zero is accepted.
std::optional<qint32> pidOf(const QJsonValue& value) {
    auto pid = SimFixture::integer(value);
    if (!pid || *pid < 0 || *pid > std::numeric_limits<qint32>::max()) return std::nullopt;
    return static_cast<qint32>(*pid);
}

// The caller passes `now` in, so that one listing measures all its launch times from the same
// instant.
RunningApp record(qint32 pid, const QJsonObject& entry, const Date& now) {
    RunningApp app;
    app.pid = pid;
    app.name = entry.value("name").toString();
    // "launchedSecondsAgo" wins when both members are given. A value of 3600 means one hour before
    // `now`, so the resulting date differs from call to call.
    if (auto ago = SimFixture::integer(entry.value("launchedSecondsAgo"))) {
        app.launched = now.addingSeconds(-static_cast<double>(*ago));
    } else if (auto launched = SimFixture::integer(entry.value("launched"))) {
        app.launched = Date::fromUnixSeconds(static_cast<double>(*launched));
    }
    const QJsonValue wh = entry.value("wh");
    if (wh.isDouble() && std::isfinite(wh.toDouble())) app.energyWh = wh.toDouble();
    app.iconName = entry.value("icon").toString();
    app.isFileManager = entry.value("fileManager").toBool();
    return app;
}

// The application entry of `pid` that has not ended.
std::optional<QJsonObject> entryOf(const QString& folder, qint32 pid, const SimRunningApps& apps) {
    const auto fixture = SimFixture::readObject(folder, kFile);
    if (!fixture || apps.hasEnded(pid)) return std::nullopt;
    for (const QJsonValue& value : fixture->value("apps").toArray()) {
        // A malformed pid converts to an empty optional, which never equals the pid sought, so
        // such an entry is passed over. With duplicate pids the first entry wins here, while
        // sample() lists them all.
        if (pidOf(value.toObject().value("pid")) == pid) return value.toObject();
    }
    return std::nullopt;
}

}  // namespace

SimRunningApps::SimRunningApps(QString folder) : folder_(std::move(folder)) {}

QList<RunningApp> SimRunningApps::sample(std::optional<double> batteryDischargeW) {
    Q_UNUSED(batteryDischargeW);  // the fixture states each application's energy itself
    QList<RunningApp> apps;
    const auto fixture = SimFixture::readObject(folder_, kFile);
    if (!fixture) return apps;
    const Date now = Date::now();
    for (const QJsonValue& value : fixture->value("apps").toArray()) {
        const QJsonObject entry = value.toObject();
        const auto pid = pidOf(entry.value("pid"));
        if (!pid || hasEnded(*pid)) continue;
        apps.append(record(*pid, entry, now));
    }
    return apps;
}

std::optional<RunningApp> SimRunningApps::process(qint32 pid) {
    // The program's own pid is settled before the list is searched. An "apps" entry with the same
    // pid is not consulted, even when "self" is missing.
    if (pid == static_cast<qint32>(QCoreApplication::applicationPid())) {
        const auto fixture = SimFixture::readObject(folder_, kFile);
        if (!fixture || !fixture->value("self").isObject()) return std::nullopt;
        return record(pid, fixture->value("self").toObject(), Date::now());
    }
    const auto entry = entryOf(folder_, pid, *this);
    if (!entry) return std::nullopt;
    return record(pid, *entry, Date::now());
}

SimApplicationQuitter::SimApplicationQuitter(QString folder, SimRunningApps& apps)
    : folder_(std::move(folder)), apps_(apps) {}

bool SimApplicationQuitter::isRunning(qint32 pid, const std::optional<Date>& launched) {
    Q_UNUSED(launched);  // the fixture's launch times move with the clock
    return entryOf(folder_, pid, apps_).has_value();
}

// True means that a live entry received the request, not that the application ended: without
// "endsOnQuit" the result is still true and isRunning() stays true. The printed name is the
// caller's, not the fixture's.
bool SimApplicationQuitter::requestQuit(qint32 pid, const std::optional<Date>& launched, const QString& name) {
    Q_UNUSED(launched);
    const auto entry = entryOf(folder_, pid, apps_);
    if (!entry) return false;
    std::fprintf(stderr, "[qa] quit request %s\n", name.toUtf8().constData());
    if (entry->value("endsOnQuit").toBool()) apps_.markEnded(pid);
    return true;
}

SimTopProcess::SimTopProcess(QString folder) : folder_(std::move(folder)) {}

std::optional<QString> SimTopProcess::busiestProcess() {
    const auto fixture = SimFixture::readObject(folder_, kFile);
    if (!fixture || !fixture->value("topProcess").isString()) return std::nullopt;
    return fixture->value("topProcess").toString();
}

// Joined to kTop by single spaces, these form the key looked up in the canned commands:
// "/usr/bin/top -l 2 -s 1 -n 30 -o power -stats pid,power". Changing a value or the order here
// needs the same change in the fixtures.
const QStringList& SimProcessPower::topArguments() {
    // Two samples a second apart, the 30 processes with the most power, process id and power.
    static const QStringList arguments = {"-l", "2", "-s", "1", "-n", "30", "-o", "power", "-stats", "pid,power"};
    return arguments;
}

SimProcessPower::SimProcessPower(QString folder) : folder_(std::move(folder)) {}

std::optional<QByteArray> SimProcessPower::processList(double timeLimitSeconds) {
    return SimSystemCommands(folder_).run(kTop, topArguments(), timeLimitSeconds);
}

SimProcessOwners::SimProcessOwners(QString folder) : folder_(std::move(folder)) {}

std::optional<QString> SimProcessOwners::executablePath(qint32 pid) {
    const auto fixture = SimFixture::readObject(folder_, kFile);
    if (!fixture) return std::nullopt;
    // JSON member names are text, so pid 611 is looked up as "611". Ended pids are not considered,
    // so a path is still found after its application has quit.
    const QJsonValue path = fixture->value("executables").toObject().value(QString::number(pid));
    if (!path.isString()) return std::nullopt;
    return path.toString();
}

std::optional<QString> SimProcessOwners::owningApplication(qint32 pid) {
    Q_UNUSED(pid);
    return std::nullopt;
}
