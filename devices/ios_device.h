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
    std::optional<QString> pairedPhoneName;  // a watch: the phone it was read through

    bool operator==(const IOSDevice&) const = default;

    // A watch's model identifier begins with "Watch" (case-sensitive); a device without a model is
    // not a watch.
    bool isWatch() const;
    // What the device is: a watch by its model; else an iPad or an iPod when its name followed by its
    // model, lower-cased, mentions "ipad" or "ipod" (in that order); else an iPhone.
    enum class Family { watch, iPad, iPod, iPhone };
    Family family() const;
    // Whether the battery diagnostics were read: a health figure or a cycle count.
    bool hasDiagnostics() const;
    // `fresh`, with the seven diagnostic fields of `previous` when `fresh` has none and `previous`,
    // a reading of the same id, has them: a re-read that got the charge but not the diagnostics keeps
    // health, capacities, cycles, temperature and power on screen. The charge, its charging state and
    // its read time are always the fresh ones.
    static IOSDevice carryingDiagnostics(const IOSDevice& fresh, const std::optional<IOSDevice>& previous);
};
