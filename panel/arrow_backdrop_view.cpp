#include "panel/arrow_backdrop_view.h"

#include "ui/palette.h"
#include "ui/view_appearance.h"

#include <QPainter>

namespace {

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
    painter.fillPath(shape, Palette::panelMaterial.resolve(appearance));
    // A fine edge gives the shape its outline where no window shadow is drawn.
    painter.setClipPath(shape);
    painter.setPen(QPen(Palette::panelEdge.resolve(appearance), 2 * kEdgeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}
