/*
 * Looks up facts about the machine in a fixture, with each getter taking its own members from a
 * freshly loaded object.
 */
#include "platform/sim/sim_system_facts.h"

#include "platform/sim/sim_fixture.h"

#include <QJsonValue>

#include <ctime>

SimSystemFacts::SimSystemFacts(QString folder) : folder_(std::move(folder)) {}

QJsonObject SimSystemFacts::load() const {
    // An unreadable file becomes an empty object, so the getters handle it like missing members:
    // no value, or 0 for the uptime.
    return SimFixture::readObject(folder_, "system.json").value_or(QJsonObject{});
}

std::optional<QString> SimSystemFacts::sysctlString(const QString& name) {
    const QJsonValue value = load().value("sysctl").toObject().value(name);
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

std::optional<qint64> SimSystemFacts::sysctlInt(const QString& name) {
    return SimFixture::integer(load().value("sysctl").toObject().value(name));
}

std::optional<qint64> SimSystemFacts::bootTimeSeconds() {
    // Loaded once so that both lookups see the same content. "bootSecondsAgo" wins over
    // "bootTime"; 273600 puts the boot 3 days and 4 hours ago.
    const QJsonObject facts = load();
    // "bootSecondsAgo" keeps a fixture's uptime steady whatever day it runs.
    if (auto ago = SimFixture::integer(facts.value("bootSecondsAgo"))) {
        return static_cast<qint64>(std::time(nullptr)) - *ago;
    }
    return SimFixture::integer(facts.value("bootTime"));
}

SystemFacts::OperatingSystem SimSystemFacts::operatingSystem() {
    const QJsonObject os = load().value("os").toObject();
    // The last field is true only when the fixture itself names the system, not for the default
    // name.
    return {os.value("name").toString("macOS"), os.value("version").toString(), os.value("name").isString()};
}

double SimSystemFacts::systemUptimeSeconds() {
    return load().value("uptime").toDouble(0);
}
