#pragma once

#include <QString>

#include <memory>

// Keeps the display and the system from idling into sleep while a hold is alive, and puts the
// display to sleep on request. Holds are counted: the system's inhibition is asked for when the
// first hold begins and given back when the last one ends; it ends with the process at the latest.
// One process-wide instance (`Platform::displayAwake()`), used on the main thread.
class DisplayAwake {
public:
    // One hold; destroying it ends it.
    class Hold {
    public:
        explicit Hold(DisplayAwake& owner) : owner_(owner) {}
        ~Hold() { owner_.endHold(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        DisplayAwake& owner_;
    };

    virtual ~DisplayAwake() = default;

    // Begins a hold; the first one asks the system, giving `reason` for it. Returns at once.
    std::unique_ptr<Hold> begin(const QString& reason);
    // Whether any hold is alive.
    bool isHeld() const { return holds_ > 0; }
    // The reason the system was given for the holds alive now.
    const QString& reason() const { return reason_; }

    // Puts the display to sleep now; returns at once without waiting for the result.
    virtual void sleepDisplayNow() = 0;

protected:
    // The system's side: asked when the first hold begins and when the last one ends. Both return at
    // once; a grant that arrives after the release is given back.
    virtual void holdSystem(const QString& reason) = 0;
    virtual void releaseSystem() = 0;

private:
    void endHold();

    int holds_ = 0;
    QString reason_;
};
