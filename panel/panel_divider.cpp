/*
 * Paints a line one pixel high that stretches with its column, resolving its colour at each paint
 * for the widget's current appearance.
 */
#include "panel/panel_divider.h"

#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QPainter>

PanelDivider::PanelDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PanelDivider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), SystemColors::separator.resolve(ViewAppearance::of(this)));
}
