/*
 * Loads the menu-bar choices from the settings store, announces and saves changes to them, and
 * turns a battery reading into the short texts of the menu bar. A setter goes through assign,
 * which signals, stores the field and signals again; the setter then writes the key. Raw names are
 * the stored form, and the parsers find a value by running the known values back through rawValue.
 * The segment functions keep no state and work on the snapshot they are given.
 */
#include "settings/menu_bar_settings.h"

#include "battery/formatting.h"
#include "battery/rounding.h"
#include "platform/localization.h"

#include <cmath>

namespace {

constexpr qint64 kMinutesPerHour = 60;
// Below this the power figure is noise, not a flow worth showing.
constexpr double kSmallestShownPowerW = 0.5;

// Falls back to the percentage only when there is no usable list. A stored empty list stays empty,
// so a user who removed every metric keeps that choice. Unknown names are dropped one by one:
// "power" beside an unknown name gives just Power, and a list of unknown names alone gives no
// metrics. Order, duplicates and extra entries are kept as stored.
QList<MenuBarSettings::Metric> readMetrics(const Defaults& defaults) {
    const QList<MenuBarSettings::Metric> fallback{MenuBarSettings::Metric::Percentage};
    const std::optional<QStringList> stored = defaults.textList(MenuBarSettings::kMetricsKey);
    if (!stored) return fallback;  // missing, or not a list of texts only
    QList<MenuBarSettings::Metric> metrics;
    for (const QString& raw : *stored) {
        if (auto metric = MenuBarSettings::metricFromRaw(raw)) metrics.append(*metric);
    }
    return metrics;
}

}  // namespace

MenuBarSettings::MenuBarSettings(Defaults defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)) {
    // Reads from the member, since the parameter has been moved from by now. The fields are set
    // directly rather than through the setters, so loading sends no signals and writes nothing
    // back.
    iconStyle_ =
        iconStyleFromRaw(defaults_.text(kIconStyleKey).value_or(QString())).value_or(IconStyle::Gauge);
    metrics_ = readMetrics(defaults_);
    smart_ = defaults_.boolean(kSmartKey).value_or(false);
    lowColor_ = defaults_.boolean(kLowColorKey).value_or(true);
    // An absent key compares unequal to the text, so everything except the exact Fahrenheit name
    // ends as Celsius.
    tempUnit_ = defaults_.text(kTempUnitKey) == rawValue(TempUnit::Fahrenheit) ? TempUnit::Fahrenheit
                                                                               : TempUnit::Celsius;
    showWhatsNew_ = defaults_.boolean(kShowWhatsNewKey).value_or(true);
    fastWatts_ = defaults_.boolean(kFastWattsKey).value_or(false);
}

// The caller writes the settings key after this returns, so a slot connected directly to changed()
// must read the property; the key still holds the earlier value at that moment. Equal values are
// not filtered out, so both signals are sent even when nothing differs.
template <typename T>
void MenuBarSettings::assign(T& field, const T& value) {
    Q_EMIT willChange();
    field = value;
    Q_EMIT changed();
}

void MenuBarSettings::setIconStyle(IconStyle style) {
    assign(iconStyle_, style);
    // Saves the field, not the argument, as the other setters do. If a slot of changed() sets the
    // property again, the outer call then writes the newer value and does not put its own older
    // one back.
    defaults_.setText(kIconStyleKey, rawValue(iconStyle_));
}

void MenuBarSettings::setMetrics(const QList<Metric>& metrics) {
    assign(metrics_, metrics);
    saveMetrics();
}

void MenuBarSettings::setSmart(bool on) {
    assign(smart_, on);
    defaults_.setBoolean(kSmartKey, smart_);
}

void MenuBarSettings::setLowColor(bool on) {
    assign(lowColor_, on);
    defaults_.setBoolean(kLowColorKey, lowColor_);
}

void MenuBarSettings::setTempUnit(TempUnit unit) {
    assign(tempUnit_, unit);
    defaults_.setText(kTempUnitKey, rawValue(tempUnit_));
}

void MenuBarSettings::setShowWhatsNew(bool on) {
    assign(showWhatsNew_, on);
    defaults_.setBoolean(kShowWhatsNewKey, showWhatsNew_);
}

void MenuBarSettings::setFastWatts(bool on) {
    assign(fastWatts_, on);
    defaults_.setBoolean(kFastWattsKey, fastWatts_);
}

void MenuBarSettings::saveMetrics() {
    defaults_.setTextList(kMetricsKey, rawValues(metrics_));
}

// Works on a copy so that the change goes through setMetrics, with one pair of signals and one
// write. Removal is tested first, so a metric can be taken off even when the list is full.
// Removing the last one is allowed and leaves an empty list.
void MenuBarSettings::toggleMetric(Metric metric) {
    QList<Metric> next = metrics_;
    if (next.contains(metric)) {
        next.removeOne(metric);
    } else if (next.size() < kMostMetrics) {
        next.append(metric);
    } else {
        return;
    }
    setMetrics(next);
}

// Being static, this cannot see tempUnit_; the unit comes from usesFahrenheit().
std::optional<MenuBarSegment> MenuBarSettings::segment(Metric metric, const BatterySnapshot& snapshot) {
    return segment(metric, snapshot, usesFahrenheit());
}

