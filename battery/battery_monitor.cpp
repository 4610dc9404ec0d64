/*
 * Turns raw battery reads into one published snapshot and decides how often to read. Timer ticks,
 * queued power events, wakes and health updates lead to refresh(), which reads, applies the
 * developer switches, publishes if something changed, feeds the live values and records, then lets
 * afterRefresh() adjust the timer. A plug change starts a short burst of fast reads, after which
 * the resting period returns. The live ticks stay outside that path and only recompute watts and
 * volts from the snapshot already published. stop() leaves the wake connection in place, so the
 * wake handlers check isStopped() themselves.
 */
#include "battery/battery_monitor.h"

#include "battery/apple_battery_health.h"
#include "battery/battery_reader.h"
#include "battery/energy_log.h"
#include "platform/battery_registry.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/uptime.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>

#include <cmath>

Q_LOGGING_CATEGORY(lcMenuBar, "app.brightwell.menubar")

namespace {

constexpr qint64 kQaCycleStart = 50;
constexpr qint64 kQaCycleStep = 7;
// 101 is prime, so steps of 7 visit every value from 0 to 100 before one repeats.
constexpr qint64 kQaCycleModulus = 101;
constexpr double kQaCycleIntervalSeconds = 2;
// The "--qaforceredraw" shifts, large enough to change what each place shows.
constexpr double kQaPanelShiftW = 0.5;
constexpr double kQaPanelShiftV = 0.05;
constexpr double kQaMenuShiftW = 1.5;
// The start of time as far as "plugged in since" goes: a frozen, plugged-in demo reading.
const Date kDistantPast{-63113904000.0};

// resync() compares its reason with this text, and only a match schedules the follow-up reads.
const QString kWakeReason = QStringLiteral("wake");

// Whole seconds, fractions cut off, for the log.
qint64 wholeSeconds(double seconds) {
    // Cuts toward zero, so 29.9 is logged as 29.
    return static_cast<qint64>(std::trunc(seconds));
}

}  // namespace

// --- Switches ---

BatteryMonitor::Switches BatteryMonitor::Switches::fromArguments(const QStringList& arguments) {
    Switches switches;
    switches.fakeCharging = arguments.contains("--qafakecharging");
    switches.cyclePercent = arguments.contains("--qacyclepercent");
    switches.noLivePower = arguments.contains("--nolivepower");
    switches.forceRedraw = arguments.contains("--qaforceredraw");
    // The value is the argument right after the switch. If the switch comes last, it is ignored
    // and the real percentage stays.
    const qsizetype index = arguments.indexOf("--qafakepercent");
    if (index >= 0 && index + 1 < arguments.size()) {
        // toLongLong() alone would accept surrounding spaces, so the pattern insists on a bare
        // whole number. "+80" reads 80 and "12.5" is refused; a number too large for 64 bits
        // matches the pattern but fails `ok`.
        static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
        const QString value = arguments.at(index + 1);
        bool ok = false;
        const qint64 percent = value.toLongLong(&ok);
        if (wholeNumber.match(value).hasMatch() && ok) switches.fakePercent = percent;
    }
    return switches;
}

const BatteryMonitor::Switches& BatteryMonitor::Switches::process() {
    // Built on the first call and fixed from then on, so the application object must exist before
    // anything asks for the switches.
    static const Switches switches = fromArguments(QCoreApplication::arguments());
    return switches;
}

// Leaves the three record stores empty, and the constructor then builds the default ones.
// hasBattery is sampled once here; later changes are found by refresh().
BatteryMonitor::Dependencies BatteryMonitor::Dependencies::standard() {
    Dependencies dependencies;
    dependencies.read = [] { return BatteryReader::read(); };
    dependencies.isBatteryGone = [] { return Platform::batteryRegistry().isBatteryGone(); };
    dependencies.clock = &Clock::system();
    dependencies.uptime = &Uptime::system();
    dependencies.scheduler = &Scheduler::main();
    dependencies.events = Platform::makePowerEvents();
    dependencies.appleHealth = &AppleBatteryHealth::shared();
    dependencies.hasBattery = Platform::batteryRegistry().batteryProperties().has_value();
    dependencies.switches = Switches::process();
    return dependencies;
}

