#include "ui/window_count.h"

namespace WindowCount {

namespace {
// Main-thread state, shared by every window and quit path.
qint64 gOpenWindows = 0;
bool gUserRequestedQuit = false;
}  // namespace

Guard::Guard(QObject* window) : QObject(window) {
    gOpenWindows += 1;
}

Guard::~Guard() {
    gOpenWindows -= 1;
}

qint64 openWindowCount() {
    return gOpenWindows;
}

void requestQuit() {
    gUserRequestedQuit = true;
}
bool userRequestedQuit() {
    return gUserRequestedQuit;
}

}  // namespace WindowCount
