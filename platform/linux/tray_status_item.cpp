#include "platform/linux/tray_status_item.h"

#include "platform/linux/x11_connection.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// How far around the icon the tray's ground is read, in pixels.
constexpr int kGroundMargin = 3;
// The fewest ground pixels that decide anything.
constexpr int kLeastGroundPixels = 8;
constexpr int kDarkBelowGrey = 128;
// An embedded icon is placed by the tray a moment after it is shown.
constexpr int kEmbedSettleMs = 400;

// The screen rectangle of the tray's own window: the top-level window the tray embedded the icon
// in, found from the icon's window up to the root. Nothing off X11 or when it cannot be told.
std::optional<QRect> trayWindowAround(const QRect& icon) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return std::nullopt;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    const auto found = std::find_if(widgets.cbegin(), widgets.cend(), [&icon](const QWidget* widget) {
        return widget->inherits("QSystemTrayIconSys") && widget->testAttribute(Qt::WA_WState_Created) &&
               QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) == icon;
    });
    if (found == widgets.cend()) return std::nullopt;
    const X11Connection x11;
    if (!x11.isOpen()) return std::nullopt;
    auto window = static_cast<xcb_window_t>((*found)->winId());
    // Up to the root's child, a few levels at most (the tray's socket, its box, its window).
    constexpr int kMostLevels = 8;
    for (int level = 0; level < kMostLevels; ++level) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(x11.get(), xcb_query_tree(x11.get(), window), nullptr);
        if (tree == nullptr) return std::nullopt;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == x11.root() || parent == XCB_WINDOW_NONE) break;
        window = parent;
    }
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(x11.get(), xcb_get_geometry(x11.get(), window), nullptr);
    if (geometry == nullptr) return std::nullopt;
    const QSize size(geometry->width, geometry->height);
    std::free(geometry);
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        x11.get(), xcb_translate_coordinates(x11.get(), window, x11.root(), 0, 0), nullptr);
    if (place == nullptr) return std::nullopt;
    const QRect rect(QPoint(place->dst_x, place->dst_y), size);
    std::free(place);
    return rect;
}

}  // namespace

TrayStatusItem::TrayStatusItem(const QString& title, QObject* parent) : StatusItem(parent) {
    icon_.setToolTip(title);
    // Every button does what a click does, as on a StatusNotifierItem host: the item has no menu
    // and no second action. A quick second click arrives as a double click.
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
            case QSystemTrayIcon::Trigger:
            case QSystemTrayIcon::DoubleClick:
            case QSystemTrayIcon::MiddleClick:
            case QSystemTrayIcon::Context:
                Q_EMIT activated(iconCentre());
                return;
            case QSystemTrayIcon::Unknown:
                return;
        }
    });
    lastAlive_ = isAlive();
}

QPoint TrayStatusItem::iconCentre() const {
    // The embedded icon's place on the screen, so the panel's arrow points at its middle wherever
    // the click fell; the pointer where the tray does not tell it.
    const QRect icon = icon_.geometry();
    return icon.isValid() ? icon.center() : QCursor::pos();
}

void TrayStatusItem::setPictures(const QList<QImage>& squares) {
    quint64 key = 0;
    for (const QImage& square : squares) key = key * 31 + static_cast<quint64>(square.cacheKey());
    if (hasPictures_ && key == picturesKey_) return;
    QIcon icon;
    for (const QImage& square : squares) {
        if (!square.isNull()) icon.addPixmap(QPixmap::fromImage(square));
    }
    if (icon.isNull()) return;
    picturesKey_ = key;
    hasPictures_ = true;
    icon_.setIcon(icon);
    showWhenReady();
}

void TrayStatusItem::showWhenReady() {
    const bool show = wantsVisible_ && hasPictures_ && !removed_;
    if (show != icon_.isVisible()) icon_.setVisible(show);
    verify();
}

void TrayStatusItem::setToolTip(const QString& title, const QString& text) {
    icon_.setToolTip(text.isEmpty() ? title : title + "\n" + text);
}

void TrayStatusItem::setVisible(bool visible) {
    if (removed_) return;
    wantsVisible_ = visible;
    showWhenReady();
}

bool TrayStatusItem::isAlive() const {
    return !removed_ && icon_.isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayStatusItem::removeFromStatusBar() {
    removed_ = true;
    icon_.hide();
    verify();
}

void TrayStatusItem::verify() {
    readGround();
    if (isAlive() == lastAlive_) return;
    lastAlive_ = isAlive();
    Q_EMIT aliveChanged(lastAlive_);
    if (lastAlive_) QTimer::singleShot(kEmbedSettleMs, this, &TrayStatusItem::readGround);
}

std::optional<bool> TrayStatusItem::groundIsDark(const QImage& area, const QRect& icon) {
    // The tray's own colour is the commonest grey around the icon: its neighbours' icons and their
    // rims vary, its ground does not.
    constexpr int kBuckets = 16;
    std::array<int, kBuckets> counts{};
    int seen = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            if (icon.contains(x, y)) continue;
            const QRgb pixel = area.pixel(x, y);
            if (qAlpha(pixel) < 128) continue;
            ++counts[static_cast<size_t>(qGray(pixel) * kBuckets / 256)];
            ++seen;
        }
    }
    if (seen < kLeastGroundPixels) return std::nullopt;
    const auto commonest = std::max_element(counts.begin(), counts.end());
    return (commonest - counts.begin()) * 256 / kBuckets < kDarkBelowGrey;
}

void TrayStatusItem::readGround() {
    if (!isAlive()) return;
    const QRect icon = icon_.geometry();
    QScreen* screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (screen == nullptr) return;
    // The tray's window where it can be found, else a margin around the icon.
    const QRect tray = trayWindowAround(icon).value_or(
        icon.adjusted(-kGroundMargin, -kGroundMargin, kGroundMargin, kGroundMargin));
    const QRect around = tray.united(icon).intersected(screen->geometry());
    const QPoint inScreen = around.topLeft() - screen->geometry().topLeft();
    const QImage area =
        screen->grabWindow(0, inScreen.x(), inScreen.y(), around.width(), around.height()).toImage();
    if (area.isNull()) return;
    const std::optional<bool> dark = groundIsDark(area, icon.translated(-around.topLeft()));
    if (!dark || dark == groundIsDark_) return;
    groundIsDark_ = dark;
    Q_EMIT groundChanged();
}
