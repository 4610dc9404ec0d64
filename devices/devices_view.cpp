/*
 * Turns device readings into the texts, symbols, colour roles and row choices of a devices panel.
 * The functions are static and hold no state between calls; ages come from a time the caller
 * passes in, or arrive already computed in seconds. Small helpers are shared so that related
 * outputs agree: wholeMinutes() feeds both age texts, levelText() serves single figures and chip
 * descriptions, and isWatchModel() steers both the header and the subtitle. Optional readings that
 * are absent are mostly left out of the output rather than shown as zero.
 */
#include "devices/devices_view.h"

#include "battery/formatting.h"
#include "devices/text_order.h"
#include "platform/localization.h"

#include <QLocale>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSecondsPerMinute = 60;
constexpr double kMostMinutes = 1e12;  // far beyond any real age; keeps the conversion defined

// Matched against the model with its case kept, and in lower case against the device's name.
const QString kWatchPrefix = QStringLiteral("Watch");
const QString kPartSeparator = QString::fromUtf8(" \u00B7 ");

// The whole minutes of an age, for its text; an age past every real one (or not a number) keeps
// the conversion defined.
qint64 wholeMinutes(double seconds) {
    // Truncation counts only finished minutes: 119 s gives 1, 120 s gives 2.
    const double minutes = std::trunc(seconds / kSecondsPerMinute);
    // Written as a negation because a value that is not a number fails every comparison; it ends
    // here with negative ages, such as a read time ahead of now, and gives 0.
    if (!(minutes >= 0)) return 0;
    // The cap must come before the cast: converting a double outside the range of qint64 is
    // undefined, and an infinite age would reach it.
    return static_cast<qint64>(std::min(minutes, kMostMinutes));
}

bool isWatchModel(const std::optional<QString>& model) {
    return model && model->startsWith(kWatchPrefix, Qt::CaseSensitive);
}

// Cuts a model such as "iPhone14,5" down to "iPhone"; a model with none of the three prefixes is
// returned whole, so it still shows something.
QString kindOfModel(const QString& model) {
    for (const char* word : {"iPhone", "iPad", "iPod"}) {
        if (model.startsWith(QLatin1String(word), Qt::CaseSensitive)) return QString::fromLatin1(word);
    }
    return model;
}

}  // namespace

DevicesView::LevelTone DevicesView::levelTone(qint64 percent, bool dimmed) {
    // Dimming is tested first, so an old reading of 5% is secondary, not red. The red test must
    // precede the amber one, because each level up to 10 also satisfies the amber limit.
    if (dimmed) return LevelTone::secondary;
    if (percent <= kRedPercent) return LevelTone::red;
    if (percent <= kAmberPercent) return LevelTone::amber;
    return LevelTone::primary;
}

QString DevicesView::deviceHeader(const QList<IOSDevice>& bridgeDevices) {
    const bool hasWatch = std::any_of(bridgeDevices.begin(), bridgeDevices.end(),
                                      [](const IOSDevice& device) { return isWatchModel(device.model); });
    return hasWatch ? localized("iPhone, iPad & Apple Watch") : localized("iPhone & iPad");
}

DevicesView::DeviceBlock DevicesView::deviceBlock(const QList<IOSDevice>& bridgeDevices,
                                                  const QList<USBDevice>& usbDevices) {
    // Bridge devices win even when USB devices are present too; the two lists are never mixed in
    // one block.
    if (!bridgeDevices.isEmpty()) return DeviceBlock::iosCards;
    if (!usbDevices.isEmpty()) return DeviceBlock::usbRows;
    return DeviceBlock::empty;
}

