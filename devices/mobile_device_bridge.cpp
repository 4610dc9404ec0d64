/*
 * Turns attach events, detach events and timed re-reads into one sorted device list. Events and
 * re-reads become jobs of a serial worker, which reads each device under a deadline and posts the
 * results as steps to the main thread. The steps change the connected, watch and held tables
 * there, and publish() rebuilds the list from them, saving and signalling when it differs. Each
 * side touches its own tables, so none needs a lock. The order of the steps matters: a phone's
 * reading must be stored before its watches, and a drop must follow the stores of earlier reads.
 */
#include "devices/mobile_device_bridge.h"

#include "battery/energy_log.h"
#include "devices/mobile_device_read.h"
#include "devices/stored_readings.h"
#include "devices/text_order.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <atomic>

// The work queue's side: the attached handles and what it remembers per attachment. Only the work
// queue touches the tables; the main thread only queues jobs. Jobs hold the tables by a plain
// pointer: the queue is the last member, so it stops before anything else goes.
struct MobileDeviceBridge::Worker {
    Worker(const Clock& clock, Timing timing, QPointer<MobileDeviceBridge> owner)
        : clock(clock), timing(timing), owner(std::move(owner)) {}

    void attached(const MobileDeviceEvent& event);
    void detached(MobileDeviceKey key);
    void refreshAll();
    void readAndStore(MobileDeviceKey key, bool viaWiFi, bool fromRefresh);
    void noteFailure(MobileDeviceKey key);
    // Hands a step to the bridge on the main thread, after every step handed over before it.
    void toMain(std::function<void(MobileDeviceBridge&)> step) const;

    const Clock& clock;
    const Timing timing;
    const QPointer<MobileDeviceBridge> owner;  // made on the main thread, checked there only
    // Set on the bridge's thread and read on the work queue, hence atomic.
    std::atomic<bool> closing{false};
    ConcurrentQueue io{QStringLiteral("com.kestrin.mobiledevice.io")};

    std::map<MobileDeviceKey, std::shared_ptr<MobileDeviceHandle>> refs;
    std::map<MobileDeviceKey, bool> transports;  // true: attached over the network
    // Failures in a row by attachment; a read with a percent sets the entry to 0 and a detach
    // removes it.
    std::map<MobileDeviceKey, int> failedReads;
    // When the last read that asked for watches ended; no entry means the next read asks for them.
    std::map<MobileDeviceKey, Date> lastWatchRead;
    // Until when a device that missed its deadline is skipped without being contacted.
    std::map<MobileDeviceKey, Date> abandonedUntil;
    std::map<MobileDeviceKey, std::pair<QStringList, Date>> watchIDs;
    MobileDeviceRead::WatchMetaTable watchMeta;  // by watch, kept for the run

    SerialQueue queue{QStringLiteral("com.kestrin.mobiledevice")};
};

// The receiver is the application object and not the bridge, because the bridge may be destroyed
// while the work queue is posting.
void MobileDeviceBridge::Worker::toMain(std::function<void(MobileDeviceBridge&)> step) const {
    // Posted from this one thread to one receiver, so the steps keep their order.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [owner = owner, step = std::move(step)] {
            // The bridge may have gone between posting and running; the step is then dropped.
            if (owner) step(*owner);
        },
        Qt::QueuedConnection);
}

void MobileDeviceBridge::Worker::attached(const MobileDeviceEvent& event) {
    // Keeps null handles out of refs, so readAndStore can dereference what it finds there.
    if (!event.device) return;
    refs.insert_or_assign(event.key, event.device);
    transports.insert_or_assign(event.key, event.viaWiFi);
    readAndStore(event.key, event.viaWiFi, false);
}

// Forgets all that is kept per attachment, so the same key attached again starts with no failures,
// no skip and its watches due. The drop is posted behind the stores of earlier reads, so none of
// them can bring the device back afterwards.
void MobileDeviceBridge::Worker::detached(MobileDeviceKey key) {
    // The handle is released here; a read still running holds its own share until it returns.
    refs.erase(key);
    transports.erase(key);
    failedReads.erase(key);
    lastWatchRead.erase(key);
    abandonedUntil.erase(key);
    watchIDs.erase(key);
    toMain([key](MobileDeviceBridge& bridge) { bridge.dropDevice(key); });
}

