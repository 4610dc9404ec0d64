#pragma once

// A lock that keeps the machine from sleeping, also with its lid closed, for as long as it is held.
// It ends with the process at the latest, so a crash never leaves the machine sleepless. One
// process-wide holder keeps it (`Platform::sleepLock()`); every call may come from any thread.
class SleepLock {
public:
    virtual ~SleepLock() = default;

    // Takes the lock unless it is already held. With `mayAsk` the system may ask the user to
    // authorize it (an administrator's password where its policy wants one); without, it is taken
    // only where no one needs to be asked. True when granted (or already held).
    virtual bool take(bool mayAsk) = 0;
    // Lets go of the lock; nothing when it is not held.
    virtual void release() = 0;
    // Whether the system lists our lock as in force.
    virtual bool isHeld() = 0;
    // Whether the lock can be taken without asking anyone.
    virtual bool canTakeWithoutAsking() = 0;
};
