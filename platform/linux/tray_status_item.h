#pragma once

#include "platform/status_item.h"

#include <QSystemTrayIcon>

// A status item in an XEmbed system tray, for desktops without a StatusNotifierItem host. The tray
// decides the icon's size (usually a square), so the label is scaled into it. Alive while the tray
// exists and embeds the icon.
class TrayStatusItem final : public StatusItem {
    Q_OBJECT

public:
    explicit TrayStatusItem(const QString& title, QObject* parent = nullptr);

    void setImage(const QImage& image) override;
    QImage image() const override { return image_; }
    void setLabel(const QString&) override {}
    void setToolTip(const QString& title, const QString& text) override;
    void setVisible(bool visible) override;
    bool isVisible() const override { return icon_.isVisible(); }
    bool isAlive() const override;
    void removeFromStatusBar() override;
    void verify() override;
    QString protocolName() const override { return QStringLiteral("XEmbed tray"); }

private:
    QSystemTrayIcon icon_;
    QImage image_;
    bool removed_ = false;
    bool lastAlive_ = false;
};