// --- Construction ---

BatteryMonitor::BatteryMonitor(QObject* parent) : BatteryMonitor(Dependencies::standard(), parent) {}

// Null pointers fall back to the system's clock, uptime and scheduler. Members are initialized in
// declaration order, which lets batteryGone_ use hasBattery_ and isBatteryGone_. It tests only
// whether an isBatteryGone_ function was supplied and does not call it.
BatteryMonitor::BatteryMonitor(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      read_(std::move(dependencies.read)),
      isBatteryGone_(std::move(dependencies.isBatteryGone)),
      clock_(dependencies.clock ? *dependencies.clock : Clock::system()),
      uptime_(dependencies.uptime ? *dependencies.uptime : Uptime::system()),
      scheduler_(dependencies.scheduler ? *dependencies.scheduler : Scheduler::main()),
      events_(std::move(dependencies.events)),
      appleHealth_(dependencies.appleHealth),
      switches_(dependencies.switches),
      store_(dependencies.store ? std::move(dependencies.store) : std::make_unique<HistoryStore>()),
      heatLog_(dependencies.heatLog ? std::move(dependencies.heatLog) : std::make_unique<HeatEventLog>()),
      timeline_(dependencies.timeline ? std::move(dependencies.timeline) : std::make_unique<TimelineStore>()),
      livePanel_(std::make_unique<LiveValue>(&LiveValue::panelChanged)),
      liveMenu_(std::make_unique<LiveValue>(&LiveValue::menuChanged)),
      qaCycle_(kQaCycleStart),
      hasBattery_(dependencies.hasBattery),
      // A machine that can tell a missing battery shows one put in later.
      batteryGone_(!hasBattery_ && isBatteryGone_) {
    // The shared health object is never freed and can outlive this monitor, so the callback holds
    // a QPointer that turns null on destruction. A changed figure triggers a full refresh, which
    // is how it gets into the published snapshot.
    if (appleHealth_) {
        appleHealth_->onUpdate = [monitor = QPointer<BatteryMonitor>(this)] {
            if (monitor) monitor->refresh(QStringLiteral("health"));
        };
    }
    // No earlier reading exists, so this one is published and starts no burst.
    refresh(QStringLiteral("launch"));
    // Started after the launch reading, so the first timer tick comes a full idle period later.
    startCadence();
    if (switches_.cyclePercent) {
        qaCycleTimer_ = scheduler_.repeating(kQaCycleIntervalSeconds, 0, this, [this] { qaCycleTick(); });
    }
}

BatteryMonitor::~BatteryMonitor() = default;

// --- One reading ---

void BatteryMonitor::refresh(const QString& reason) {
    // A failed read has two meanings. If the battery is confirmed gone, the reading is withdrawn;
    // otherwise it counts as a passing failure and the old reading stays. Both paths still call
    // afterRefresh(), so a burst can end even while reads fail.
    const std::optional<BatterySnapshot> reading = read_ ? read_() : std::nullopt;
    if (!reading && isBatteryGone_ && isBatteryGone_()) {
        loseBattery(reason);
        afterRefresh(false);
        return;
    }
    if (!reading) {
        // Logged only for the first failure in a row; the next successful read re-arms it.
        if (!lastReadFailed_) qCInfo(lcMenuBar, "battery read failed (via %s)", qUtf8Printable(reason));
        lastReadFailed_ = true;
        // The published reading, the live values and the records stay as they were.
        afterRefresh(false);
        return;
    }
    const Date now = clock_.now();
    lastReadAt_ = now;
    lastReadFailed_ = false;
    // A successful read is the proof that a battery is back. The flag is set only where a missing
    // battery can be told apart from a failed read, so elsewhere hasBattery_ keeps its starting
    // value.
    if (batteryGone_) {
        qCInfo(lcMenuBar, "battery back (via %s)", qUtf8Printable(reason));
        batteryGone_ = false;
        hasBattery_ = true;
    }
    // Applied before any comparison, so change detection, publishing, live values and records all
    // see the overridden values.
    BatterySnapshot fresh = applyOverrides(*reading, switches_, qaCycle_);

    if (onRefresh) onRefresh();

    if (hasBattery_ && appleHealth_) {
        // The profiler runs on a worker, so the next line takes the figure known so far. A newer
        // one arrives later through onUpdate and another refresh.
        appleHealth_->refreshIfDue(now);
        fresh.appleMaximumCapacityPercent = appleHealth_->maximumCapacityPercent();
    }
    // Must be worked out before publish() replaces snapshot_. With nothing published yet there is
    // no change, so the first reading starts no burst.
    const bool plugChanged = snapshot_ && snapshot_->isPluggedIn != fresh.isPluggedIn;
    pluggedInSince_ = nextPluggedInSince(pluggedInSince_, fresh.isPluggedIn, plugChanged, now);
    if (snapshot_) logChanges(*snapshot_, fresh, reason);
    if (shouldPublish(snapshot_, fresh)) publish(fresh);

    // The live values and the records take every reading and apply their own change rules.
    const std::optional<LiveReading> live = liveReading(fresh);
    livePanel_->update(live);
    liveMenu_->update(live);
    record(fresh, live, now);
    afterRefresh(plugChanged);
}

// Listeners connected directly still see the old snapshot during the first signal and the new one
// during the second.
void BatteryMonitor::publish(const std::optional<BatterySnapshot>& snapshot) {
    Q_EMIT snapshotAboutToChange();
    snapshot_ = snapshot;
    Q_EMIT snapshotChanged();
}

// The machine is now one without a battery, as one that started without it: no reading, no live
// values, nothing recorded; the views follow the published change.
void BatteryMonitor::loseBattery(const QString& reason) {
    lastReadFailed_ = false;
    // Once the loss has been handled, later refreshes that find no battery stop here, without
    // logging or signalling again.
    if (!hasBattery_ && !snapshot_) return;
    qCInfo(lcMenuBar, "battery gone (via %s)", qUtf8Printable(reason));
    batteryGone_ = true;
    hasBattery_ = false;
    pluggedInSince_.reset();
    livePanel_->update(std::nullopt);
    liveMenu_->update(std::nullopt);
    publish(std::nullopt);
}

void BatteryMonitor::logChanges(const BatterySnapshot& previous, const BatterySnapshot& fresh,
                                const QString& reason) const {
    if (fresh.percent != previous.percent) {
        qCInfo(lcMenuBar, "battery %lld%% (was %lld%%) via %s", static_cast<long long>(fresh.percent),
               static_cast<long long>(previous.percent), qUtf8Printable(reason));
    }
    const QString state = powerStateText(fresh);
    const QString previousState = powerStateText(previous);
    if (state != previousState) {
        qCInfo(lcMenuBar, "battery %s (was %s) via %s", qUtf8Printable(state), qUtf8Printable(previousState),
               qUtf8Printable(reason));
    }
}

void BatteryMonitor::record(const BatterySnapshot& snapshot, const std::optional<LiveReading>& live,
                            Date now) {
    // The history and heat log take every reading; the timeline below takes only those made while
    // the machine counts as having a battery.
    store_->record(snapshot);
    heatLog_->ingest(snapshot);
    if (!hasBattery_) return;
    // The timeline keeps the watts the live values saw.
    BatterySnapshot timed = snapshot;
    // Overwrites the reader's own watts even with nothing: watts without a voltage give no live
    // reading, so the timeline gets none either.
    timed.livePowerW = live ? std::optional<double>(live->watts) : std::nullopt;
    timeline_->record(timed, now);
}

// The cadence stops first so that no battery timer tick replaces the frozen snapshot. publish() is
// called directly, so nothing reaches the records.
void BatteryMonitor::freeze(const BatterySnapshot& snapshot) {
    stop();
    publish(snapshot);
    pluggedInSince_ = snapshot.isPluggedIn ? std::optional<Date>(kDistantPast) : std::nullopt;
}

void BatteryMonitor::stop() {
    timer_.reset();
    liveTimer_.reset();
    liveOn_ = false;
    menuLiveTimer_.reset();
    // A leftover end time would make a later afterRefresh() see an expired burst and start a new
    // timer.
    burstEndsAt_.reset();
    QObject::disconnect(powerSourceConnection_);
    powerSourceActive_ = false;
    QObject::disconnect(notificationConnection_);
    notifications_.clear();
}

// --- The rules ---

std::optional<LiveReading> BatteryMonitor::liveReading(const BatterySnapshot& snapshot) {
    // Measured watts need a voltage beside them; without one the result is nothing, with no fall
    // back to the product. Otherwise 12 V and -1.5 A give -18 W, the sign coming from the current.
    if (snapshot.livePowerW) {
        if (!snapshot.voltageV) return std::nullopt;
        return LiveReading{*snapshot.livePowerW, *snapshot.voltageV, false};
    }
    if (!snapshot.voltageV || !snapshot.amperageA) return std::nullopt;
    return LiveReading{*snapshot.voltageV * *snapshot.amperageA, *snapshot.voltageV, false};
}

QString BatteryMonitor::powerStateText(const BatterySnapshot& snapshot) {
    if (snapshot.isCharging) return QStringLiteral("charging");
    if (snapshot.isPluggedIn) return QStringLiteral("plugged in");
    return QStringLiteral("on battery");
}

// For the 30 s timer a gap must exceed 90 s; exactly 90 s is not late. The 3 s and 1 s timers fall
// below the 10 s minimum and are not judged.
bool BatteryMonitor::isLateTick(double gapSeconds, double intervalSeconds) {
    return intervalSeconds >= kLateTickShortestIntervalSeconds &&
           gapSeconds > kLateTickPeriods * intervalSeconds;
}

BatterySnapshot BatteryMonitor::applyOverrides(BatterySnapshot snapshot, const Switches& switches,
                                               qint64 qaCycle) {
    if (switches.fakeCharging) {
        snapshot.isCharging = true;
        snapshot.isPluggedIn = true;
    }
    if (switches.fakePercent) snapshot.percent = *switches.fakePercent;
    // Comes after the fixed percentage, so the cycling value wins when both switches are given.
    if (switches.cyclePercent) snapshot.percent = qaCycle;
    return snapshot;
}

bool BatteryMonitor::shouldPublish(const std::optional<BatterySnapshot>& published,
                                   const BatterySnapshot& fresh) {
    if (!published) return true;
    // Borrowing the published timestamp takes time out of the comparison. The published timestamp
    // can therefore be older than lastReadAt_, which moves with every successful read.
    BatterySnapshot sameTime = fresh;
    sameTime.timestamp = published->timestamp;
    return sameTime != *published;
}

// Unplugged clears the time. A machine already plugged in at the first reading counts from that
// reading, and later unchanged readings keep the same start.
std::optional<Date> BatteryMonitor::nextPluggedInSince(std::optional<Date> since, bool isPluggedIn,
                                                       bool plugChanged, Date now) {
    if (!isPluggedIn) return std::nullopt;
    if (!since || plugChanged) return now;
    return since;
}

qint64 BatteryMonitor::nextQaCycle(qint64 qaCycle) {
    // For example, 99 + 7 = 106, and 106 % 101 = 5.
    return (qaCycle + kQaCycleStep) % kQaCycleModulus;
}

// --- Cadence ---

std::optional<double> BatteryMonitor::timerIntervalSeconds() const {
    if (!timer_) return std::nullopt;
    return timer_->intervalSeconds();
}

void BatteryMonitor::startCadence() {
    // The timer starts before any event source is tried, so polling works even when none is
    // available.
    schedule(kIdleIntervalSeconds);
    if (!events_) return;
    // Every signal is handled on a later turn of the main loop, never inside the signal itself.
    if (events_->startPowerSource()) {
        powerSourceConnection_ = connect(
            events_.get(), &PowerEvents::powerSourceChanged, this,
            [this] { refresh(QStringLiteral("iops")); }, Qt::QueuedConnection);
        // isStopped() needs this flag as well as the timer to be off.
        powerSourceActive_ = true;
    }
    notifications_ = events_->startNotifications();
    if (!notifications_.isEmpty()) {
        notificationConnection_ = connect(
            events_.get(), &PowerEvents::notified, this, [this] { refresh(QStringLiteral("notify")); },
            Qt::QueuedConnection);
    }
    wakeSignals_ = events_->startWakeSignals();
    // Each kind of wake resyncs on its own, follow-ups included.
    connect(
        events_.get(), &PowerEvents::woke, this, [this] { resync(kWakeReason); }, Qt::QueuedConnection);
}

// Replaces the timer and restarts its phase. This can run inside the old timer's own tick, through
// refresh() and afterRefresh(). Resetting tickUptime_ makes the next gap count from now, so a
// change of period is not mistaken for a late tick.
void BatteryMonitor::schedule(double intervalSeconds) {
    timer_.reset();
    tickUptime_ = uptime_.seconds();
    timer_ = scheduler_.repeating(intervalSeconds, intervalSeconds * kToleranceShare, this,
                                  [this, intervalSeconds] { tick(intervalSeconds); });
}

void BatteryMonitor::tick(double intervalSeconds) {
    const double now = uptime_.seconds();
    if (tickUptime_ && isLateTick(now - *tickUptime_, intervalSeconds))
        noteLateTick(now - *tickUptime_, intervalSeconds);
    // Stored before refresh(), which may reschedule and set its own starting point.
    tickUptime_ = now;
    refresh(QStringLiteral("timer"));
}

void BatteryMonitor::noteLateTick(double gapSeconds, double intervalSeconds) {
    // A Mac turns App Nap off here. Linux does not nap processes, and a sleep inhibitor would be
    // the wrong tool, so the first late tick is only noted and logged like the rest.
    qCInfo(lcMenuBar, "battery tick came %lld s after the last (expected %lld s)%s",
           static_cast<long long>(wholeSeconds(gapSeconds)),
           static_cast<long long>(wholeSeconds(intervalSeconds)),
           napGuard_ ? "" : "; App Nap off for this session");
    napGuard_ = true;
}

bool BatteryMonitor::isBurstRunning() const {
    return burstEndsAt_ && clock_.now() < *burstEndsAt_;
}

double BatteryMonitor::restingIntervalSeconds() const {
    return fast_ ? kActiveIntervalSeconds : kIdleIntervalSeconds;
}

void BatteryMonitor::afterRefresh(bool plugChanged) {
    // Plugging in at second 0 sets the end to second 15; unplugging at second 10 moves it to 25.
    if (plugChanged) {
        // A change during a burst extends it to a full burst from this change.
        burstEndsAt_ = clock_.now().addingSeconds(kBurstDurationSeconds);
        schedule(kBurstIntervalSeconds);
        return;
    }
    // The end time is only checked here, so the 1 s timer runs until the first refresh at or after
    // it. Clearing it makes this switch happen once per burst.
    if (burstEndsAt_ && !isBurstRunning()) {
        burstEndsAt_.reset();
        schedule(restingIntervalSeconds());
    }
}

void BatteryMonitor::setFast(bool on) {
    // Repeated calls with the same value must not restart the timer, or frequent calls could keep
    // postponing the next reading.
    if (on == fast_) return;
    fast_ = on;
    EnergyLog::batteryCadence(on);
    // A burst goes on at 1 s; its end picks the new period.
    if (isBurstRunning()) return;
    schedule(restingIntervalSeconds());
}

void BatteryMonitor::resync(const QString& reason) {
    // A wake already queued when stop() ran still arrives, and would otherwise start the timer
    // again.
    if (isStopped()) return;
    refresh(reason);
    // The next timer reading comes a full period after this one; a running burst is left alone.
    if (!isBurstRunning()) schedule(restingIntervalSeconds());
    if (reason != kWakeReason) return;
    // Reads again 10 s and 45 s after the wake. These calls cannot be withdrawn here, so
    // wakeFollowUp() checks for a stop itself.
    for (const double delay : kWakeFollowUpSeconds) {
        scheduler_.after(delay, this, [this, delay] { wakeFollowUp(delay); });
    }
}

void BatteryMonitor::wakeFollowUp(double delaySeconds) {
    if (isStopped()) return;
    refresh(QStringLiteral("wake+%1s").arg(wholeSeconds(delaySeconds)));
}

void BatteryMonitor::refreshIfStale(double maxAgeSeconds) {
    // lastReadAt_ moves only on success, so failed reads let the age keep growing.
    if (!hasBattery_ || isStopped() || !lastReadAt_) return;
    const double age = clock_.now().secondsSince(*lastReadAt_);
    if (!(age > maxAgeSeconds)) return;
    qCInfo(lcMenuBar, "battery reading was %lld s old; refreshing",
           static_cast<long long>(wholeSeconds(age)));
    resync(QStringLiteral("stale-net"));
}

// --- Live values ---

void BatteryMonitor::setLivePanel(bool on) {
    const bool wanted = on && !switches_.noLivePower && hasBattery_;
    // Returning on no change keeps the running timer's phase and logs each switch once.
    if (wanted == liveOn_) return;
    liveOn_ = wanted;
    liveTimer_.reset();
    EnergyLog::livePower(wanted);
    if (!wanted) return;
    liveTimer_ = scheduler_.repeating(kLivePanelIntervalSeconds, kLivePanelToleranceSeconds, this,
                                      [this] { livePanelTick(); });
    // Ticks at once so the panel need not wait a second for its first value.
    livePanelTick();
}

std::optional<double> BatteryMonitor::menuLiveIntervalSeconds() const {
    if (!menuLiveTimer_) return std::nullopt;
    return menuLiveTimer_->intervalSeconds();
}

void BatteryMonitor::setMenuLive(bool on) {
    const bool wanted = on && !switches_.noLivePower && hasBattery_;
    // The timer's existence is the on/off state here, so there is no separate flag to keep in
    // step.
    if (menuLiveTimer_) {
        if (wanted) return;
        menuLiveTimer_.reset();
        EnergyLog::menuBarWatts(false);
        return;
    }
    if (!wanted) return;
    EnergyLog::menuBarWatts(true);
    menuLiveTimer_ = scheduler_.repeating(kMenuLiveIntervalSeconds, kMenuLiveToleranceSeconds, this,
                                          [this] { menuLiveTick(); });
    menuLiveTick();
}

// The live ticks derive the value from the published reading; they read no hardware. Under
// "--qaforceredraw" the value swings around the real one by turns, so every tick shows a change.
void BatteryMonitor::livePanelTick() {
    // The timer can outlast the battery; with no snapshot the tick leaves the cleared live value
    // alone.
    if (!snapshot_) return;
    std::optional<LiveReading> live = liveReading(*snapshot_);
    if (switches_.forceRedraw && live) {
        // With 10 W and 12 V, successive ticks show 10.5 W and 12.05 V, then 9.5 W and 11.95 V.
        const double sign = qaFlip_ ? -1.0 : 1.0;
        qaFlip_ = !qaFlip_;
        live->watts += sign * kQaPanelShiftW;
        live->volts += sign * kQaPanelShiftV;
    }
    livePanel_->update(live);
}

void BatteryMonitor::menuLiveTick() {
    if (!snapshot_) return;
    std::optional<LiveReading> live = liveReading(*snapshot_);
    if (switches_.forceRedraw && live) {
        // Has its own flip flag because the two timers run at different periods; sharing one would
        // break the strict alternation. A steady 10 W shows as 11.5, then 8.5.
        const double sign = qaMenuFlip_ ? -1.0 : 1.0;
        qaMenuFlip_ = !qaMenuFlip_;
        live->watts += sign * kQaMenuShiftW;
    }
    liveMenu_->update(live);
}

void BatteryMonitor::qaCycleTick() {
    // Advanced before the refresh, so the new value is the one applyOverrides() puts in: 50 at
    // launch, 57 after the first tick.
    qaCycle_ = nextQaCycle(qaCycle_);
    refresh(QStringLiteral("qa"));
}