QList<AirPodsReading> DevicesView::airPodsRows(bool listening, const QList<BTDevice>& accessories,
                                               const QMap<QString, AirPodsReading>& readings) {
    if (!listening) return {};
    QSet<QString> accessoryNames;
    for (const BTDevice& device : accessories) accessoryNames.insert(device.name);
    QList<AirPodsReading> rows;
    // A QMap is walked in key order, and the stable sort below keeps that order between readings
    // of the same name, so equal names do not swap places from one call to the next.
    for (const AirPodsReading& reading : readings) {
        if (!accessoryNames.contains(reading.name)) rows.append(reading);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const AirPodsReading& a, const AirPodsReading& b) {
        return TextOrder::less(a.name, b.name);
    });
    return rows;
}

DevicesView::AirPodsCardNote DevicesView::airPodsCardNote(bool listening, bool authorized,
                                                          bool hasAirPodsRows,
                                                          const QList<BTDevice>& accessories) {
    // The order sets the priority: listening being off silences both notes, and missing
    // authorization outranks the listening note. That last note needs both no AirPods row and no
    // headphones among the accessories, connected by whatever bus.
    if (!listening) return AirPodsCardNote::none;
    if (!authorized) return AirPodsCardNote::accessNotice;
    const bool hasHeadphones =
        std::any_of(accessories.begin(), accessories.end(),
                    [](const BTDevice& device) { return device.kind == BTDevice::Kind::headphones; });
    if (!hasAirPodsRows && !hasHeadphones) return AirPodsCardNote::listeningNote;
    return AirPodsCardNote::none;
}

QString DevicesView::mobileSymbol(const QString& name, const std::optional<QString>& model) {
    // Name and model are searched as one lower-case text, so either can identify the device. The
    // iPhone symbol is the fallback, also for a device that matches nothing.
    const QString text = (name + model.value_or(QString())).toLower();
    if (text.contains(QStringLiteral("ipad"))) return QStringLiteral("ipad");
    if (text.contains(QStringLiteral("ipod"))) return QStringLiteral("ipodtouch");
    return QStringLiteral("iphone");
}

double DevicesView::readingAge(const IOSDevice& device, Date now) {
    // An unknown read time counts as age 0, so isStale() does not fade such a device.
    return device.readAt ? now.secondsSince(*device.readAt) : 0;
}

QString DevicesView::percentText(qint64 percent) {
    return localized("%lld%%", {percent});
}

QString DevicesView::levelText(qint64 percent, bool approximate) {
    // The approximate sign is part of the localized format, so the two forms are looked up as
    // separate texts.
    return approximate ? localized("≈%lld%%", {percent}) : percentText(percent);
}

QString DevicesView::deviceSubtitle(const IOSDevice& device) {
    QStringList parts;
    // A watch returns from inside this block, so it never gets the iOS version or connection parts
    // below.
    if (isWatchModel(device.model)) {
        const QString name = QLocale().toLower(device.name);
        // The product name is added only if the device's own name lacks "watch" in any case. A
        // device named "Running Watch" with version 10.1 therefore starts at "watchOS 10.1".
        if (!name.contains(QLocale().toLower(kWatchPrefix))) parts.append(QStringLiteral("Apple Watch"));
        if (device.iosVersion) parts.append(QStringLiteral("watchOS ") + *device.iosVersion);
        if (device.pairedPhoneName) parts.append(localized("via %@", {*device.pairedPhoneName}));
        return parts.join(kPartSeparator);
    }
    if (device.model) parts.append(kindOfModel(*device.model));
    if (device.iosVersion) parts.append(QStringLiteral("iOS ") + *device.iosVersion);
    parts.append(device.viaWiFi ? QStringLiteral("Wi-Fi") : QStringLiteral("USB"));
    return parts.join(kPartSeparator);
}

