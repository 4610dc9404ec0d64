#pragma once

#include "platform/clock.h"
#include "platform/date.h"
#include "platform/display_awake.h"
#include "platform/scheduler.h"

#include <QObject>

#include <memory>
#include <optional>

// Keeps the display (and with it the system) awake while the lid is open, until turned off or for a
// chosen number of minutes. It holds one display-awake hold however often it is started; nothing is
// changed in the system's settings, and the hold ends with the process. The status item shows its
// mug while this mode (or the lid-closed mode) is on.
class KeepAwake : public QObject {
    Q_OBJECT

public:
    static inline const QString kReason = QStringLiteral("Keep display awake (Brightwell)");

    // On the platform's display hold and the main loop.
    explicit KeepAwake(QObject* parent = nullptr);
    KeepAwake(DisplayAwake& display, Scheduler& scheduler, const Clock& clock, QObject* parent = nullptr);
    ~KeepAwake() override;

    bool active() const { return active_; }
    std::optional<Date> endsAt() const { return endsAt_; }
    qint64 selectedMinutes() const { return selectedMinutes_; }
    // Whether the display is being kept awake right now (the preview shows the mode without it).
    bool isHolding() const { return token_ != nullptr; }

    // On for `minutes` (below 1: until turned off). A start while on only changes the duration.
    void start(qint64 minutes);
    // Off; nothing visible changes when already off.
    void stop();
    // For the render modes: shows the mode on or off with a duration, holding nothing.
    void setPreviewState(bool active, qint64 minutes);

Q_SIGNALS:
    // Before any published value changes, and after.
    void willChange();
    void changed();

private:
    DisplayAwake& display_;
    Scheduler& scheduler_;
    const Clock& clock_;
    bool active_ = false;
    std::optional<Date> endsAt_;
    qint64 selectedMinutes_ = 0;
    std::unique_ptr<DisplayAwake::Hold> token_;
    std::unique_ptr<QObject> offWork_;  // the pending timed end; destroying it cancels it
};
