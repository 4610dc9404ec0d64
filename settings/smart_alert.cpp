#include "settings/smart_alert.h"

namespace {

constexpr qint64 kDeviceCriticalPercent = 10;

const QColor kAmber(245, 166, 35);
const QColor kRed(255, 77, 94);
const QColor kOrange(255, 122, 61);
const QColor kBlue(75, 155, 255);
const QColor kViolet(138, 108, 240);
const QColor kGreen(43, 212, 110);

}  // namespace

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
    return {};
}

QColor tint(AlertKind kind) {
    switch (kind) {
        case AlertKind::lowPredictive:
        case AlertKind::health:
            return kAmber;
        case AlertKind::critical:
            return kRed;
        case AlertKind::heat:
            return kOrange;
        case AlertKind::deviceLow:
            return kBlue;
        case AlertKind::sleepDrain:
        case AlertKind::wideAwake:
            return kViolet;
        case AlertKind::chargeProtect:
        case AlertKind::fullyCharged:
            return kGreen;
    }
    return kGreen;
}

}  // namespace AlertKinds

QColor SmartAlert::tint() const {
    if (kind == AlertKind::deviceLow) return percent > kDeviceCriticalPercent ? kAmber : kRed;
    return AlertKinds::tint(kind);
}

QString SmartAlert::symbol() const {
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
