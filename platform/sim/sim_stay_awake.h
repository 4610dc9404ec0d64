#pragma once

#include "platform/display_awake.h"
#include "platform/sleep_lock.h"

#include <QMutex>
#include <QString>

// The simulated machine's sleep lock. Whether it may be taken comes from "sleeplock.json":
// { "withoutAsking": <Boolean>, "whenAsked": <Boolean> } (a missing file or member: no). The held
// state lives in memory; taking and releasing it are reported on standard error as
// "[qa] sleep lock taken" and "[qa] sleep lock released".
class SimSleepLock final : public SleepLock {
public:
    static constexpr const char* kFile = "sleeplock.json";

    explicit SimSleepLock(QString folder) : folder_(std::move(folder)) {}

    bool take(bool mayAsk) override;
    void release() override;
    bool isHeld() override;
    bool canTakeWithoutAsking() override;

private:
    bool grant(const char* member) const;

    QString folder_;
    QMutex mutex_;  // the launch recovery may release the lock from its worker
    bool isHeld_ = false;
};

// The simulated display: holds and display sleep are only reported on standard error, as
// "[qa] display awake on", "[qa] display awake off" and "[qa] display sleep".
class SimDisplayAwake final : public DisplayAwake {
public:
    void sleepDisplayNow() override;

protected:
    void holdSystem(const QString& reason) override;
    void releaseSystem() override;
};
