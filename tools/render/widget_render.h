#pragma once

#include "platform/date.h"
#include "ui/battery_widget_view.h"
#include "ui/dynamic_color.h"
#include "widgetdata/widget_snapshot.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

// "--renderwidget out [--web]": desktop-widget cards drawn from the placeholder snapshot and its
// variants on one sheet, written to a PNG.
namespace WidgetRender {

// A card's frame in points: 364 × 170 for the medium family, 170 × 170 for the others.
QSizeF cardSize(WidgetFamily family);
// One widget card at `origin`: the view over the snapshot (its own Mac part), 16 points inside a
// rounded card with the widget's background for `appearance`.
void paintCard(QPainter& painter, const QPointF& origin, const std::optional<WidgetSnapshot>& snapshot,
               WidgetFamily family, Appearance appearance, Date now);

// The variants of `base` (each changes the Mac part only when there is one): low, at 14 % with 38
// minutes left and three other devices (AirPods at 18 % read 9 minutes ago, a charging iPhone, a
// watch at 9 % read 41 minutes ago); charging, at 63 % and 47 minutes to full; no devices.
WidgetSnapshot lowVariant(const WidgetSnapshot& base, Date now);
WidgetSnapshot chargingVariant(const WidgetSnapshot& base);
WidgetSnapshot noDevicesVariant(const WidgetSnapshot& base);

// The sheet of ten cards (600 × 970 points) over a violet gradient, at scale 2.
QImage widgetSheet(const WidgetSnapshot& base, Date now);
// The web's three cards on a transparent background, dark: the medium card of `a` over the small
// cards of `a` and `b` side by side (centred under it), 40 points around them: 444 × 438 points.
QSizeF webWidgetSheetSize();
void paintWebWidgetSheet(QPainter& painter, const WidgetSnapshot& a, const WidgetSnapshot& b, Date now);
// That sheet for `base` and its charging variant, at scale 3.
QImage webWidgetSheet(const WidgetSnapshot& base, Date now);

// The command: "rendered widget (600.0, 970.0) -> out" (with `web`, "rendered web widget …"), or
// "widget render failed" and status 1.
[[noreturn]] void renderWidget(const QString& path, bool web);

}  // namespace WidgetRender
