#pragma once

#include "platform/application_quitter.h"
#include "platform/running_apps.h"

#include <QList>
#include <QSet>

// The program's own pid in the fakes' world.
inline constexpr qint64 kFakeOwnPid = 77;

// A workspace whose list the test sets; it counts its samples.
class FakeApps final : public RunningApps {
public:
    QList<RunningApp> list;
    std::optional<RunningApp> own;
    int samples = 0;

    QList<RunningApp> sample(std::optional<double>) override {
        ++samples;
        return list;
    }
    std::optional<RunningApp> process(qint32 pid) override { return pid == kFakeOwnPid ? own : std::nullopt; }
};

// Applications that end when asked (or decline), by pid.
class FakeQuitter final : public ApplicationQuitter {
public:
    QSet<qint32> running;
    QSet<qint32> endWhenAsked;
    QSet<qint32> cannotBeAsked;
    QList<qint32> requests;
    int looks = 0;

    bool isRunning(qint32 pid, const std::optional<Date>&) override {
        ++looks;
        return running.contains(pid);
    }
    bool requestQuit(qint32 pid, const std::optional<Date>&, const QString&) override {
        if (!running.contains(pid) || cannotBeAsked.contains(pid)) return false;
        requests.append(pid);
        if (endWhenAsked.contains(pid)) running.remove(pid);
        return true;
    }
};
