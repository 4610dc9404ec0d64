#pragma once

#include "platform/status_item.h"

#include <QImage>
#include <QRect>
#include <QSystemTrayIcon>

#include <optional>

// A status item in an XEmbed system tray, for desktops without a StatusNotifierItem host. The tray
// decides the icon's size, a square: the icon holds every square picture and the tray takes the
// one for its size. The icon is shown once it has its pictures (a tray shown an icon without any
// draws an empty box). Alive while the tray exists and embeds the icon.
class TrayStatusItem final : public StatusItem {
    Q_OBJECT

public:
    explicit TrayStatusItem(const QString& title, QObject* parent = nullptr);

    void setPictures(const QList<QImage>& squares) override;
    void setLabel(const QString&) override {}
    void setToolTip(const QString& title, const QString& text) override;
    void setVisible(bool visible) override;
    bool isVisible() const override { return wantsVisible_; }
    bool isAlive() const override;
    void removeFromStatusBar() override;
    void verify() override;
    QString protocolName() const override { return QStringLiteral("XEmbed tray"); }
    std::optional<bool> groundIsDark() const override { return groundIsDark_; }
    bool showsOnGround() const override { return true; }

    // Whether the ground around `icon` in `area` (a picture of the tray's window, the icon's
    // rectangle inside it) is dark, by the commonest grey outside the icon, so neighbours' icons
    // do not sway it; nothing when too few of its pixels can be seen.
    static std::optional<bool> groundIsDark(const QImage& area, const QRect& icon);

private:
    void showWhenReady();
    // Reads the tray's background around the embedded icon from the screen.
    void readGround();
    QPoint iconCentre() const;

    QSystemTrayIcon icon_;
    quint64 picturesKey_ = 0;
    bool hasPictures_ = false;
    bool wantsVisible_ = true;
    bool removed_ = false;
    bool lastAlive_ = false;
    std::optional<bool> groundIsDark_;
};
