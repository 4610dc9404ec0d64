#pragma once

#include "panel/panel_geometry.h"

#include <QPainterPath>
#include <QWidget>

// The panel's visible shape: a popover-coloured surface with rounded corners and, in the 11-pixel
// band on one edge (the top unless told otherwise), an arrow that points at the status button. Everything outside the shape is
// transparent (the panel window is translucent).
class ArrowBackdropView : public QWidget {
    Q_OBJECT

public:
    explicit ArrowBackdropView(QWidget* parent = nullptr);

    // The arrow tip's position along its edge (clamped when drawn).
    double arrowX() const { return arrowX_; }
    void setArrowX(double x);
    PanelGeometry::ArrowEdge arrowEdge() const { return edge_; }
    void setArrowEdge(PanelGeometry::ArrowEdge edge);
    // The visible shape at the view's size.
    QPainterPath shape() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double arrowX_ = 0;
    PanelGeometry::ArrowEdge edge_ = PanelGeometry::ArrowEdge::Top;
};