// Devices are read one after another, so a hung one delays those behind it by up to the read
// deadline. The skip it then earns spares the following passes that wait.
void MobileDeviceBridge::Worker::refreshAll() {
    std::vector<MobileDeviceKey> keys;
    for (const auto& [key, handle] : refs) keys.push_back(key);
    for (const MobileDeviceKey key : keys) {
        const auto transport = transports.find(key);
        readAndStore(key, transport != transports.end() && transport->second, true);
    }
}

// Reads one device and posts what came of it. An attach read and a re-read differ in how they
// treat a poor answer: the re-read counts it as a failure, the attach read does not. A missed
// deadline counts in both.
void MobileDeviceBridge::Worker::readAndStore(MobileDeviceKey key, bool viaWiFi, bool fromRefresh) {
    using MobileDeviceRead::Fetch;
    const auto ref = refs.find(key);
    // Checked for each device, so a running refreshAll stops reading as soon as the bridge closes.
    if (closing || ref == refs.end()) return;
    const Date now = clock.now();
    const auto skip = abandonedUntil.find(key);
    // A skipped pass counts as a failure too. With the default times a hung device has count 1
    // after its timeout, and the next two re-reads, well inside the 120 s skip, bring it to 3 and
    // off the list.
    if (skip != abandonedUntil.end() && skip->second > now) {
        noteFailure(key);
        return;
    }
    const auto lastWatch = lastWatchRead.find(key);
    const auto ids = watchIDs.find(key);
    MobileDeviceRead::Request request;
    request.key = key;
    request.viaWiFi = viaWiFi;
    request.readWatches = watchReadDue(now, lastWatch == lastWatchRead.end() ? std::nullopt
                                                                            : std::optional(lastWatch->second));
    request.knownWatchIDs = reusableWatchIDs(now, ids == watchIDs.end() ? std::nullopt : std::optional(ids->second));
    request.watchMeta = watchMeta;

    // The read shares the handle and copies everything else, so an abandoned read may run on.
    const Clock* readClock = &clock;
    std::optional<Fetch> fetched =
        runWithDeadline(io, timing.readDeadlineSeconds,
                        [device = ref->second, request, readClock]() -> std::optional<Fetch> {
                            return MobileDeviceRead::fetch(*device, request, *readClock);
                        });
    if (!fetched) {
        // The clock is read again because the wait may have used up the whole deadline since `now`
        // was taken.
        abandonedUntil.insert_or_assign(key, clock.now().addingSeconds(timing.skipSeconds));
        noteFailure(key);
        return;
    }
    // Any answer in time, even a failed connection, clears the old skip, which has run out by this
    // point.
    abandonedUntil.erase(key);
    switch (fetched->outcome) {
        case Fetch::Outcome::read:
            // A counted failure goes to the main thread before the store of the same read.
            if (!fetched->device.batteryPercent) {
                if (fromRefresh) noteFailure(key);
            } else {
                failedReads.insert_or_assign(key, 0);
            }
            toMain([device = fetched->device, key](MobileDeviceBridge& bridge) { bridge.storeReading(device, key); });
            // Noted even when no watches came back, so a phone without any is not asked for them
            // at each re-read.
            if (request.readWatches) lastWatchRead.insert_or_assign(key, clock.now());
            if (fetched->watchIDs) watchIDs.insert_or_assign(key, std::pair{*fetched->watchIDs, clock.now()});
            for (const auto& [id, meta] : fetched->watchMeta) watchMeta.insert_or_assign(id, meta);
            // No list leaves the earlier watches in place, while an empty list removes them.
            if (fetched->watches) {
                toMain([watches = *fetched->watches, key](MobileDeviceBridge& bridge) {
                    bridge.storeWatches(key, watches);
                });
            }
            break;
        // At attach the device gets a placeholder row. Re-reads that still find it untrusted count
        // as failures, so the third in a row takes the placeholder off the list; the handle stays
        // and reading goes on.
        case Fetch::Outcome::untrusted:
            if (fromRefresh) {
                noteFailure(key);
                break;
            }
            toMain([device = untrustedPlaceholder(key, viaWiFi), key](MobileDeviceBridge& bridge) {
                bridge.storeReading(device, key);
            });
            break;
        case Fetch::Outcome::connectFailed:
        case Fetch::Outcome::sessionFailed:
            if (fromRefresh) noteFailure(key);
            break;
    }
}

