#include "ui/banded_fill.h"

#include <QList>
#include <QTransform>

#include <cmath>

namespace {

// Up to three spans a row (a partly covered pixel at either end), under the engine's 96.
constexpr int kBandRows = 24;

}  // namespace

void fillRectInBands(QPainter& painter, const QRectF& rect, const QBrush& brush) {
    const QTransform device = painter.deviceTransform();
    const auto deviceY = [&](double y) { return device.map(QPointF(rect.left(), y)).y(); };
    const double top = deviceY(rect.top());
    const double bottom = deviceY(rect.bottom());
    const auto whole = [](double value) { return value == std::floor(value); };
    const double left = device.map(rect.topLeft()).x();
    const double right = device.map(rect.topRight()).x();
    // The engine fills a rectangle on whole device pixels by another way than one it must cover in
    // part: a band between whole rows of a rectangle with whole sides would take the other way.
    const bool wholeSides = whole(left) && whole(right);
    const bool wholeRows = whole(top) && whole(bottom);
    if (device.type() > QTransform::TxScale || device.m22() <= 0 || bottom - top < 2 * kBandRows ||
        (wholeSides && !wholeRows)) {
        painter.fillRect(rect, brush);
        return;
    }
    QList<double> edges{rect.top()};
    for (double row = std::floor(top) + kBandRows; row < bottom - 1; row += kBandRows) {
        const double y = (row - device.dy()) / device.m22();
        if (deviceY(y) != row) {
            painter.fillRect(rect, brush);
            return;
        }
        edges.append(y);
    }
    edges.append(rect.bottom());
    for (qsizetype band = 0; band + 1 < edges.size(); ++band) {
        const QRectF part(rect.left(), edges[band], rect.width(), edges[band + 1] - edges[band]);
        // The band's own edges must land where the whole rectangle's rows are split.
        if (deviceY(part.top()) != deviceY(edges[band]) ||
            deviceY(part.bottom()) != deviceY(edges[band + 1])) {
            painter.fillRect(rect, brush);
            return;
        }
    }
    for (qsizetype band = 0; band + 1 < edges.size(); ++band)
        painter.fillRect(QRectF(rect.left(), edges[band], rect.width(), edges[band + 1] - edges[band]),
                         brush);
}
