#pragma once

#include "devices/ios_device.h"
#include "platform/clock.h"
#include "platform/concurrent_queue.h"
#include "platform/date.h"
#include "platform/defaults.h"
#include "platform/mobile_devices.h"
#include "platform/scheduler.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <semaphore>
#include <type_traits>

// The link to the user's iOS devices: follows their attaching and detaching, reads their batteries
// (and those of the watches paired with the phones) and publishes one merged, ordered list. One
// process-wide instance, built on first use and never freed; on Linux the link is libimobiledevice.
//
// Three places, each with its own tables: the main thread (the published list, the readings of the
// attached devices and their watches, the held readings, both timers, saving and restoring); the
// serial work queue "com.kestrin.mobiledevice" (attach, detach, the re-read loop, the attached
// handles, failure counts, skips and the watch caches), which waits for each read; and the
// concurrent io queue "com.kestrin.mobiledevice.io", where the device calls of each read run, so a
// hung read keeps only its own thread. Results reach the main thread in the order they were made.
class MobileDeviceBridge : public QObject {
    Q_OBJECT

public:
    static constexpr double kRefreshIntervalSeconds = 12;
    // Every read must answer within this …
    static constexpr double kReadDeadlineSeconds = 20;
    // … or its device is skipped, each skip counting as a failed read, for this long.
    static constexpr double kSkipSeconds = 120;
    // A phone's watches are read at most this often …
    static constexpr double kWatchReadSpacingSeconds = 60;
    // … and its list of paired watches is asked for again when it is this old.
    static constexpr double kWatchListMaxAgeSeconds = 600;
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

    struct Timing {
        double readDeadlineSeconds = kReadDeadlineSeconds;
        double skipSeconds = kSkipSeconds;
    };

    // While set, nothing is saved (the self-test, the render modes and their demonstration
    // devices). Main thread.
    static inline bool persistenceDisabled = false;
    // Whether a command line runs the self-test or a render mode: "--selftest", or an argument
    // beginning with "--render" or "-uiTestingRender" (the asset sets).
    static bool disablesPersistence(const QStringList& arguments);

    // The shared bridge on the platform's link and the standard settings; under the self-test and
    // the render modes it sets `persistenceDisabled` and restores nothing, else it restores the
    // stored readings one turn of the main loop after it is built.
    static MobileDeviceBridge& shared();
    // A bridge on `link`, keeping its readings in `store` (none: kept nowhere). `clock` is read on
    // every queue and must outlive every read.
    MobileDeviceBridge(Scheduler& scheduler, MobileDevices& link, std::optional<Defaults> store, const Clock& clock,
                       Timing timing, QObject* parent = nullptr);
    // A bridge with no link and nothing kept.
    explicit MobileDeviceBridge(Scheduler& scheduler, QObject* parent = nullptr);
    ~MobileDeviceBridge() override;

    const QList<IOSDevice>& devices() const { return devices_; }
    // Whether the link to the devices is set up: the library loaded and its subscription accepted
    // (set one turn of the main loop after the bridge is built).
    bool available() const { return available_; }
    // The 12 s re-read; present exactly while the Devices tab shows.
    Scheduler::Timer* refreshTimer() const { return refreshTimer_.get(); }
    // The latest reading of each attached device, by attachment; and the held readings, by id.
    const std::map<MobileDeviceKey, IOSDevice>& connected() const { return connected_; }
    const std::map<QString, Lingering>& lingering() const { return lingering_; }

    // Re-reads every attached device now and every 12 s; nothing while already running.
    void startPeriodic();
    // The re-read off (with its energy-log line when it ran).
    void stopPeriodic();
    // Queues one re-read of every attached device; any thread.
    void refresh();
    // Holds again the stored readings read under 1800 s ago, then publishes.
    void restoreReadings();
    // Publishes `devices` as the list and the link as set up (the render modes' demonstration
    // devices; set `persistenceDisabled` first). The next publish from the link replaces them.
    void showDevices(const QList<IOSDevice>& devices);
    // Blocks until every attach, detach and read queued so far has run, then applies their results
    // (for tests).
    void waitForWork();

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

    // --- The per-read rules of the work queue, on given values ---

    // Whether a read of a phone includes its watches: 60 s after the last read that did.
    static bool watchReadDue(Date now, std::optional<Date> lastWatchRead);
    // The paired-watch list to reuse: the one fetched under 600 s ago, else none (ask again).
    static std::optional<QStringList> reusableWatchIDs(Date now, const std::optional<std::pair<QStringList, Date>>& fetched);
    // The placeholder listed for a device that does not trust this computer, read at attach.
    static IOSDevice untrustedPlaceholder(MobileDeviceKey key, bool viaWiFi);

Q_SIGNALS:
    void devicesChanged();
    void availableChanged();

private:
    struct Worker;

    // Main-thread steps, in the order the work queue hands them over.
    void storeReading(const IOSDevice& device, MobileDeviceKey key);
    void storeWatches(MobileDeviceKey key, const QList<IOSDevice>& watches);
    void dropDevice(MobileDeviceKey key);
    void dropAfterFailures(MobileDeviceKey key);
    void hold(const IOSDevice& device, Date now);
    void publish();
    void saveReadings(const QList<IOSDevice>& devices);
    void scheduleLingerSweep();

    Scheduler& scheduler_;
    const Clock& clock_;
    std::optional<Defaults> store_;
    QList<IOSDevice> devices_;
    bool available_ = false;
    std::unique_ptr<Scheduler::Timer> refreshTimer_;
    std::map<MobileDeviceKey, IOSDevice> connected_;
    std::map<MobileDeviceKey, QList<IOSDevice>> watches_;
    std::map<QString, Lingering> lingering_;
    quint64 lingerSweepGeneration_ = 0;  // a sweep scheduled before the latest one does nothing
    std::shared_ptr<Worker> work_;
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
