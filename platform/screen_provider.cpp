/*
 * Derives the top panel's height from a screen's two rectangles, never negative.
 */
#include "platform/screen_provider.h"

#include <algorithm>

double ScreenInfo::menuBarHeight() const {
    return std::max(0.0, availableFrame.top() - frame.top());
}
