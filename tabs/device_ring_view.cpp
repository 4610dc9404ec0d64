/*
 * Wraps a BatteryRing in a widget of fixed size and paints it against the bottom left corner,
 * which leaves the spare room above and to the right.
 */
#include "tabs/device_ring_view.h"

#include "ui/view_appearance.h"

#include <QPainter>

#include <cmath>

DeviceRingView::DeviceRingView(const QString& symbol, std::optional<qint64> percent, bool charging,
                               bool stale, BatteryRing::Sizes sizes, QWidget* parent)
    : QWidget(parent), ring_{symbol, percent, charging, stale, sizes} {
    setObjectName("device-ring");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DeviceRingView::sizeHint() const {
    // Rounded up so nothing is cut off: 30 plus an overhang of 3.5 gives 34.
    const int side = static_cast<int>(std::ceil(ring_.sizes.size + ring_.overhang()));
    return {side, side};
}

void DeviceRingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ring_.paint(painter, QPointF(0, height() - ring_.sizes.size), ViewAppearance::of(this));
}
