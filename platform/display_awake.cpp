/*
 * Only the hold count's steps from 0 to 1 and back reach the system; later reasons are dropped.
 */
#include "platform/display_awake.h"

std::unique_ptr<DisplayAwake::Hold> DisplayAwake::begin(const QString& reason) {
    if (holds_++ == 0) {
        reason_ = reason;
        holdSystem(reason);
    }
    return std::make_unique<Hold>(*this);
}

void DisplayAwake::endHold() {
    if (holds_ > 0 && --holds_ == 0) releaseSystem();
}
