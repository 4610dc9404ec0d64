/*
 * Classifies a device from its model and name, and carries battery diagnostics from an earlier
 * reading into a newer one that lacks them.
 */
#include "devices/ios_device.h"

bool IOSDevice::isWatch() const {
    return model && model->startsWith(QLatin1String("Watch"));
}

IOSDevice::Family IOSDevice::family() const {
    if (isWatch()) return Family::watch;
    const QString text = (name + model.value_or(QString())).toLower();
    if (text.contains(QLatin1String("ipad"))) return Family::iPad;
    if (text.contains(QLatin1String("ipod"))) return Family::iPod;
    return Family::iPhone;
}

bool IOSDevice::hasDiagnostics() const {
    // Tests presence, not value: a health or cycle figure of 0 still counts as read.
    return healthPercent || cycleCount;
}

IOSDevice IOSDevice::carryingDiagnostics(const IOSDevice& fresh, const std::optional<IOSDevice>& previous) {
    if (!previous || previous->id != fresh.id || !previous->hasDiagnostics() || fresh.hasDiagnostics()) {
        return fresh;
    }
    // All seven are copied together, empty ones included, so the diagnostics of the result stem
    // from one record and are not mixed.
    IOSDevice kept = fresh;
    kept.healthPercent = previous->healthPercent;
    kept.currentChargemAh = previous->currentChargemAh;
    kept.fullChargemAh = previous->fullChargemAh;
    kept.designCapacitymAh = previous->designCapacitymAh;
    kept.cycleCount = previous->cycleCount;
    kept.temperatureC = previous->temperatureC;
    kept.powerW = previous->powerW;
    return kept;
}
