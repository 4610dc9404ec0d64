#include "panel/arrow_backdrop_view.h"

#include "ui/blur_layer.h"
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
    const QColor material = Palette::panelMaterial.resolve(appearance);
    const QColor edge = Palette::panelEdge.resolve(appearance);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The window is clear under the backdrop, so its kept picture gives the pixels painting it
    // would; every opening builds a new backdrop of the same shape.
    const QString key = QStringLiteral("arrow-backdrop %1 %2 %3 %4")
                            .arg(keyNumber(arrowX_))
                            .arg(static_cast<int>(edge_))
                            .arg(material.rgba())
                            .arg(edge.rgba());
    paintKept(painter, rect(), key, [&](QPainter& layer) {
        const QPainterPath shape = this->shape();
        layer.fillPath(shape, material);
        // A fine edge gives the shape its outline where no window shadow is drawn.
        layer.setClipPath(shape);
        layer.setPen(QPen(edge, 2 * kEdgeWidth));
        layer.setBrush(Qt::NoBrush);
        layer.drawPath(shape);
    });
}
