#pragma once

#include <QByteArray>

// Which of Qt's window-system platforms the application asks for. The panel places itself next to
// the status item, which a Wayland window cannot do, so in a Wayland session with XWayland
// (DISPLAY set) it takes Qt's X11 platform; the user's own QT_QPA_PLATFORM always wins.
struct QtPlatformChoice {
    QByteArray platform;            // the value for QT_QPA_PLATFORM; empty: leave Qt's choice
    bool warnsNoXWayland = false;   // a Wayland session without XWayland: say so once

    bool operator==(const QtPlatformChoice&) const = default;

    static QtPlatformChoice choose(bool hasDisplay, bool hasWaylandDisplay, bool userChosePlatform);
    // The choice for this process's environment, applied to it (before the application starts);
    // the warning is written to standard error.
    static void applyToEnvironment();

    static constexpr const char* kNoXWaylandWarning =
        "Brightwell: this Wayland session has no XWayland (DISPLAY is not set), so the panel cannot "
        "place itself next to the status item; it opens where the compositor puts it.\n";
};
