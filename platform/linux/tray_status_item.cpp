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
    icon_.show();
    lastAlive_ = isAlive();
}

void TrayStatusItem::setImage(const QImage& image) {
    image_ = image;
    icon_.setIcon(QIcon(QPixmap::fromImage(image)));
}

void TrayStatusItem::setToolTip(const QString& title, const QString& text) {
    icon_.setToolTip(text.isEmpty() ? title : title + "\n" + text);
}

void TrayStatusItem::setVisible(bool visible) {
    if (removed_) return;
    icon_.setVisible(visible);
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
