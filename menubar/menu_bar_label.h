#pragma once

#include "battery/battery_snapshot.h"
#include "menubar/menu_bar_image.h"
#include "settings/menu_bar_settings.h"
#include "ui/dynamic_color.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QSizeF>
#include <QString>

#include <optional>

// What the status item shows: an icon chosen by the icon style, then a short text from the chosen
// metrics or, in smart mode, from the battery's situation, optionally coloured. A plain value:
// the status item builds one for every redraw and draws it into an image. The gauges come from a
// process-wide image cache (main thread only), so an unchanged charge costs no gauge drawing.
struct MenuBarLabel {
    using Metric = MenuBarSettings::Metric;
    using IconStyle = MenuBarSettings::IconStyle;

    std::optional<BatterySnapshot> snapshot;  // livePowerW already holds the menu bar's live watts
    const MenuBarSettings* settings = nullptr;
    bool keepAwakeActive = false;
    qint64 lowThreshold = 20;  // the alert settings' low-charge threshold, in percent
    Appearance colorScheme = Appearance::Dark;

    static constexpr double kFontPixelSize = 13.0;
    static constexpr double kItemSpacing = 4.0;
    static constexpr QSizeF kMiniGaugeFrame{25.0, 13.0};
    static constexpr QSizeF kDotFrame{9.0, 9.0};
    static constexpr double kSymbolPointSize = 11.0;
    static constexpr double kMugPointSize = 10.5;
    // The plain-text charging mark: an arrow every interface font carries, drawn in the text's
    // own colour and line height (a bolt is an emoji in most fonts, in colour and taller).
    static inline const QString kChargingMark = QString::fromUtf8("\u2191");

    struct Smart {
        QList<MenuBarSegment> segments;
        std::optional<DynamicColor> tint;
    };

    QList<MenuBarSegment> segments() const;
    // The segments' texts joined with " · ".
    QString text() const;
    // The text for a host that draws it beside the icon itself: the text led by a plain-text
    // charging mark while charging, since the segments' symbols and colours cannot go there.
    QString plainText() const;
    // The state in words, for screen readers: "Battery 92%, charging", "Battery 92%, plugged in"
    // (held), "Battery 92%"; "Battery" without a reading.
    QString accessibleDescription() const;
    std::optional<DynamicColor> tint() const;
    QString systemSymbol() const { return systemSymbol(snapshot); }

    // Smart mode, first matching rule: low (red when the low colour is on), warm (orange, red from
    // the heat alert threshold), charging (green), else the time left or the percent.
    static Smart smartSegments(const BatterySnapshot& snapshot, qint64 lowThreshold, bool lowColor);
    static Smart smartSegments(const BatterySnapshot& snapshot, qint64 lowThreshold, bool lowColor,
                               double heatThresholdC);
    // The metrics shown as text: the inside style already shows the percent in its glyph.
    static QList<Metric> textMetrics(IconStyle style, const QList<Metric>& metrics);
    static QString systemSymbol(const std::optional<BatterySnapshot>& snapshot);

    // The cached gauge pictures, or nothing when one cannot be drawn. Without a reading (no
    // percent) the gauges are drawn empty.
    static std::optional<GaugeImage> miniGaugeImage(std::optional<qint64> percent, bool charging, bool plugged,
                                                    Appearance appearance,
                                                    double scale = mainScreenBackingScale());
    std::optional<GaugeImage> insideGaugeImage(double scale = mainScreenBackingScale()) const;
    std::optional<GaugeImage> dotImage(double scale = mainScreenBackingScale()) const;
    // The inside glyph's width rule: room for the bolt or plug only when one is shown.
    static double insideGaugeWidth(bool charging, bool plugged);

    // The label's natural size in points.
    QSizeF idealSize() const;
    // Draws the label with its top-left at `origin`; `scale` picks the gauge pictures' pixel scale.
    void paint(QPainter& painter, const QPointF& origin, double scale) const;
    // The label in a transparent image of its ideal size; a null image when none can be made.
    QImage render(double scale) const;
};
