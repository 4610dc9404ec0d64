#include "devices/devices_view.h"

#include "battery/formatting.h"
#include "platform/localization.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSecondsPerMinute = 60;
constexpr double kMostMinutes = 1e12;  // far beyond any real age; keeps the conversion defined

}  // namespace

QString DevicesView::accessorySymbol(const BTDevice& device) {
    switch (device.kind) {
        case BTDevice::Kind::watch:
            return QStringLiteral("applewatch");
        case BTDevice::Kind::keyboard:
            return QStringLiteral("keyboard");
        case BTDevice::Kind::mouse:
            return QStringLiteral("magicmouse");
        case BTDevice::Kind::trackpad:
            return QStringLiteral("trackpad");
        case BTDevice::Kind::other:
            return QStringLiteral("dot.radiowaves.left.and.right");
        case BTDevice::Kind::headphones:
            break;
    }
    const QString name = device.name.toLower();
    if (name.contains(QStringLiteral("airpods max"))) return QStringLiteral("airpodsmax");
    if (name.contains(QStringLiteral("airpods pro"))) return QStringLiteral("airpods.pro");
    if (name.contains(QStringLiteral("airpods"))) return QStringLiteral("airpods");
    if (name.contains(QStringLiteral("beats"))) return QStringLiteral("beats.headphones");
    return QStringLiteral("headphones");
}

QString DevicesView::updatedAgoText(double seconds) {
    const double wholeMinutes = std::trunc(seconds / kSecondsPerMinute);
    const qint64 minutes = wholeMinutes >= 1 ? static_cast<qint64>(std::min(wholeMinutes, kMostMinutes)) : 1;
    return localized("Updated %@ ago", {formatDuration(minutes)});
}

std::optional<QString> DevicesView::ageLine(std::optional<Date> readAt, Date now) {
    if (!readAt) return std::nullopt;
    const double age = now.secondsSince(*readAt);
    if (!(age >= kAgeLineSeconds)) return std::nullopt;
    return updatedAgoText(age);
}

QString DevicesView::powerText(double watts) {
    const double magnitude = std::abs(watts);
    if (magnitude < kIdleWatts) return localized("Idle");
    const QString direction = watts >= 0 ? localized("Charging") : localized("Discharging");
    return direction + ' ' + formatNumber(magnitude, 1) + QStringLiteral(" W");
}
