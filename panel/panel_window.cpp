#include "panel/panel_window.h"

#include <QEvent>

PanelWindow::PanelWindow(QWidget* content, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      content_(content) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(false);
    setWindowTitle("Brightwell");
    if (content != nullptr) {
        content->setParent(this);
        content->setGeometry(rect());
        content->show();
    }
}

void PanelWindow::setIgnoresMouseEvents(bool ignores) {
    setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
}

void PanelWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && onResignKey) onResignKey();
}

void PanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content_) content_->setGeometry(rect());
}
