/*
 * Gives an alert its case name and its card symbol, both by a plain switch over the kind. The
 * switches have no default branch, so a compiler can warn when a new kind is left without a case.
 */
#include "settings/smart_alert.h"

namespace AlertKinds {

QString caseName(AlertKind kind) {
    switch (kind) {
        case AlertKind::chargeProtect:
            return "chargeProtect";
        case AlertKind::lowPredictive:
            return "lowPredictive";
        case AlertKind::critical:
            return "critical";
        case AlertKind::heat:
            return "heat";
        case AlertKind::fullyCharged:
            return "fullyCharged";
        case AlertKind::deviceLow:
            return "deviceLow";
        case AlertKind::sleepDrain:
            return "sleepDrain";
        case AlertKind::wideAwake:
            return "wideAwake";
        case AlertKind::health:
            return "health";
    }
    // Reached only by a value outside the enum, which gets an empty name, whereas symbol() falls
    // back to the leaf.
    return {};
}

}  // namespace AlertKinds

QString SmartAlert::symbol() const {
    // Only the presence of the override counts: a symbol name that is set wins over the kind
    // whatever it contains.
    if (symbolOverride) return *symbolOverride;
    switch (kind) {
        case AlertKind::lowPredictive:
            return "clock.fill";
        case AlertKind::critical:
            return "exclamationmark.triangle.fill";
        case AlertKind::heat:
            return "thermometer.high";
        case AlertKind::fullyCharged:
            return "checkmark.seal.fill";
        case AlertKind::deviceLow:
            return "airpods.pro";
        case AlertKind::sleepDrain:
            return "moon.zzz.fill";
        case AlertKind::wideAwake:
            return "laptopcomputer";
        case AlertKind::health:
            return "heart.fill";
        case AlertKind::chargeProtect:
            return "leaf.fill";
    }
    return "leaf.fill";
}