// The count keeps rising past the limit, so each further failure posts another drop;
// dropAfterFailures ignores it once the device is off the list.
void MobileDeviceBridge::Worker::noteFailure(MobileDeviceKey key) {
    const auto known = failedReads.find(key);
    const FailedRead failed = MobileDeviceBridge::noteFailure(known == failedReads.end() ? 0 : known->second, true);
    failedReads.insert_or_assign(key, failed.failedReads);
    if (failed.drops) toMain([key](MobileDeviceBridge& bridge) { bridge.dropAfterFailures(key); });
}

bool MobileDeviceBridge::disablesPersistence(const QStringList& arguments) {
    return std::any_of(arguments.cbegin(), arguments.cend(), [](const QString& argument) {
        return argument == QLatin1String("--selftest") || argument.startsWith(QLatin1String("--render")) ||
               argument.startsWith(QLatin1String("-uiTestingRender"));
    });
}

MobileDeviceBridge& MobileDeviceBridge::shared() {
    // Never freed: the link lives as long as the process.
    static MobileDeviceBridge* bridge = [] {
        const bool quiet = disablesPersistence(QCoreApplication::arguments());
        // Must come before the bridge is built, so that no publish can save over the stored
        // readings.
        if (quiet) persistenceDisabled = true;
        auto* made = new MobileDeviceBridge(Scheduler::main(), Platform::mobileDevices(), Defaults::standard(),
                                            Clock::system(), Timing{});
        // Queued so that receivers connected right after the first call to shared() still get the
        // signal of the restored list.
        if (!quiet) QMetaObject::invokeMethod(made, &MobileDeviceBridge::restoreReadings, Qt::QueuedConnection);
        return made;
    }();
    return *bridge;
}

// The link's callback holds the worker weakly, so the subscription does not keep it alive after
// the bridge is gone. The job takes a plain pointer instead: a share held inside the queue would
// keep the queue's own owner alive.
MobileDeviceBridge::MobileDeviceBridge(Scheduler& scheduler, MobileDevices& link, std::optional<Defaults> store,
                                       const Clock& clock, Timing timing, QObject* parent)
    : QObject(parent),
      scheduler_(scheduler),
      clock_(clock),
      store_(std::move(store)),
      work_(std::make_shared<Worker>(clock, timing, QPointer<MobileDeviceBridge>(this))) {
    // Events come on any thread; a bridge gone meanwhile takes none.
    const bool subscribed = link.subscribe([weak = std::weak_ptr<Worker>(work_)](const MobileDeviceEvent& event) {
        const std::shared_ptr<Worker> work = weak.lock();
        if (!work) return;
        work->queue.async([work = work.get(), event] {
            // Jobs queued before closing still run, but must not start a read.
            if (work->closing) return;
            if (event.kind == MobileDeviceEvent::Kind::attached) {
                work->attached(event);
            } else {
                work->detached(event.key);
            }
        });
    });
    if (subscribed) {
        // Nobody can be connected to the signal during construction, so it is sent from the event
        // loop. With the bridge as receiver, the call is discarded if the bridge is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                available_ = true;
                Q_EMIT availableChanged();
            },
            Qt::QueuedConnection);
    }
}

namespace {
// Static storage keeps the link valid for as long as a bridge built on it may need it.
MobileDevices& noLink() {
    static NoMobileDevices link;
    return link;
}
}  // namespace

MobileDeviceBridge::MobileDeviceBridge(Scheduler& scheduler, QObject* parent)
    : MobileDeviceBridge(scheduler, noLink(), std::nullopt, Clock::system(), Timing{}, parent) {}

MobileDeviceBridge::~MobileDeviceBridge() {
    // Queued jobs return at once; a read being waited for ends at its deadline.
    work_->closing = true;
}

