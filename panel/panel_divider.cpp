#include "panel/panel_divider.h"

#include "ui/dynamic_color.h"
#include "ui/view_appearance.h"

#include <QPainter>

namespace {

const DynamicColor kDividerColor{grey(0.0, 0.10), grey(1.0, 0.10)};

}  // namespace

PanelDivider::PanelDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PanelDivider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), kDividerColor.resolve(ViewAppearance::of(this)));
}
