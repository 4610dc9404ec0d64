#pragma once

#include "ui/battery_widget_view.h"
#include "ui/dynamic_color.h"
#include "widget/battery_provider.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

// The desktop widget's card: the view for one entry 16 points inside a rounded card with the
// widget's background (a grey gradient from top to bottom, by appearance).
namespace WidgetCard {

inline constexpr double kPadding = 16;
inline constexpr double kCornerRadius = 22;

// 364 × 170 points for the medium family, 170 × 170 for the others.
QSizeF size(WidgetFamily family);
// The background's top and bottom colours.
QColor backgroundTop(Appearance appearance);
QColor backgroundBottom(Appearance appearance);

// Draws the card with its top-left corner at `origin`, clipped to its rounded shape.
void paint(QPainter& painter, const QPointF& origin, const BatteryEntry& entry, Appearance appearance);
// The card alone at `scale` (pixels = points × scale), transparent outside its rounded shape.
QImage render(const BatteryEntry& entry, Appearance appearance, double scale);

}  // namespace WidgetCard
