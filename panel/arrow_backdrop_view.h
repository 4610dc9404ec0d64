#pragma once

#include <QWidget>

// The panel's visible shape: a popover-coloured surface with rounded corners and, in the 11-pixel
// band at its top, an arrow that points at the status button. Everything outside the shape is
// transparent (the panel window is translucent).
class ArrowBackdropView : public QWidget {
    Q_OBJECT

public:
    explicit ArrowBackdropView(QWidget* parent = nullptr);

    // The arrow tip's horizontal position in the view (clamped when drawn).
    double arrowX() const { return arrowX_; }
    void setArrowX(double x);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double arrowX_ = 0;
};
