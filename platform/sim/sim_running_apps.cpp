#include "platform/sim/sim_running_apps.h"

#include "platform/sim/sim_fixture.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace {
const char* const kFile = "apps.json";
}

SimRunningApps::SimRunningApps(QString folder) : folder_(std::move(folder)) {}

QList<RunningApp> SimRunningApps::sample(std::optional<double> batteryDischargeW) {
    Q_UNUSED(batteryDischargeW);  // the fixture states each application's energy itself
    QList<RunningApp> apps;
    const auto fixture = SimFixture::readObject(folder_, kFile);
    if (!fixture) return apps;
    const Date now = Date::now();
    for (const QJsonValue& value : fixture->value("apps").toArray()) {
        const QJsonObject entry = value.toObject();
        auto pid = SimFixture::integer(entry.value("pid"));
        if (!pid || *pid < 0 || *pid > std::numeric_limits<qint32>::max()) continue;
        RunningApp app;
        app.pid = static_cast<qint32>(*pid);
        app.name = entry.value("name").toString();
        if (auto ago = SimFixture::integer(entry.value("launchedSecondsAgo"))) {
            app.launched = now.addingSeconds(-static_cast<double>(*ago));
        } else if (auto launched = SimFixture::integer(entry.value("launched"))) {
            app.launched = Date::fromUnixSeconds(static_cast<double>(*launched));
        }
        const QJsonValue wh = entry.value("wh");
        if (wh.isDouble() && std::isfinite(wh.toDouble())) app.energyWh = wh.toDouble();
        apps.append(app);
    }
    return apps;
}

SimTopProcess::SimTopProcess(QString folder) : folder_(std::move(folder)) {}

std::optional<QString> SimTopProcess::busiestProcess() {
    const auto fixture = SimFixture::readObject(folder_, kFile);
    if (!fixture || !fixture->value("topProcess").isString()) return std::nullopt;
    return fixture->value("topProcess").toString();
}
