#pragma once

#include "platform/running_apps.h"
#include "platform/top_process.h"

#include <QString>

// The simulated Mac's applications and busiest process, from the fixture's "apps.json":
//   { "apps": [ { "pid": 412, "name": "Safari", "launchedSecondsAgo": 3600, "wh": 1.25 }, … ],
//     "topProcess": "/Applications/Safari.app/Contents/MacOS/Safari" }
// "launched" (seconds since 1970) may stand for "launchedSecondsAgo"; without either the launch
// time is unknown. Without "wh" the application's energy cannot be measured. An entry without a
// whole "pid" is skipped. The file is read afresh on every call.
class SimRunningApps final : public RunningApps {
public:
    explicit SimRunningApps(QString folder);
    QList<RunningApp> sample(std::optional<double> batteryDischargeW) override;

private:
    QString folder_;
};

class SimTopProcess final : public TopProcess {
public:
    explicit SimTopProcess(QString folder);
    std::optional<QString> busiestProcess() override;

private:
    QString folder_;
};
