#include "tabs/device_ring_view.h"

#include <QPainter>

#include <cmath>

DeviceRingView::DeviceRingView(const QString& symbol, std::optional<qint64> percent, bool charging,
                               bool stale, QWidget* parent)
    : DeviceRingView(symbol, percent, charging, stale, Dimensions{}, parent) {}

DeviceRingView::DeviceRingView(const QString& symbol, std::optional<qint64> percent, bool charging,
                               bool stale, Dimensions dimensions, QWidget* parent)
    : QWidget(parent),
      symbol_(symbol),
      percent_(percent),
      charging_(charging),
      stale_(stale),
      dimensions_(dimensions) {
    setObjectName("device-ring");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DeviceRingView::sizeHint() const {
    const int side = static_cast<int>(std::ceil(dimensions_.size));
    return {side, side};
}

void DeviceRingView::paintEvent(QPaintEvent*) {}
