#pragma once

#include "battery/battery_snapshot.h"
#include "ui/dynamic_color.h"

#include <QWidget>

#include <optional>

// The thermometer beside the temperature: its colour and symbol.
struct ThermometerState {
    DynamicColor color;
    QString symbol;

    bool operator==(const ThermometerState&) const = default;
};

// The header row's sizes, in points.
struct MacHeaderRowMetrics {
    double titlePixelSize = 24;
    double titleSpacing = 2;  // between the title and the subtitle
    double minimumGap = 8;    // between the texts and the trailing group
    double groupSpacing = 9;
    double thermometerPixelSize = 12;
    double thermometerSpacing = 4;
    double temperaturePixelSize = 15;
    double separatorWidth = 1;
    double separatorHeight = 18;
    double separatorOpacity = 0.3;
    double separatorBaselineDrop = 9;  // the separator's centre stands this far above the baseline
    double percentPixelSize = 44;
    double percentSignPixelSize = 24;
    double boltPixelSize = 17;
    double boltSpacing = 5;
};

// The first line of the Mac tab: what the battery is doing and for how long on the leading side;
// the temperature with its thermometer, and the charge as a large percentage (with a bolt while
// charging) on the trailing side, all on one text baseline.
class MacHeaderRow : public QWidget {
    Q_OBJECT

public:
    using Metrics = MacHeaderRowMetrics;

    static constexpr double kWarmC = 40;  // amber from here, below the heat threshold

    explicit MacHeaderRow(QWidget* parent = nullptr);

    // What it shows: the reading, the user's heat threshold and temperature unit.
    void setReading(const std::optional<BatterySnapshot>& snapshot, double heatThresholdC, bool fahrenheit);

    // --- The rules, on given values ---
    static QString statusTitle(const std::optional<BatterySnapshot>& snapshot);
    static QString statusSubtitle(const std::optional<BatterySnapshot>& snapshot);
    // Nothing without a reading or a temperature. The threshold is tested first, so a threshold
    // below 40 makes every temperature from it up red.
    static std::optional<ThermometerState> thermometerState(const std::optional<BatterySnapshot>& snapshot,
                                                            double heatThresholdC);
    // "62%": the percent (0 without a reading) and the sign, as one localized text.
    static QString percentText(const std::optional<BatterySnapshot>& snapshot);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double baseline() const;
    void updateDescription();

    std::optional<BatterySnapshot> snapshot_;
    double heatThresholdC_ = 45;
    bool fahrenheit_ = false;
};
