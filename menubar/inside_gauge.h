#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QtGlobal>

#include <optional>

// The battery of the "inside" icon style: the level fills the body and the number is cut out of
// it (the digits are holes), then a cap and, while charging or plugged in, a bolt or a plug.
struct InsideGauge {
    std::optional<qint64> percent = 0;  // nothing without a reading: an empty body, no number
    bool charging = false;
    bool plugged = false;
    std::optional<QColor> tone;  // black when none

    static constexpr QSizeF kBodySize{27.0, 13.0};
    static constexpr double kSpacing = 1.0;
    static constexpr QSizeF kCapSize{2.0, 5.0};
    static constexpr double kCapCornerRadius = 1.5;
    static constexpr double kBodyCornerRadius = 4.0;
    static constexpr double kTrackOpacity = 0.55;
    static constexpr double kLeastFillWidth = 2.0;
    static constexpr double kNumberPointSize = 10.0;
    static constexpr double kFullNumberPointSize = 9.0;  // "100" needs the room
    static constexpr QSizeF kGlyphFrame{8.0, 13.0};
    static constexpr double kBoltPointSize = 8.0;
    static constexpr double kPlugPointSize = 7.0;
    static constexpr double kWidthWithGlyph = 39.0;
    static constexpr double kWidthWithoutGlyph = 30.0;

    qint64 clampedPercent() const;  // 0 without a reading
    bool showsGlyph() const { return charging || plugged; }
    double fillWidth() const;
    double numberPointSize() const;
    QColor toneColor() const;
    // 39 × 13 pt with a bolt or plug, else 30 × 13 pt.
    QSizeF size() const;
    // Draws the gauge with its top-left at `origin`. The cut-out digits clear only the gauge's
    // own pixels: the body is drawn in a layer of its own first.
    void paint(QPainter& painter, const QPointF& origin) const;
};
