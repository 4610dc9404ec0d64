#pragma once

#include "battery/live_reading.h"

#include <QObject>

#include <functional>
#include <optional>

// An observable live reading that republishes only what its change test calls a change, so the
// views that show it redraw only when what they show would differ. It filters by value, not by time.
class LiveValue : public QObject {
    Q_OBJECT

public:
    // (held reading, offered reading) → whether the offered one replaces the held one.
    using ChangeTest =
        std::function<bool(const std::optional<LiveReading>&, const std::optional<LiveReading>&)>;

    explicit LiveValue(ChangeTest changed, QObject* parent = nullptr);

    const std::optional<LiveReading>& reading() const { return reading_; }
    const ChangeTest& changed() const { return changed_; }

    // Offers a reading: it is stored and published only when the change test says so. Returns
    // whether it was taken.
    bool update(const std::optional<LiveReading>& reading);
    // Stores and publishes a reading whatever the change test says.
    void setReading(const std::optional<LiveReading>& reading);

    // The panel shows watts to a tenth and volts to a hundredth: a change at either precision, or
    // a reading appearing or disappearing.
    static bool panelChanged(const std::optional<LiveReading>& held,
                             const std::optional<LiveReading>& offered);
    // The menu bar shows whole watts without a sign: a change of the rounded magnitude, or a reading
    // appearing or disappearing. A change of direction alone is none.
    static bool menuChanged(const std::optional<LiveReading>& held,
                            const std::optional<LiveReading>& offered);

Q_SIGNALS:
    // Emitted before a new reading is stored (the moment to schedule a redraw) …
    void aboutToChange();
    // … and after it was.
    void readingChanged();

private:
    ChangeTest changed_;
    std::optional<LiveReading> reading_;
};