QList<DevicesView::DetailRow> DevicesView::detailRows(const IOSDevice& device) {
    QList<DetailRow> rows;
    if (device.healthPercent)
        rows.append({localized("Health"), QString::number(*device.healthPercent) + '%'});
    if (device.cycleCount) rows.append({localized("Cycle count"), QString::number(*device.cycleCount)});
    // Capacity is a pair, such as "2900 / 3200 mAh", so one known half alone gives no row.
    if (device.fullChargemAh && device.designCapacitymAh) {
        rows.append({localized("Capacity"), QString::number(*device.fullChargemAh) + QStringLiteral(" / ") +
                                                QString::number(*device.designCapacitymAh) +
                                                QStringLiteral(" mAh")});
    }
    if (device.temperatureC) rows.append({localized("Temperature"), formatTemperature(device.temperatureC)});
    if (device.powerW) rows.append({localized("Power"), powerText(*device.powerW)});
    return rows;
}

QString DevicesView::updatedAgoText(double seconds) {
    // Ages under a minute are raised to 1, so 30 s reads as one minute, not zero. The template
    // argument is explicit to give both operands of std::max the type qint64.
    return localized("Updated %@ ago", {formatDuration(std::max<qint64>(wholeMinutes(seconds), 1))});
}

std::optional<QString> DevicesView::ageLine(std::optional<Date> readAt, Date now) {
    if (!readAt) return std::nullopt;
    const double age = now.secondsSince(*readAt);
    // The negated test also drops an age that is not a number; a read time ahead of now gives a
    // negative age and no line either.
    if (!(age >= kAgeLineSeconds)) return std::nullopt;
    return updatedAgoText(age);
}

QString DevicesView::powerText(double watts) {
    // The sign only picks the word; the figure is printed from the magnitude. So -2.4 gives
    // "Discharging" with 2.4 and no minus sign, while 0.04 and -0.04 are both idle.
    const double magnitude = std::abs(watts);
    if (magnitude < kIdleWatts) return localized("Idle");
    const QString direction = watts >= 0 ? localized("Charging") : localized("Discharging");
    return direction + ' ' + formatNumber(magnitude, 1) + QStringLiteral(" W");
}

QString DevicesView::accessorySymbol(const BTDevice& device) {
    // There is no default case: headphones are the one listed kind that leaves the switch, to be
    // told apart by name below.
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
    // The longer names must be tested before plain "airpods", which they contain; otherwise Max
    // and Pro would get the plain symbol.
    if (name.contains(QStringLiteral("airpods max"))) return QStringLiteral("airpodsmax");
    if (name.contains(QStringLiteral("airpods pro"))) return QStringLiteral("airpods.pro");
    if (name.contains(QStringLiteral("airpods"))) return QStringLiteral("airpods");
    if (name.contains(QStringLiteral("beats"))) return QStringLiteral("beats.headphones");
    return QStringLiteral("headphones");
}

std::optional<qint64> DevicesView::accessoryPercent(const BTDevice& device) {
    // These tests ask whether a level is known, not whether it is above zero, so a battery at 0 is
    // still returned. Buds at 40 and 90 give 40, a lone bud gives its own level, and nothing known
    // gives none. The case level is not considered.
    if (device.battery) return device.battery;
    if (device.left && device.right) return std::min(*device.left, *device.right);
    return device.left ? device.left : device.right;
}

QList<DevicesView::LevelChip> DevicesView::accessoryChips(const BTDevice& device) {
    QList<LevelChip> chips;
    if (device.left) chips.append({localized("L"), false, *device.left, false, {}});
    if (device.right) chips.append({localized("R"), false, *device.right, false, {}});
    if (device.caseLevel) chips.append({localized("Case"), false, *device.caseLevel, false, {}});
    // A known left bud suppresses the battery chip, though accessoryPercent() still prefers the
    // battery for the ring. A right bud alone does not suppress it, so both chips appear.
    if (!device.left && device.battery) {
        const QString help =
            device.batteryApproximate
                ? localized("Approximate: this device reports only a battery level, not a percentage.")
                : QString();
        chips.append({std::nullopt, false, *device.battery, false, help, device.batteryApproximate});
    }
    return chips;
}

