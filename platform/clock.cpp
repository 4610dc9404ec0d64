#include "platform/clock.h"

Clock& Clock::system() {
    // Never destroyed: exit() destroys statics while worker threads (a device read, say) may still
    // ask the time, and a destroyed clock there is undefined behaviour.
    static auto* clock = new SystemClock;
    return *clock;
}
