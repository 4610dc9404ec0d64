#include "power/keep_awake.h"

void KeepAwake::setPreviewState(bool active, qint64 minutes) {
    Q_EMIT willChange();
    active_ = active;
    selectedMinutes_ = minutes;
    endsAt_.reset();
    Q_EMIT changed();
}
