#pragma once

#include "platform/date.h"

#include <QString>

#include <optional>

// One battery reading of an iPhone, iPad, iPod or Apple Watch, as the mobile-device bridge
// publishes it.
struct IOSDevice {
    QString id;
    QString name;
    std::optional<QString> model;
    std::optional<QString> iosVersion;
    std::optional<qint64> batteryPercent;
    std::optional<bool> isCharging;
    bool needsTrust = false;
    bool viaWiFi = false;
    std::optional<Date> readAt;
    std::optional<qint64> healthPercent;
    std::optional<qint64> currentChargemAh;
    std::optional<qint64> fullChargemAh;
    std::optional<qint64> designCapacitymAh;
    std::optional<qint64> cycleCount;
    std::optional<double> temperatureC;
    std::optional<double> powerW;
    std::optional<QString> pairedPhoneName;

    bool operator==(const IOSDevice&) const = default;
};
