/*
 * Maps three environment variables to a platform choice through a function that touches no
 * environment itself, then writes any chosen platform back, which has to happen before the
 * application object reads it.
 */
#include "platform/qt_platform_choice.h"

#include <cstdio>

QtPlatformChoice QtPlatformChoice::choose(bool hasDisplay, bool hasWaylandDisplay, bool userChosePlatform) {
    if (userChosePlatform) return {};
    if (hasDisplay) return {"xcb", false};
    // With neither display variable set, both fields stay empty and nothing is changed or printed.
    return {{}, hasWaylandDisplay};
}

void QtPlatformChoice::applyToEnvironment() {
    const QtPlatformChoice choice =
        choose(!qEnvironmentVariableIsEmpty("DISPLAY"), !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"),
               !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"));
    if (!choice.platform.isEmpty()) qputenv("QT_QPA_PLATFORM", choice.platform);
    if (choice.warnsNoXWayland) std::fputs(kNoXWaylandWarning, stderr);
}
