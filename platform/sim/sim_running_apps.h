#pragma once

#include "platform/application_quitter.h"
#include "platform/process_owners.h"
#include "platform/process_power.h"
#include "platform/running_apps.h"
#include "platform/top_process.h"

#include <QSet>
#include <QString>

// The simulated Mac's applications and processes, from the fixture's "apps.json":
//   { "apps": [ { "pid": 412, "name": "Safari", "launchedSecondsAgo": 3600, "wh": 1.25,
//                 "icon": "safari", "fileManager": false, "endsOnQuit": true }, … ],
//     "self": { "name": "Brightwell", "launchedSecondsAgo": 600, "wh": 0.02 },
//     "executables": { "611": "/Applications/Xcode.app/Contents/MacOS/Xcode", … },
//     "topProcess": "/Applications/Safari.app/Contents/MacOS/Safari" }
// "launched" (seconds since 1970) may stand for "launchedSecondsAgo"; without either the launch
// time is unknown. Without "wh" the application's energy cannot be measured. An entry without a
// whole "pid" is skipped. "self" is the program's own process (whatever its pid). The file is read
// afresh on every call.
class SimRunningApps final : public RunningApps {
public:
    explicit SimRunningApps(QString folder);
    QList<RunningApp> sample(std::optional<double> batteryDischargeW) override;
    std::optional<RunningApp> process(qint32 pid) override;

    // An application asked to quit whose entry says "endsOnQuit" has ended: it is listed no more.
    void markEnded(qint32 pid) { ended_.insert(pid); }
    bool hasEnded(qint32 pid) const { return ended_.contains(pid); }

private:
    QString folder_;
    QSet<qint32> ended_;
};

// Quits by the fixture: writes "[qa] quit request <name>" to standard error and ends the
// application when its entry says "endsOnQuit"; otherwise it declines and keeps running.
class SimApplicationQuitter final : public ApplicationQuitter {
public:
    SimApplicationQuitter(QString folder, SimRunningApps& apps);
    bool isRunning(qint32 pid, const std::optional<Date>& launched) override;
    bool requestQuit(qint32 pid, const std::optional<Date>& launched, const QString& name) override;

private:
    QString folder_;
    SimRunningApps& apps_;
};

class SimTopProcess final : public TopProcess {
public:
    explicit SimTopProcess(QString folder);
    std::optional<QString> busiestProcess() override;

private:
    QString folder_;
};

// The process list of the system's "top" command (its power column), answered from the
// fixture's canned commands ("commands.json").
class SimProcessPower final : public ProcessPower {
public:
    static inline const QString kTop = QStringLiteral("/usr/bin/top");
    static const QStringList& topArguments();

    explicit SimProcessPower(QString folder);
    std::optional<QByteArray> processList(double timeLimitSeconds) override;

private:
    QString folder_;
};

// Executables from "executables" in "apps.json"; on a Mac the path names the application, so
// no process has an owner besides.
class SimProcessOwners final : public ProcessOwners {
public:
    explicit SimProcessOwners(QString folder);
    std::optional<QString> executablePath(qint32 pid) override;
    std::optional<QString> owningApplication(qint32 pid) override;

private:
    QString folder_;
};
