#include "platform/linux/tray_status_item.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>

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
    if (isAlive() == lastAlive_) return;
    lastAlive_ = isAlive();
    Q_EMIT aliveChanged(lastAlive_);
}
