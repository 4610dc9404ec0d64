#pragma once

#include "platform/system_facts.h"

#include <QJsonObject>

// System facts from "system.json" in a fixture folder, re-read on every call:
//   { "sysctl": { "hw.model": "MacBookPro18,3", "hw.memsize": 17179869184, ... },
//     "bootTime": 1765000000 (or "bootSecondsAgo": 273600), "os": { "name": "macOS", "version": "14.5.0" },
//     "uptime": 3600 }
class SimSystemFacts final : public SystemFacts {
public:
    explicit SimSystemFacts(QString folder);

    std::optional<QString> sysctlString(const QString& name) override;
    std::optional<qint64> sysctlInt(const QString& name) override;
    std::optional<qint64> bootTimeSeconds() override;
    OperatingSystem operatingSystem() override;
    double systemUptimeSeconds() override;

private:
    QJsonObject load() const;
    QString folder_;
};
