/*
 * Stacks the hosting view over the backdrop and derives both frames from the current size, arrow
 * edge and leading offset. Construction, embedding, a new offset and a resize all end in the same
 * layout pass.
 */
#include "panel/menu_panel_shell_controller.h"

#include "panel/arrow_backdrop_view.h"
#include "panel/hosting_view.h"
#include "panel/panel_geometry.h"

#include <cmath>

MenuPanelShellController::MenuPanelShellController(double width, double height, QWidget* parent)
    : QWidget(parent) {
    resize(static_cast<int>(width), static_cast<int>(height));
    setAttribute(Qt::WA_TranslucentBackground);
    backdrop_ = new ArrowBackdropView(this);
    layOutContent();
}

void MenuPanelShellController::embedHost(HostingView* host) {
    if (host == nullptr || host_) return;
    host_ = host;
    host->setParent(this);
    host->raise();
    hostLeading_ = 0;
    host->show();
    layOutContent();
}

void MenuPanelShellController::setHostLeading(double leading) {
    // Dropped until embedHost has set the offset to 0, so an early shift is not remembered.
    if (!hostLeading_) return;
    hostLeading_ = leading;
    layOutContent();
}

void MenuPanelShellController::layOutContent() {
    backdrop_->setGeometry(rect());
    if (!host_) return;
    const QRect body = PanelGeometry::bodyRect(QSizeF(size()), backdrop_->arrowEdge()).toRect();
    // The offset moves the view without narrowing it: under a top arrow, -6 makes it span -6 to
    // 394.
    host_->setGeometry(body.left() + static_cast<int>(std::lround(hostLeading_.value_or(0))), body.top(),
                       static_cast<int>(kHostWidth), std::max(body.height(), 0));
}

void MenuPanelShellController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutContent();
}
