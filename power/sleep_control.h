#pragma once

#include <QByteArray>

#include <atomic>

class SleepLock;

// Switches the machine's lid-closed sleep off and on, and reads it back. Three interchangeable
// variants: the two real ones hold nothing themselves (the process-wide sleep lock does) and differ
// only in whether the user may be asked; the mock changes nothing on the machine.
class SleepControl {
public:
    virtual ~SleepControl() = default;

    // Whether sleep can be switched back on without anyone present.
    virtual bool clearsUnattended() const = 0;
    // Disables (true) or enables (false) sleep, then reads the state back; true when it is as asked.
    virtual bool setSleepDisabled(bool disabled) = 0;
    // Whether sleep is disabled now.
    virtual bool readSleepDisabled() = 0;

    // The power-management status text's rule: the last field of the first line that mentions
    // "SleepDisabled" is "1". Anything else (no such line, no value, not UTF-8) reads as enabled.
    static bool parsePmsetSleepDisabled(const QByteArray& output);
};

// The real controls hold nothing themselves: they switch the process-wide sleep lock, taking it with
// or without letting the system ask the user, and read the result back from the system.
class LockSleepControl : public SleepControl {
public:
    bool setSleepDisabled(bool disabled) override;
    bool readSleepDisabled() override;

protected:
    LockSleepControl(SleepLock& lock, bool mayAsk) : lock_(lock), mayAsk_(mayAsk) {}

private:
    SleepLock& lock_;
    bool mayAsk_;
};

// Takes the sleep lock only where no one needs to be asked, so it can also end sessions unattended.
class AuthorizedSleepControl final : public LockSleepControl {
public:
    explicit AuthorizedSleepControl(SleepLock& lock) : LockSleepControl(lock, false) {}
    AuthorizedSleepControl();  // on the platform's lock

    bool clearsUnattended() const override { return true; }
};

// May ask the user to authorize the lock at every start. Counts as needing the user present, as a
// control that asks always does, although letting the lock go never asks on Linux.
class InteractiveSleepControl final : public LockSleepControl {
public:
    explicit InteractiveSleepControl(SleepLock& lock) : LockSleepControl(lock, true) {}
    InteractiveSleepControl();  // on the platform's lock

    bool clearsUnattended() const override { return false; }
};

// Remembers the requested state and changes nothing (the self-test, the render modes and tests).
// Shared by its holders; safe to use from the launch recovery's worker as well.
class MockSleepControl final : public SleepControl {
public:
    MockSleepControl(bool clearsUnattended, bool disabled) : clearsUnattended_(clearsUnattended), disabled_(disabled) {}

    bool clearsUnattended() const override { return clearsUnattended_; }
    bool setSleepDisabled(bool disabled) override {
        disabled_ = disabled;
        return true;
    }
    bool readSleepDisabled() override { return disabled_; }

    bool disabled() const { return disabled_; }

private:
    std::atomic<bool> clearsUnattended_;
    std::atomic<bool> disabled_;
};
