#pragma once

#include "battery/battery_snapshot.h"
#include "platform/date.h"
#include "ui/battery_widget_view.h"
#include "widgetdata/widget_snapshot.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

// Demo data and scenes the film frames share with the other asset sets.
namespace FilmScenes {

// The film's battery at `now`: 72 %, charging or on battery (317 minutes left; 41 to full while
// charging), 8694 mAh design and 8346 mAh maximum capacity, 219 cycles.
BatterySnapshot filmDemoSnapshot(bool charging, Date now);

// A desktop-widget card as the film shows it: the widget's content 16 points inside a card of the
// family's size (364 × 170 points medium, 170 × 170 small) with the dark widget background, its
// corners rounded 22 points; the content draws the snapshot's own Mac part at `now`.
QSizeF filmWidgetSceneSize(WidgetFamily family);
void paintFilmWidgetScene(QPainter& painter, const QPointF& origin, const WidgetSnapshot& snapshot,
                          WidgetFamily family, Date now);
// The card alone at `scale`, transparent outside its corners.
QImage filmWidgetScene(const WidgetSnapshot& snapshot, WidgetFamily family, Date now, double scale);

}  // namespace FilmScenes