std::optional<MenuBarSegment> MenuBarSettings::segment(Metric metric, const BatterySnapshot& snapshot,
                                                       bool fahrenheit) {
    switch (metric) {
        case Metric::Percentage:
            return MenuBarSegment{std::nullopt, QString::number(snapshot.percent) + "%"};
        case Metric::Time: {
            const auto minutes =
                snapshot.isCharging ? snapshot.timeToFullMinutes : snapshot.timeToEmptyMinutes;
            // A missing estimate or one below a minute gives no segment at all, so "0m" is never
            // shown.
            if (!minutes || *minutes < 1) return std::nullopt;
            return MenuBarSegment{std::nullopt, compactDuration(*minutes)};
        }
        case Metric::Power: {
            const auto watts = snapshot.powerW();
            // The limit is tested on the magnitude before rounding, so it holds for either sign:
            // 0.4 W gives no segment. The text drops the sign as well, and the bolt symbol is what
            // marks charging.
            if (!watts || std::fabs(*watts) < kSmallestShownPowerW) return std::nullopt;
            const QString text = QString::number(roundHalfAwayFromZero(std::fabs(*watts))) + "W";
            return MenuBarSegment{snapshot.isCharging ? std::optional<QString>("bolt.fill") : std::nullopt,
                                  text};
        }
        case Metric::Temperature: {
            if (!snapshot.temperatureC) return std::nullopt;
            // The conversion comes before the formatting, so 35 °C is formatted as 95 when
            // Fahrenheit is asked for. The text carries the degree sign without a unit letter.
            const double value =
                fahrenheit ? *snapshot.temperatureC * 9.0 / 5.0 + 32.0 : *snapshot.temperatureC;
            return MenuBarSegment{std::nullopt, formatNumber(value, 1) + QString::fromUtf8("°")};
        }
        case Metric::Health: {
            // Unlike time, power and temperature, an unknown health still gives a segment, with a
            // placeholder in place of the number.
            const std::optional<qint64> health = snapshot.healthPercent();
            return MenuBarSegment{QString("heart.fill"),
                                  health ? QString::number(*health) + "%" : unknownValueText()};
        }
    }
    return std::nullopt;
}

// Hours are the largest unit: 125 minutes is 2 hours and 5 left over, "2h5m", while 1500 minutes
// is "25h". A full hour drops its zero minutes.
QString MenuBarSettings::compactDuration(qint64 minutes) {
    if (minutes < kMinutesPerHour) return QString::number(minutes) + "m";
    const qint64 hours = minutes / kMinutesPerHour;
    const qint64 rest = minutes % kMinutesPerHour;
    if (rest == 0) return QString::number(hours) + "h";
    return QString::number(hours) + "h" + QString::number(rest) + "m";
}

// These spellings are what the settings store holds. Changing one makes a value saved under the
// old spelling unknown at the next load, which then falls back to Gauge.
QString MenuBarSettings::rawValue(IconStyle style) {
    switch (style) {
        case IconStyle::Gauge:
            return "gauge";
        case IconStyle::Inside:
            return "inside";
        case IconStyle::System:
            return "system";
        case IconStyle::Dot:
            return "dot";
        case IconStyle::None:
            return "none";
    }
    return "gauge";
}

QString MenuBarSettings::rawValue(Metric metric) {
    switch (metric) {
        case Metric::Percentage:
            return "percentage";
        case Metric::Time:
            return "time";
        case Metric::Power:
            return "power";
        case Metric::Temperature:
            return "temperature";
        case Metric::Health:
            return "health";
    }
    return "percentage";
}

QString MenuBarSettings::rawValue(TempUnit unit) {
    return unit == TempUnit::Fahrenheit ? "fahrenheit" : "celsius";
}

std::optional<MenuBarSettings::IconStyle> MenuBarSettings::iconStyleFromRaw(const QString& raw) {
    for (IconStyle style : allIconStyles()) {
        if (rawValue(style) == raw) return style;
    }
    return std::nullopt;
}

// Only metrics listed in allMetrics can be recognised, so a new metric needs an entry there as
// well as a case in rawValue. iconStyleFromRaw depends on allIconStyles in the same way.
std::optional<MenuBarSettings::Metric> MenuBarSettings::metricFromRaw(const QString& raw) {
    for (Metric metric : allMetrics()) {
        if (rawValue(metric) == raw) return metric;
    }
    return std::nullopt;
}

std::optional<MenuBarSettings::TempUnit> MenuBarSettings::tempUnitFromRaw(const QString& raw) {
    for (TempUnit unit : {TempUnit::Celsius, TempUnit::Fahrenheit}) {
        if (rawValue(unit) == raw) return unit;
    }
    return std::nullopt;
}

QString MenuBarSettings::label(IconStyle style) {
    switch (style) {
        case IconStyle::Gauge:
            return localized("Gauge");
        case IconStyle::Inside:
            return localized("Number inside");
        case IconStyle::System:
            return localized("System");
        case IconStyle::Dot:
            return localized("Dot");
        case IconStyle::None:
            return localized("None");
    }
    return {};
}

QString MenuBarSettings::title(Metric metric) {
    switch (metric) {
        case Metric::Percentage:
            return localized("Percentage");
        case Metric::Time:
            return localized("Time left");
        case Metric::Power:
            return localized("Power (W)");
        case Metric::Temperature:
            return localized("Temperature");
        case Metric::Health:
            return localized("Health");
    }
    return {};
}

const QList<MenuBarSettings::IconStyle>& MenuBarSettings::allIconStyles() {
    static const QList<IconStyle> list{IconStyle::Gauge, IconStyle::Inside, IconStyle::System, IconStyle::Dot,
                                       IconStyle::None};
    return list;
}

const QList<MenuBarSettings::Metric>& MenuBarSettings::allMetrics() {
    static const QList<Metric> list{Metric::Percentage, Metric::Time, Metric::Power, Metric::Temperature,
                                    Metric::Health};
    return list;
}

QStringList MenuBarSettings::rawValues(const QList<Metric>& metrics) {
    QStringList raws;
    for (Metric metric : metrics) raws.append(rawValue(metric));
    return raws;
}