QList<BTDevice> DevicesView::accessoriesOn(const QList<BTDevice>& accessories, BTDevice::Bus bus) {
    QList<BTDevice> onBus;
    for (const BTDevice& device : accessories) {
        if (device.bus == bus) onBus.append(device);
    }
    return onBus;
}

QString DevicesView::airPodsWarnID(const QString& name) {
    // The id is built from the name alone, so a pair that is renamed gets a different id.
    return QStringLiteral("airpods:") + name;
}

bool DevicesView::accessoryShowsWarnControl(const BTDevice& device, bool listening) {
    return device.kind == BTDevice::Kind::headphones && listening;
}

QString DevicesView::airPodsSymbol(const AirPodsReading& reading) {
    // A single battery decides the symbol before the model is looked at.
    if (reading.isSingleBattery()) return QStringLiteral("airpodsmax");
    if (AirPodsReading::isProModel(reading.model)) return QStringLiteral("airpods.pro");
    return QStringLiteral("airpods");
}

QList<DevicesView::LevelChip> DevicesView::airPodsChips(const AirPodsReading& reading, Date now) {
    QList<LevelChip> chips;
    // A single battery has no charging flag of its own here; it shares the one for the left side.
    if (reading.single) chips.append({std::nullopt, reading.leftCharging, *reading.single, false, {}});
    if (reading.left) chips.append({localized("L"), reading.leftCharging, *reading.left, false, {}});
    if (reading.right) chips.append({localized("R"), reading.rightCharging, *reading.right, false, {}});
    if (reading.caseLevel) {
        // The case has its own time because it can be older than the rest of the reading; without
        // one, the reading's time stands in. A case heard 300 s ago in a reading seen just now is
        // dimmed, with five minutes in its help text, while the bud chips stay undimmed.
        const double caseAge = now.secondsSince(reading.caseSeen.value_or(reading.seen));
        const bool dimmed = caseAge >= kCaseDimSeconds;
        chips.append({localized("Case"), reading.caseCharging, *reading.caseLevel, dimmed,
                      dimmed ? updatedAgoText(caseAge) : QString()});
    }
    return chips;
}

QString DevicesView::chipsDescription(const QList<LevelChip>& chips) {
    QStringList parts;
    for (const LevelChip& chip : chips) {
        const QString level = levelText(chip.percent, chip.approximate);
        // A chip without a label, such as a single battery, is described by its level alone, with
        // no leading space.
        QString part = chip.label ? *chip.label + ' ' + level : level;
        if (chip.charging) part += ' ' + localized("Charging");
        parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

QString DevicesView::seenText(double seconds) {
    const qint64 minutes = wholeMinutes(seconds);
    // Unlike updatedAgoText(), this does not raise short ages to one minute: 59 s is "just now"
    // and 60 s is the first age with a figure.
    if (minutes < 1) return localized("Seen just now");
    return localized("Seen %@ ago", {formatDuration(minutes)});
}

DevicesView::WarnControlForm DevicesView::warnControlForm(bool alertsEnabled, bool deviceLowEnabled,
                                                          bool renderingImage) {
    // Both switches must be on, and this comes before the image test, so a rendered picture does
    // not show a control that the panel would hide.
    if (!alertsEnabled || !deviceLowEnabled) return WarnControlForm::hidden;
    return renderingImage ? WarnControlForm::labelOnly : WarnControlForm::menu;
}

QString DevicesView::warnLevelText(qint64 percent) {
    // 0 is the stored choice for no warning, not a level, so it must not be printed as a
    // percentage. warnSymbol() and warnHelpText() test for the same value, and the three have to
    // change together.
    if (percent == 0) return localized("Never");
    return localized("%lld%%", {percent});
}

QString DevicesView::warnSymbol(qint64 percent) {
    return percent == 0 ? QStringLiteral("bell.slash") : QStringLiteral("bell");
}

QString DevicesView::warnHelpText(qint64 percent) {
    if (percent == 0) return localized("No low-battery warning");
    return localized("Warns at %lld%%", {percent});
}
