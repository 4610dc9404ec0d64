#pragma once

#include "platform/screen_provider.h"

class QScreen;

// Qt's screens. Linux screens have no cutout: the top inset is 0 and there are no strips beside
// one; the top panel's height is how far the available geometry's top lies below the screen's.
// Compositing is the owner of the EWMH selection _NET_WM_CM_S<n> on X11, always on Wayland.
class LinuxScreenProvider final : public ScreenProvider {
    Q_OBJECT

public:
    explicit LinuxScreenProvider(QObject* parent = nullptr);

    QList<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> primary() const override;
    bool compositorRunning() const override;

    static ScreenInfo describe(const QScreen& screen);

private:
    void follow(QScreen* screen);
};
