#pragma once

#include "battery/battery_snapshot.h"
#include "platform/defaults.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// One piece of the menu-bar text: the text and the symbol that belongs to it (the label shows
// only the text).
struct MenuBarSegment {
    std::optional<QString> symbol;
    QString text;

    bool operator==(const MenuBarSegment&) const = default;
};

// What the status item shows: icon style, up to two metrics, smart colouring, the low-charge
// colour, the temperature unit, whether the what's-new window may appear and whether the menu
// bar's power figure is refreshed every two seconds. Each property is written to its settings key
// the moment it is assigned (also when the value did not change); there is no separate save.
class MenuBarSettings : public QObject {
    Q_OBJECT

public:
    enum class IconStyle { Gauge, Inside, System, Dot, None };
    enum class Metric { Percentage, Time, Power, Temperature, Health };
    enum class TempUnit { Celsius, Fahrenheit };

    static constexpr const char* kIconStyleKey = "mbIconStyle";
    static constexpr const char* kMetricsKey = "mbMetrics";
    static constexpr const char* kSmartKey = "mbSmart";
    static constexpr const char* kLowColorKey = "mbLowColor";
    static constexpr const char* kTempUnitKey = "tempUnit";
    static constexpr const char* kShowWhatsNewKey = "showWhatsNew";
    static constexpr const char* kFastWattsKey = "mbFastWatts";
    // The label shows at most this many metrics; only toggleMetric enforces it.
    static constexpr qsizetype kMostMetrics = 2;

    // Reads the seven keys from `defaults`; missing or unknown values take their defaults.
    explicit MenuBarSettings(Defaults defaults, QObject* parent = nullptr);

    IconStyle iconStyle() const { return iconStyle_; }
    const QList<Metric>& metrics() const { return metrics_; }
    bool smart() const { return smart_; }
    bool lowColor() const { return lowColor_; }
    TempUnit tempUnit() const { return tempUnit_; }
    bool showWhatsNew() const { return showWhatsNew_; }
    bool fastWatts() const { return fastWatts_; }
    const Defaults& defaults() const { return defaults_; }

    void setIconStyle(IconStyle style);
    void setMetrics(const QList<Metric>& metrics);
    void setSmart(bool on);
    void setLowColor(bool on);
    void setTempUnit(TempUnit unit);
    void setShowWhatsNew(bool on);
    void setFastWatts(bool on);

    // Writes the current metrics as a list of their raw names.
    void saveMetrics();
    // Removes a shown metric; adds one at the end while fewer than two are shown. A call that
    // would add a third changes and writes nothing.
    void toggleMetric(Metric metric);
    bool showsMetric(Metric metric) const { return metrics_.contains(metric); }
    // The menu bar's two-second power tick is wanted only when it is on and power is shown.
    bool wantsFastWatts() const { return fastWatts_ && showsMetric(Metric::Power); }

    // The piece of text a metric shows for a reading; nothing when it has no value. The
    // temperature follows the user's unit (usesFahrenheit); the second form takes it as given.
    static std::optional<MenuBarSegment> segment(Metric metric, const BatterySnapshot& snapshot);
    static std::optional<MenuBarSegment> segment(Metric metric, const BatterySnapshot& snapshot,
                                                 bool fahrenheit);
    // "45m", "1h", "2h5m": the menu bar's short duration (not localized).
    static QString compactDuration(qint64 minutes);

    // Raw names as stored, localized titles as shown, and the exact (case-sensitive) parsers.
    static QString rawValue(IconStyle style);
    static QString rawValue(Metric metric);
    static QString rawValue(TempUnit unit);
    static std::optional<IconStyle> iconStyleFromRaw(const QString& raw);
    static std::optional<Metric> metricFromRaw(const QString& raw);
    static std::optional<TempUnit> tempUnitFromRaw(const QString& raw);
    static QString label(IconStyle style);
    static QString title(Metric metric);
    static const QList<IconStyle>& allIconStyles();
    static const QList<Metric>& allMetrics();
    static QStringList rawValues(const QList<Metric>& metrics);

Q_SIGNALS:
    // Sent before any property takes its new value.
    void willChange();
    // Sent after a property took its new value.
    void changed();

private:
    template <typename T>
    void assign(T& field, const T& value);

    Defaults defaults_;
    IconStyle iconStyle_ = IconStyle::Gauge;
    QList<Metric> metrics_{Metric::Percentage};
    bool smart_ = false;
    bool lowColor_ = true;
    TempUnit tempUnit_ = TempUnit::Celsius;
    bool showWhatsNew_ = true;
    bool fastWatts_ = false;
};
