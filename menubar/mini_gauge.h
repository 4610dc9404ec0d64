#pragma once

#include "ui/dynamic_color.h"

#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QtGlobal>

#include <optional>

// The small battery of the "gauge" icon style: an outlined body with a level bar in the charge
// colour, a bolt or plug over it, and a terminal cap.
struct MiniGauge {
    // Not clamped: the colour follows the reading as it is. Nothing without a reading: the gauge
    // is then drawn empty in the neutral colour (a machine without a battery is not at 0 %).
    std::optional<qint64> percent = 0;
    bool charging = false;
    bool plugged = false;

    static constexpr QSizeF kBodySize{22.0, 11.0};
    // The body, a 0.5 pt gap and the 1.5 pt cap.
    static constexpr QSizeF kExtent{24.0, 11.0};
    static constexpr double kCornerRadius = 2.5;
    static constexpr double kOutlineWidth = 1.0;
    static constexpr double kFillInset = 1.5;
    static constexpr double kFillHeight = 7.0;
    static constexpr double kFillCornerRadius = 1.5;
    static constexpr double kFullFillWidth = 19.0;
    static constexpr double kLeastFillWidth = 2.0;
    static constexpr QSizeF kCapSize{1.5, 4.0};
    static constexpr double kCapOffset = 2.0;  // from the body's right edge to the cap's right edge
    static constexpr double kBoltPointSize = 7.0;
    static constexpr double kPlugPointSize = 6.0;

    // max(19 × percent clamped to 0-100 / 100, 2) points; 0 without a reading.
    double fillWidth() const;
    // Charging green while charging; otherwise red at 10 % or less, amber at 11-20 %, green above;
    // the neutral secondary label colour without a reading.
    DynamicColor fillColor() const;
    // Draws the gauge with the top-left of its body at `origin`.
    void paint(QPainter& painter, const QPointF& origin, Appearance appearance) const;
};

// The colour of a charge level in the menu bar: red at 10 % or less, amber at 11-20 %, green
// above (the unclamped percent decides).
DynamicColor menuBarLevelColor(qint64 percent);
