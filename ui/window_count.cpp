#include "ui/window_count.h"

namespace WindowCount {

namespace {
// Main-thread state, shared by every window and quit path.
qint64 gOpenWindows = 0;
ActivationPolicy gPolicy = ActivationPolicy::Accessory;
bool gUserRequestedQuit = false;
}  // namespace

void windowOpened() {
    gOpenWindows += 1;
    if (gPolicy != ActivationPolicy::Regular) gPolicy = ActivationPolicy::Regular;
}

void windowClosed() {
    if (gOpenWindows <= 1) {
        gOpenWindows = 0;
        gPolicy = ActivationPolicy::Accessory;
        return;
    }
    gOpenWindows -= 1;
}

qint64 openWindowCount() {
    return gOpenWindows;
}
ActivationPolicy activationPolicy() {
    return gPolicy;
}

void requestQuit() {
    gUserRequestedQuit = true;
}
bool userRequestedQuit() {
    return gUserRequestedQuit;
}

}  // namespace WindowCount
