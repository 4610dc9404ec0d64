#pragma once

#include "platform/display_awake.h"
#include "platform/sleep_lock.h"

#include <QStringList>

// A sleep lock whose grants the test sets; it keeps a log of what was asked of it.
class FakeSleepLock final : public SleepLock {
public:
    bool grantsWithoutAsking = true;
    bool grantsWhenAsked = true;
    bool held = false;
    QStringList calls;  // "take", "take asking", "release"

    bool take(bool mayAsk) override {
        calls << (mayAsk ? "take asking" : "take");
        if (held) return true;
        held = grantsWithoutAsking || (mayAsk && grantsWhenAsked);
        return held;
    }
    void release() override {
        calls << "release";
        held = false;
    }
    bool isHeld() override { return held; }
    bool canTakeWithoutAsking() override { return grantsWithoutAsking; }
};

// A display hold that counts what it asks of the system.
class FakeDisplayAwake final : public DisplayAwake {
public:
    int systemHolds = 0;
    int systemReleases = 0;
    int displaySleeps = 0;
    QString lastReason;

    void sleepDisplayNow() override { ++displaySleeps; }

protected:
    void holdSystem(const QString& reason) override {
        ++systemHolds;
        lastReason = reason;
    }
    void releaseSystem() override { ++systemReleases; }
};