void MobileDeviceBridge::startPeriodic() {
    // The timer doubles as the running flag, so a second start neither queues a read nor logs
    // another start, and the log's start and stop lines stay paired.
    if (refreshTimer_) return;
    refresh();
    refreshTimer_ = scheduler_.repeating(kRefreshIntervalSeconds, 0, this, [this] { refresh(); });
    EnergyLog::mobileDeviceStart();
}

void MobileDeviceBridge::stopPeriodic() {
    if (!refreshTimer_) return;
    refreshTimer_.reset();
    EnergyLog::mobileDeviceStop();
}

void MobileDeviceBridge::refresh() {
    // No coalescing: each request re-reads every device once, behind whatever read runs now.
    work_->queue.async([work = work_.get()] { work->refreshAll(); });
}

// The queue must be idle first, because its jobs post the steps that the second line delivers. A
// null receiver covers both the steps sent to the application object and the availability call
// sent to the bridge. Call it on the main thread, since posted events are delivered for the
// calling thread.
void MobileDeviceBridge::waitForWork() {
    work_->queue.waitUntilIdle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Looks for an earlier reading to take diagnostics from: first under the same key, then the same
// id under another key, then a held copy. If the key had the untrusted placeholder, the ids differ
// and nothing is carried.
void MobileDeviceBridge::storeReading(const IOSDevice& device, MobileDeviceKey key) {
    std::optional<IOSDevice> previous;
    if (const auto same = connected_.find(key); same != connected_.end()) {
        previous = same->second;
    } else {
        for (const auto& [otherKey, reading] : connected_) {
            if (reading.id != device.id) continue;
            previous = reading;
            break;
        }
        const auto held = lingering_.find(device.id);
        if (!previous && held != lingering_.end()) previous = held->second.device;
    }
    // The held copy goes once its device reads again, but not before the lookup above has used it.
    lingering_.erase(device.id);
    connected_.insert_or_assign(key, IOSDevice::carryingDiagnostics(device, previous));
    publish();
}

// Replaces the phone's whole watch list. A watch missing from the new list disappears at once and
// is not held. The check below keeps every key of watches_ also in connected_, which dropDevice
// relies on to clear both.
void MobileDeviceBridge::storeWatches(MobileDeviceKey key, const QList<IOSDevice>& watches) {
    if (!connected_.contains(key)) return;  // the phone has gone
    const auto previous = watches_.find(key);
    const QList<IOSDevice> kept =
        carryWatchLevels(watches, previous == watches_.end() ? QList<IOSDevice>{} : previous->second);
    if (kept.isEmpty()) {
        watches_.erase(key);
    } else {
        watches_.insert_or_assign(key, kept);
    }
    publish();
}

// Moves the readings of an attachment to the held table. A placeholder is not held, and neither is
// a watch without a percent. The copy is held even if the device is still attached under another
// key; mergeDevices then lets the live reading win.
void MobileDeviceBridge::dropDevice(MobileDeviceKey key) {
    const Date now = clock_.now();
    if (const auto reading = connected_.find(key); reading != connected_.end() && !reading->second.needsTrust)
        hold(reading->second, now);
    if (const auto watches = watches_.find(key); watches != watches_.end()) {
        for (const IOSDevice& watch : watches->second) {
            if (watch.batteryPercent) hold(watch, now);
        }
        watches_.erase(watches);
    }
    connected_.erase(key);
    scheduleLingerSweep();
    publish();
}

void MobileDeviceBridge::dropAfterFailures(MobileDeviceKey key) {
    if (connected_.contains(key)) dropDevice(key);
}

void MobileDeviceBridge::hold(const IOSDevice& device, Date now) {
    lingering_.insert_or_assign(device.id, Lingering{device, lingerUntil(device, now)});
}

// Rebuilds the list from the three tables, after removing held entries whose time is up. It must
// run after each change to a table, or the change stays unseen.
void MobileDeviceBridge::publish() {
    const Date now = clock_.now();
    std::erase_if(lingering_, [now](const auto& entry) { return entry.second.until <= now; });
    QList<IOSDevice> live;
    for (const auto& [key, reading] : connected_) live.append(reading);
    for (const auto& [key, watches] : watches_) live.append(watches);
    QList<Lingering> held;
    for (const auto& [id, entry] : lingering_) held.append(entry);
    const QList<IOSDevice> merged = mergeDevices(live, held, now);
    // The read time is part of the comparison, so a re-read with the same percent but a new time
    // is still saved and signalled.
    if (merged == devices_) return;
    // Set before the signal, so a receiver that asks for devices() gets the new list.
    devices_ = merged;
    saveReadings(merged);
    Q_EMIT devicesChanged();
}

void MobileDeviceBridge::showDevices(const QList<IOSDevice>& devices) {
    if (!available_) {
        available_ = true;
        Q_EMIT availableChanged();
    }
    if (devices == devices_) return;
    devices_ = devices;
    saveReadings(devices);
    Q_EMIT devicesChanged();
}

void MobileDeviceBridge::saveReadings(const QList<IOSDevice>& devices) {
    if (persistenceDisabled || !store_) return;
    // If encoding yields nothing, the data stored earlier stays as it is.
    const std::optional<QByteArray> bytes = StoredReadings::encode(StoredReadings::worthSaving(devices));
    if (bytes) store_->setData(StoredReadings::kKey, *bytes);
}

void MobileDeviceBridge::restoreReadings() {
    if (persistenceDisabled || !store_) return;
    const std::optional<QByteArray> bytes = store_->data(StoredReadings::kKey);
    if (!bytes) return;
    const std::optional<QList<IOSDevice>> records = StoredReadings::decode(*bytes);
    if (!records) return;
    const Date now = clock_.now();
    // Restored readings are held and not connected, so a real attach replaces them. One read 1790
    // s ago has 10 s of its age left and gets the 45 s minimum.
    for (const IOSDevice& record : StoredReadings::restorable(*records, now)) hold(record, now);
    publish();
    scheduleLingerSweep();
}

// Sets one timer for the earliest deadline; when it fires, publish() removes what is due and the
// next deadline is scheduled, until nothing is held. The generation rises even when the table is
// empty, which voids a timer set before.
void MobileDeviceBridge::scheduleLingerSweep() {
    const quint64 generation = ++lingerSweepGeneration_;
    if (lingering_.empty()) return;
    Date earliest = lingering_.begin()->second.until;
    for (const auto& [id, entry] : lingering_) earliest = std::min(earliest, entry.until);
    constexpr double kSweepMarginSeconds = 1;
    // The margin makes sure the entry has expired when the timer fires. An entry due in 45 s gives
    // 46 s; one 10 s overdue gives -9, raised to 1 s.
    const double delay = std::max(earliest.secondsSince(clock_.now()) + kSweepMarginSeconds, kSweepMarginSeconds);
    scheduler_.after(delay, this, [this, generation] {
        if (generation != lingerSweepGeneration_) return;
        publish();
        scheduleLingerSweep();
    });
}

bool MobileDeviceBridge::watchReadDue(Date now, std::optional<Date> lastWatchRead) {
    // Exactly 60 s after the last watch read counts as due.
    return !lastWatchRead || now.secondsSince(*lastWatchRead) >= kWatchReadSpacingSeconds;
}

std::optional<QStringList> MobileDeviceBridge::reusableWatchIDs(
    Date now, const std::optional<std::pair<QStringList, Date>>& fetched) {
    // A list of 599 s is reused; at exactly 600 s it is fetched again.
    if (!fetched || now.secondsSince(fetched->second) >= kWatchListMaxAgeSeconds) return std::nullopt;
    return fetched->first;
}

IOSDevice MobileDeviceBridge::untrustedPlaceholder(MobileDeviceKey key, bool viaWiFi) {
    // The key makes the id distinct for each attachment: key 7 gives "untrusted-7", so two
    // untrusted devices get two rows.
    IOSDevice placeholder{.id = "untrusted-" + QString::number(key), .name = QStringLiteral("iPhone / iPad")};
    placeholder.needsTrust = true;
    placeholder.viaWiFi = viaWiFi;
    return placeholder;
}

// A reading 600 s old is held for another 1200 s. One 1780 s old has 20 s left and gets 45 s.
Date MobileDeviceBridge::lingerUntil(const IOSDevice& device, Date now) {
    const Date shortest = now.addingSeconds(kLingerMinimumSeconds);
    if (!device.batteryPercent || !device.readAt) return shortest;
    return std::max(shortest, device.readAt->addingSeconds(kLingerAgeSeconds));
}

QList<IOSDevice> MobileDeviceBridge::mergeDevices(const QList<IOSDevice>& devices,
                                                  const QList<Lingering>& lingering, Date now) {
    QList<IOSDevice> merged;
    // Maps an id to its row in `merged`. Rows are replaced in place or appended, so the indexes
    // hold until the final sort.
    QHash<QString, qsizetype> indexByID;
    for (const IOSDevice& candidate : devices) {
        const auto found = indexByID.constFind(candidate.id);
        if (found == indexByID.cend()) {
            indexByID.insert(candidate.id, merged.size());
            merged.append(candidate);
            continue;
        }
        IOSDevice& kept = merged[*found];
        // Diagnostics outrank the transport: a network reading with them beats a wired one
        // without. If both or neither have them, the earlier row stays just when it is wired and
        // the candidate is not.
        const bool keepsKept = kept.hasDiagnostics() != candidate.hasDiagnostics()
                                   ? kept.hasDiagnostics()
                                   : !kept.viaWiFi && candidate.viaWiFi;
        if (!keepsKept) kept = candidate;
    }
    // A live reading always wins over a held copy, and a held copy never adds a second row.
    for (const Lingering& entry : lingering) {
        // The deadline is tested here as well, because callers may pass entries that have not been
        // swept. Among held entries of one id the first one wins.
        if (entry.until <= now || indexByID.contains(entry.device.id)) continue;
        indexByID.insert(entry.device.id, merged.size());
        merged.append(entry.device);
    }
    std::stable_sort(merged.begin(), merged.end(), &MobileDeviceBridge::deviceOrder);
    return merged;
}

bool MobileDeviceBridge::deviceOrder(const IOSDevice& a, const IOSDevice& b) {
    // A watch sorts under its phone's name. With a phone "Desk" and its watch "Alpha", both
    // compare as "Desk" here, and the next test puts the phone first although "Alpha" precedes
    // "Desk".
    const int byGroup =
        TextOrder::compare(a.pairedPhoneName.value_or(a.name), b.pairedPhoneName.value_or(b.name));
    if (byGroup != 0) return byGroup < 0;
    if (a.isWatch() != b.isWatch()) return b.isWatch();
    const int byName = TextOrder::compare(a.name, b.name);
    if (byName != 0) return byName < 0;
    return TextOrder::less(a.id, b.id);
}

// Percent, charging state and read time move together, so an old percent keeps its true age and
// lingerUntil does not hold it longer than it deserves. All other fields are the fresh ones.
IOSDevice MobileDeviceBridge::carryWatchLevel(const IOSDevice& fresh,
                                              const std::optional<IOSDevice>& previous) {
    if (fresh.batteryPercent || !previous || previous->id != fresh.id || !previous->batteryPercent)
        return fresh;
    IOSDevice kept = fresh;
    kept.batteryPercent = previous->batteryPercent;
    kept.isCharging = previous->isCharging;
    kept.readAt = previous->readAt;
    return kept;
}

// The result has the watches of `fresh` in their order; one found just in `previous` is left out.
QList<IOSDevice> MobileDeviceBridge::carryWatchLevels(const QList<IOSDevice>& fresh,
                                                      const QList<IOSDevice>& previous) {
    QList<IOSDevice> kept;
    for (const IOSDevice& watch : fresh) {
        const auto earlier = std::find_if(previous.cbegin(), previous.cend(),
                                          [&watch](const IOSDevice& old) { return old.id == watch.id; });
        kept.append(carryWatchLevel(
            watch, earlier == previous.cend() ? std::nullopt : std::optional<IOSDevice>(*earlier)));
    }
    return kept;
}

MobileDeviceBridge::FailedRead MobileDeviceBridge::noteFailure(int failedReads, bool counts) {
    if (!counts) return {failedReads, false};
    const int count = failedReads + 1;
    // From 2 the count becomes 3 and the device drops; from 3 it becomes 4 and still reports a
    // drop.
    return {count, count >= kFailuresBeforeDrop};
}
