#include "panel/panel_window.h"

#include "panel/arrow_backdrop_view.h"
#include "platform/window_hints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>

PanelWindow::PanelWindow(QWidget* content, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(false);
    setWindowTitle("Brightwell");
    // A tool window still shows in some task bars (LXQt's) unless told to stay out.
    WindowHints::skipTaskbarAndPager(this);
    // The panel has no window to be transient for, and names none.
    WindowHints::nameNoTransientParent(this);
    shapeMasked_ = usesShapeMask(QGuiApplication::platformName(), WindowHints::compositorRunning());
    setContentView(content);
}

void PanelWindow::setContentView(QWidget* content) {
    QWidget* old = content_;
    content_ = content;
    if (content != nullptr) {
        content->setParent(this);
        content->setGeometry(rect());
        content->show();
    }
    if (old != content) delete old;
    // Whether a compositor runs is asked when the window is made and again whenever it is emptied
    // for later use, off the path of an opening: the answer costs a round trip to the X server,
    // a few milliseconds on a busy one.
    if (content == nullptr)
        shapeMasked_ = usesShapeMask(QGuiApplication::platformName(), WindowHints::compositorRunning());
    if (shapeMasked_) {
        updateShape();
    } else {
        clearMask();
    }
}

bool PanelWindow::usesShapeMask(const QString& platformName, bool compositorRunning) {
    return platformName == QStringLiteral("xcb") && !compositorRunning;
}

void PanelWindow::updateShape() {
    if (isVisible()) applyShape();
}

void PanelWindow::applyShape() {
    if (!shapeMasked_) return;
    const auto* backdrop = content_ ? qobject_cast<ArrowBackdropView*>(content_.data()) : nullptr;
    if (!backdrop && content_) backdrop = content_->findChild<ArrowBackdropView*>(QString(), Qt::FindDirectChildrenOnly);
    if (!backdrop) {
        clearMask();
        return;
    }
    const ShapeSource source{backdrop->size(), backdrop->arrowX(), backdrop->arrowEdge()};
    if (shapeSource_ != source) {
        shapeRegion_ = QRegion(backdrop->shape().toFillPolygon().toPolygon());
        shapeSource_ = source;
    }
    setMask(shapeRegion_);
}

void PanelWindow::setIgnoresMouseEvents(bool ignores) {
    setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
}

void PanelWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && onResignKey) onResignKey();
}

// Escape reaches the window when the focused control does not use it.
void PanelWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && onCancel) {
        onCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PanelWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Sent before the window is mapped: it appears clipped.
    applyShape();
}

void PanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content_) content_->setGeometry(rect());
    updateShape();
}
