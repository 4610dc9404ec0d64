#include "alerts/island_window.h"

#include "alerts/notch_stage_view.h"
#include "platform/platform.h"
#include "platform/screen_provider.h"
#include "platform/window_hints.h"
#include "ui/palette.h"

#include <QGuiApplication>
#include <QRegion>

namespace {

QRegion regionOf(const QPainterPath& shape) {
    return QRegion(shape.toFillPolygon().toPolygon());
}

}  // namespace

IslandWindow::IslandWindow(NotchStage& stage, std::function<void()> onDismiss)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
    setObjectName(QStringLiteral("islandWindow"));
    // How scripts and tests find the window on X11 (WM_WINDOW_ROLE); nobody sees it.
    setWindowRole(QStringLiteral("brightwell-island"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    translucent_ = Platform::screenProvider().compositorRunning();
    if (translucent_) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // The island's soft edge blends into the window's own background where the shape cuts it.
        QPalette dark = palette();
        dark.setColor(QPalette::Window, Palette::islandBase);
        setPalette(dark);
    }
    view_ = new NotchStageView(stage, std::move(onDismiss), this);
    view_->setTranslucent(translucent_);
    view_->setAnimated(true);
    connect(view_, &NotchStageView::shapeChanged, this, &IslandWindow::updateShape);
}

void IslandWindow::place(const QRectF& frame) {
    setGeometry(frame.toAlignedRect());
}

void IslandWindow::showWithoutActivating() {
    wanted_ = true;
    winId();  // the native window, for its shapes
    WindowHints::nameNoTransientParent(this);
    updateShape();
}

void IslandWindow::resizeEvent(QResizeEvent* event) {
    view_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void IslandWindow::updateShape() {
    if (!wanted_) return;
    const QRegion island = regionOf(view_->islandShape());
    if (translucent_) {
        if (!isVisible()) show();
        WindowHints::setInputShape(this, island);
        return;
    }
    // Without a compositor the window is only what its shape keeps; an empty mask would keep it
    // all, so a window with nothing to show is unmapped instead.
    if (island.isEmpty()) {
        if (isVisible()) hide();
        return;
    }
    setMask(island);
    if (!isVisible()) show();
}
