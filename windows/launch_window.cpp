/*
 * Hosts one content widget in a frameless window of fixed size and turns several ways of closing
 * it into the same signal. The window manager's close, Escape and the drawn control emit
 * closeRequested; hiding through dismiss is left to whoever handles that signal. Dragging is
 * offered to the window system first. If that declines, an offset is kept from press to release
 * and the window moves itself; closing, Escape and dismissing also clear that offset, so a drag
 * cannot carry over into the next showing.
 */
#include "windows/launch_window.h"

#include "platform/localization.h"
#include "platform/platform.h"
#include "platform/screen_provider.h"
#include "ui/palette.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {

constexpr double kMarkInset = 3.5;  // the cross's arms end this far inside the circle's box
constexpr double kMarkWidth = 1.2;
constexpr double kRimWidth = 0.5;

QColor closeFill(bool pressed) {
    return pressed ? Palette::launchCloseFillPressed : Palette::launchCloseFill;
}

}  // namespace

// The content must not be null. Reparenting makes the window its owner, and as no layout is used,
// its geometry is set here and again on each resize.
LaunchWindow::LaunchWindow(QWidget* content, const QSize& size, const Options& options)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), content_(content) {
    setObjectName(QStringLiteral("launchWindow"));
    if (!options.role.isEmpty()) setWindowRole(options.role);
    setWindowTitle(options.title);
    setFixedSize(size);
    content_->setParent(this);
    content_->setGeometry(rect());
    setFocusProxy(content_);
    if (options.closeControl) {
        closeControl_ = new LaunchCloseControl(this);
        connect(closeControl_, &LaunchCloseControl::clicked, this, [this] { Q_EMIT closeRequested(true); });
        // The content covers the whole window, so the control has to lie above it to be seen and
        // clicked.
        closeControl_->raise();
    }
}

QRect LaunchWindow::closeControlGeometry() const {
    return closeControl_ ? closeControl_->geometry() : QRect();
}

QRect LaunchWindow::centredFrame(const QSize& size, const QRect& available) {
    // Rounding down keeps odd differences consistent on either side of zero: 500 in 1001 gives
    // 250.5 and so 250, while 1000 in 901 gives -49.5 and so -50, where a plain cast would give
    // -49.
    const int x = available.x() + static_cast<int>(std::floor((available.width() - size.width()) / 2.0));
    const int y = available.y() + static_cast<int>(std::floor((available.height() - size.height()) / 2.0));
    return {QPoint(x, y), size};
}

// The platform's provider is asked first and Qt's primary screen second. With neither, the result
// is empty and present shows the window without moving it.
std::optional<QRect> LaunchWindow::primaryAvailableArea() {
    if (const std::optional<ScreenInfo> primary = Platform::screenProvider().primary())
        return primary->availableFrame.toAlignedRect();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry();
    return std::nullopt;
}

// The move comes before the show, so the window does not appear in one place and jump to another.
// The constructor has already fixed the size, which makes centring valid before the first show.
void LaunchWindow::present() {
    if (const std::optional<QRect> available = primaryAvailableArea())
        move(centredFrame(size(), *available).topLeft());
    show();
    raise();
    activateWindow();
    content_->setFocus(Qt::ActiveWindowFocusReason);
}

void LaunchWindow::dismiss() {
    dragOffset_.reset();
    hide();
}

void LaunchWindow::closeEvent(QCloseEvent* event) {
    // A close from outside (the window manager, or the application quitting, which closes every
    // window first and stops if one refuses) goes through the owner, which dismisses the window.
    // Only the window manager's close arrives as a spontaneous event; the quit closes from code.
    dragOffset_.reset();
    Q_EMIT closeRequested(event->spontaneous());
    event->accept();
}

void LaunchWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    dragOffset_.reset();
    Q_EMIT closeRequested(true);
}

void LaunchWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The window manager moves the window where it can (and keeps it on screen); else we do.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    // The offset is taken from the frame's corner because move places the frame. A press at (510,
    // 320) on a frame at (500, 300) stores (10, 20), and a pointer at (530, 340) then moves the
    // window to (520, 320).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void LaunchWindow::mouseMoveEvent(QMouseEvent* event) {
    if (dragOffset_) move(event->globalPosition().toPoint() - *dragOffset_);
}

void LaunchWindow::mouseReleaseEvent(QMouseEvent*) {
    dragOffset_.reset();
}

void LaunchWindow::resizeEvent(QResizeEvent* event) {
    content_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

LaunchCloseControl::LaunchCloseControl(QWidget* parent) : KeyboardButton(localized(QStringLiteral("Close")), parent) {
    setObjectName(QStringLiteral("launchCloseControl"));
    const int hit = static_cast<int>(kHitSize);
    // The square starts at 14 - 20 / 2 = 4, so it covers 4 to 24 on both axes, more than the
    // 12-wide circle it paints.
    const int origin = static_cast<int>(kCentre - kHitSize / 2);
    setGeometry(origin, origin, hit, hit);
    setAttribute(Qt::WA_Hover);
}

void LaunchCloseControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(width() / 2.0 - kDiameter / 2, height() / 2.0 - kDiameter / 2, kDiameter, kDiameter);
    painter.setPen(QPen(Palette::launchCloseRim, kRimWidth));
    painter.setBrush(closeFill(isDown()));
    // The pen straddles its path, so half its width is taken off each side to keep the rim inside
    // the circle's box.
    painter.drawEllipse(circle.adjusted(kRimWidth / 2, kRimWidth / 2, -kRimWidth / 2, -kRimWidth / 2));
    if (!hovered_ && !isDown() && !showsFocusRing()) return;
    // Insets of 3.5 leave a 5 by 5 box from the circle's 12, and the two strokes are its
    // diagonals.
    const QRectF mark = circle.adjusted(kMarkInset, kMarkInset, -kMarkInset, -kMarkInset);
    painter.setPen(QPen(Palette::launchCloseMark, kMarkWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(mark.topLeft(), mark.bottomRight());
    painter.drawLine(mark.topRight(), mark.bottomLeft());
}

void LaunchCloseControl::enterEvent(QEnterEvent* event) {
    KeyboardButton::enterEvent(event);
    hovered_ = true;
    update();
}

void LaunchCloseControl::leaveEvent(QEvent* event) {
    KeyboardButton::leaveEvent(event);
    hovered_ = false;
    update();
}
