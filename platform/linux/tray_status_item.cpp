#include "platform/linux/tray_status_item.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>

TrayStatusItem::TrayStatusItem(const QString& title, QObject* parent) : StatusItem(parent) {
    icon_.setToolTip(title);
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger) return;
        // The tray tells no click position; the pointer is where the click was.
        Q_EMIT activated(QCursor::pos());
    });
    lastAlive_ = isAlive();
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
