#include "panel/arrow_backdrop_view.h"

#include "ui/view_appearance.h"

#include <QPainter>

namespace {

// The popover material, opaque enough to read on any desktop (there is no blur behind it here).
const DynamicColor kMaterial{srgb255(246, 246, 247, 0.98), srgb255(40, 40, 43, 0.98)};
const DynamicColor kEdge{grey(0.0, 0.12), grey(1.0, 0.14)};
constexpr double kEdgeWidth = 1;

}  // namespace

ArrowBackdropView::ArrowBackdropView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void ArrowBackdropView::setArrowX(double x) {
    if (x == arrowX_) return;
    arrowX_ = x;
    update();
}

void ArrowBackdropView::setArrowEdge(PanelGeometry::ArrowEdge edge) {
    if (edge == edge_) return;
    edge_ = edge;
    update();
}

QPainterPath ArrowBackdropView::shape() const {
    return PanelGeometry::backdropShape(width(), height(), arrowX_, edge_).simplified();
}

void ArrowBackdropView::paintEvent(QPaintEvent*) {
    const Appearance appearance = ViewAppearance::of(this);
    const QPainterPath shape = this->shape();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, kMaterial.resolve(appearance));
    // A fine edge gives the shape its outline where no window shadow is drawn.
    painter.setClipPath(shape);
    painter.setPen(QPen(kEdge.resolve(appearance), 2 * kEdgeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}
