#pragma once

#include "platform/date.h"

#include <QObject>

#include <optional>

// Keeps the display awake while the lid is open, until turned off or for a chosen time. Off at
// start; the status item shows its mug while this mode (or the lid-closed mode) is on. Holding the
// desktop's inhibition comes with the keep-awake work; for now the mode can only be shown.
class KeepAwake : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool active() const { return active_; }
    std::optional<Date> endsAt() const { return endsAt_; }
    qint64 selectedMinutes() const { return selectedMinutes_; }

    // For the render modes: shows the mode on or off with a duration, holding nothing.
    void setPreviewState(bool active, qint64 minutes);

Q_SIGNALS:
    // Before any published value changes, and after.
    void willChange();
    void changed();

private:
    bool active_ = false;
    std::optional<Date> endsAt_;
    qint64 selectedMinutes_ = 0;
};
