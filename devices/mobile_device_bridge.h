#pragma once

#include "devices/ios_device.h"
#include "platform/concurrent_queue.h"
#include "platform/date.h"
#include "platform/scheduler.h"

#include <QList>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <semaphore>
#include <type_traits>

// The link to the user's iOS devices: follows their attaching and detaching, reads their batteries
// and publishes one list. One process-wide instance, built on first use and never freed. On Linux
// the link is libimobiledevice; until that backend is built the link is unavailable and the list
// stays empty.
class MobileDeviceBridge : public QObject {
    Q_OBJECT

public:
    static constexpr double kRefreshIntervalSeconds = 12;
    // A reading of a device that went away stays listed until it is this old …
    static constexpr double kLingerAgeSeconds = 1800;
    // … and never for less than this after the device went.
    static constexpr double kLingerMinimumSeconds = 45;
    // A device leaves the list at this many failed re-reads in a row.
    static constexpr int kFailuresBeforeDrop = 3;

    // A reading held after its device went away, listed while `until` is later than now.
    struct Lingering {
        IOSDevice device;
        Date until;

        bool operator==(const Lingering&) const = default;
    };

    // The outcome of one failed read: the count of failed reads in a row, and whether the device
    // leaves the list now.
    struct FailedRead {
        int failedReads = 0;
        bool drops = false;

        bool operator==(const FailedRead&) const = default;
    };

    static MobileDeviceBridge& shared();
    explicit MobileDeviceBridge(Scheduler& scheduler, QObject* parent = nullptr);
    ~MobileDeviceBridge() override;

    const QList<IOSDevice>& devices() const { return devices_; }
    // Whether the link to the devices could be set up.
    bool available() const { return available_; }
    // The 12 s re-read; present exactly while the Devices tab shows.
    Scheduler::Timer* refreshTimer() const { return refreshTimer_.get(); }

    // Re-reads every attached device now and every 12 s; nothing while already running.
    void startPeriodic();
    // The re-read off (with its energy-log line when it ran).
    void stopPeriodic();
    // Queues one re-read of every attached device.
    void refresh();

    // --- The rules of the list, on given values ---

    // The hold deadline of a reading: 45 s from now, or until the reading is 1800 s old when that is
    // later (a device that never gave a percent gets the 45 s).
    static Date lingerUntil(const IOSDevice& device, Date now);
    // The one list the bridge publishes: one record per id among the live readings (the one with
    // diagnostics, else a wired one over one through the network, else the later), then every held
    // reading still in its window whose id no live reading has; in device order.
    static QList<IOSDevice> mergeDevices(const QList<IOSDevice>& devices, const QList<Lingering>& lingering,
                                         Date now);
    // Whether `a` lists before `b`: by the phone's name (a watch's paired phone, else the device's
    // own name), a phone before the watches read through it, then by name, then by id, so two
    // devices of one name keep their places between publishes. Texts compare in the text order.
    static bool deviceOrder(const IOSDevice& a, const IOSDevice& b);
    // A watch re-read through its phone without a percent keeps the percent, charging state and
    // read time of the previous reading of the same id; a fresh percent always wins.
    static IOSDevice carryWatchLevel(const IOSDevice& fresh, const std::optional<IOSDevice>& previous);
    // The rule above for a phone's new watch list, each watch against the first previous one of its id.
    static QList<IOSDevice> carryWatchLevels(const QList<IOSDevice>& fresh, const QList<IOSDevice>& previous);
    // One failed read, given the failed reads in a row so far: a read that does not count (at attach)
    // changes nothing; one that counts adds one, and from the third on the device leaves the list
    // (it stays attached and is read again; a read with a percent starts the count anew).
    static FailedRead noteFailure(int failedReads, bool counts);

    // Runs `work` on `queue` and waits for its result at most `seconds`; none when the time passes.
    // The work is never cancelled: its result box and the semaphore are shared with it, so a late
    // work writes into memory that still exists, and nobody reads it. `work` returns an optional.
    template <typename Work>
    static std::invoke_result_t<Work> runWithDeadline(ConcurrentQueue& queue, double seconds, Work work);

Q_SIGNALS:
    void devicesChanged();

private:
    Scheduler& scheduler_;
    QList<IOSDevice> devices_;
    bool available_ = false;
    std::unique_ptr<Scheduler::Timer> refreshTimer_;
};

template <typename Work>
std::invoke_result_t<Work> MobileDeviceBridge::runWithDeadline(ConcurrentQueue& queue, double seconds,
                                                               Work work) {
    using Result = std::invoke_result_t<Work>;
    struct Handoff {
        Result box;
        std::binary_semaphore done{0};
    };
    auto handoff = std::make_shared<Handoff>();
    queue.async([handoff, work = std::move(work)]() mutable {
        handoff->box = work();
        handoff->done.release();
    });
    constexpr double kLongestWaitSeconds = 86400;  // keeps the conversion below defined
    const double waitSeconds = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, kLongestWaitSeconds);
    const auto wait =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(waitSeconds));
    if (!handoff->done.try_acquire_for(wait)) return Result{};
    // The release above orders the work's write of the box before this read.
    return handoff->box;
}
