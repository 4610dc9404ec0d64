/*
 * Decides when battery and device readings become alerts. start connects the sources, whose
 * deliveries are queued to the engine; evaluate then handles a battery reading and evaluateDevices
 * a list of levels. Both use latches, so a condition that was announced stays quiet until it is
 * re-armed, and episodes, which last while a battery is low and feed the pill. refreshSticky
 * compares the wanted pill with lastSticky_ and sends only a difference. Results leave through
 * replaceable function members such as emit and emitSticky.
 */
#include "alerts/smart_alert_engine.h"

#include "alerts/charge_glow_presenter.h"
#include "alerts/notification_mirror.h"
#include "alerts/plug_quiet.h"
#include "alerts/smart_alert_presenter.h"
#include "battery/battery_monitor.h"
#include "battery/formatting.h"
#include "devices/ios_device.h"
#include "devices/mobile_device_bridge.h"
#include "platform/localization.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"
#include "power/significant_energy.h"
#include "settings/alert_settings.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// A threshold read from the settings may hold any 64-bit number: one moved by a margin stops at
// the type's ends instead of wrapping round.
qint64 movedBy(qint64 threshold, qint64 margin) {
    // An overflow can only go the way the margin points, so the margin's sign tells which end to
    // stop at.
    qint64 moved = 0;
    if (!__builtin_add_overflow(threshold, margin, &moved)) return moved;
    return margin < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

// Either flag is enough: a battery can be plugged in without charging, for example when it is
// full.
bool isOnPower(const BatterySnapshot& snapshot) {
    return snapshot.isPluggedIn || snapshot.isCharging;
}

SmartAlert makeCard(AlertKind kind, qint64 percent, bool charging, const QString& title,
                    const QString& detail, bool sticky = false) {
    SmartAlert card;
    card.kind = kind;
    card.percent = percent;
    card.charging = charging;
    card.title = title;
    card.detail = detail;
    card.sticky = sticky;
    return card;
}

// "A and B"; "A, B, and C".
QString joinedNames(const QList<DeviceLevel>& levels) {
    QStringList names;
    for (const DeviceLevel& level : levels) names << level.name;
    // value(0) gives an empty string for an empty list, where first() must not be called.
    if (names.size() < 2) return names.value(0);
    const QString last = names.takeLast();
    // Two names and longer lists are separate sentences for the translators. With A, B and C, last
    // is C and the others are joined to "A, B".
    if (names.size() == 1) return localized("%@ and %@", {names.first(), last});
    return localized("%@, and %@", {names.join(QStringLiteral(", ")), last});
}

}  // namespace

// Created on first use and never deleted, so it stays usable while other static objects are
// destroyed at exit.
SmartAlertEngine& SmartAlertEngine::shared() {
    static SmartAlertEngine* engine = new SmartAlertEngine;
    return *engine;
}

// The defaults reach the shared receivers only when called, so an engine can be built (and tested)
// before any of them exists.
SmartAlertEngine::SmartAlertEngine(QObject* parent)
    : QObject(parent),
      emit([](const SmartAlert& card) { SmartAlertPresenter::shared().present(card); }),
      onPlugIn([] { ChargeGlowPresenter::shared().present(std::nullopt, false); }),
      emitSticky(
          [](const std::optional<StickyAlert>& pill) { SmartAlertPresenter::shared().updateSticky(pill); }),
      postNotification([](const StickyAlert& pill) { NotificationMirror::shared().post(pill); }),
      clearNotification([] { NotificationMirror::shared().clear(); }),
      deviceThreshold([](const QString& id) { return DeviceWatch::shared().threshold(id); }) {}

SmartAlertEngine::~SmartAlertEngine() = default;

// Takes effect once; a later call is ignored together with its arguments. settings is stored
// before subscribing because both evaluations return early without it. monitor and alerts may be
// null, but without alerts no rule runs.
void SmartAlertEngine::start(BatteryMonitor* monitor, AlertSettings* alerts, SignificantEnergy* energy,
                             MobileDeviceBridge* bridge, DeviceWatch& watch) {
    if (started_) return;
    started_ = true;
    settings = alerts;
    this->energy = energy;
    this->bridge = bridge;
    readCriticalAction();
    subscribe(monitor, alerts, watch);
}

void SmartAlertEngine::readCriticalAction() {
    // The power service keeps its critical action for as long as it runs: one read is enough.
    actionQueue_ = std::make_unique<SerialQueue>(QStringLiteral("app.brightwell.critical-action"));
    // The first function's result is handed to the second. criticalTexts copes with an empty
    // action, so nothing has to wait for this answer.
    actionQueue_->run(
        this, [] { return Platform::powerSources().criticalAction(); },
        [this](std::optional<PowerSources::CriticalAction> action) {
            // refreshSticky rebuilds the pill with the new action and sends it only if it differs
            // from the one sent last.
            criticalAction = action;
            // The pill of an open critical episode says it at once.
            if (lastSticky_) refreshSticky();
        });
}

// Every delivery is posted to the engine itself, so one that is still queued when the engine goes
// away is dropped with it; the connections end with the engine too.
void SmartAlertEngine::subscribe(BatteryMonitor* monitor, AlertSettings* alerts, DeviceWatch& watch) {
    // The reading is copied into the queued call, since the monitor may hold a newer one by the
    // time the call runs.
    const auto deliverSnapshot = [this](const std::optional<BatterySnapshot>& snapshot) {
        if (!snapshot) return;
        QMetaObject::invokeMethod(
            this, [this, reading = *snapshot] { evaluate(reading); }, Qt::QueuedConnection);
    };
    const auto deliverLevels = [this](const QList<DeviceLevel>& levels) {
        QMetaObject::invokeMethod(
            this, [this, levels] { evaluateDevices(levels); }, Qt::QueuedConnection);
    };
    if (monitor) {
        connect(monitor, &BatteryMonitor::snapshotChanged, this,
                [monitor, deliverSnapshot] { deliverSnapshot(monitor->snapshot()); });
        // The signal reports only later changes, so the present reading is delivered by hand.
        deliverSnapshot(monitor->snapshot());
    }
    // Queued, so the handler runs after the setter that signalled has finished.
    if (alerts)
        connect(alerts, &AlertSettings::changed, this, &SmartAlertEngine::settingsChanged,
                Qt::QueuedConnection);
    connect(&watch, &DeviceWatch::levelsChanged, this,
            [&watch, deliverLevels] { deliverLevels(watch.levels()); });
    deliverLevels(watch.levels());
    // A new warn level applies at once, to the levels evaluated last.
    watch.onThresholdChanged = [engine = QPointer<SmartAlertEngine>(this)] {
        // The callback is stored in the watch, which may outlive the engine; the QPointer is null
        // by then.
        if (engine) engine->evaluateDevices(engine->lastLevels_);
    };
}

// --- Battery rules ---

void SmartAlertEngine::evaluate(const BatterySnapshot& snapshot) {
    if (!settings) return;
    const AlertSettings& s = *settings;
    // Stored first, because wantedPill and settingsChanged take the latest reading from here.
    lastSnapshot_ = snapshot;
    const Date now = clock->now();
    // Comes before the master switch is tested, so the plug state stays current and the charge
    // animation works with alerts off.
    const PlugChange plug = notePlug(snapshot, now, s);
    const Conditions met = conditionsOf(snapshot, s);

    // Also comes before that test, so switching the alerts off closes an open episode. Power ends
    // it at any percent; on battery it lasts until the percent is above the threshold: with a
    // threshold of 20, 20 keeps it and 21 ends it.
    if (episode_ &&
        (met.onPower || !s.enabled() || !s.lowPredictive() || snapshot.percent > s.lowThreshold()))
        endEpisode(met.onPower, snapshot.percent);
    if (!s.enabled()) return;

    rearmLatches(met, snapshot.percent, s);
    // hotSince_ marks the start of the present hot spell: its first reading sets it, later ones
    // keep it and a single cooler reading drops it.
    if (!met.atHeat) {
        hotSince_.reset();
    } else if (!hotSince_) {
        hotSince_ = now;
    }
    // Reached only with alerts enabled, so an engine started with them off primes at the first
    // reading after they are switched on.
    if (!primed_) {
        prime(met, s);
        return;
    }
    raiseFirstDue(met, snapshot, s, plug, now);
    refreshSticky();
}

// The first reading is never a change: glowPrimed_ is still false and there is nothing to compare
// with.
SmartAlertEngine::PlugChange SmartAlertEngine::notePlug(const BatterySnapshot& snapshot, Date now,
                                                        const AlertSettings& s) {
    // A plug change soon after the previous one (a flapping connector) starts nothing again.
    const PlugChange plug{glowPrimed_ && snapshot.isPluggedIn != wasPlugged_, lastPlugChange_};
    // plug.previous was filled before this line and so names the change before this one. The other
    // way round, each change would be measured against itself and never look quiet for long.
    if (plug.changed) lastPlugChange_ = now;
    // The charge animation looks at the plug alone, whatever the master switch says.
    if (plug.changed && snapshot.isPluggedIn && s.chargeGlow() && onPlugIn &&
        PlugQuiet::allows(now, plug.previous, lastPlay_)) {
        // Only an animation that plays moves this time; a suppressed one does not.
        lastPlay_ = now;
        onPlugIn();
    }
    glowPrimed_ = true;
    wasPlugged_ = snapshot.isPluggedIn;
    return plug;
}

// On power only full and charge can hold, on battery only critical and low, and low leaves out the
// critical range. Full and charge can hold together, at kFullPercent with a battery that does not
// yet report itself full; raiseFirstDue settles which goes first.
SmartAlertEngine::Conditions SmartAlertEngine::conditionsOf(const BatterySnapshot& snapshot,
                                                            const AlertSettings& s) {
    Conditions met;
    const qint64 percent = snapshot.percent;
    met.onPower = isOnPower(snapshot);
    if (met.onPower) {
        met.full = snapshot.isFullyCharged || percent >= kFullPercent;
        met.charge = !snapshot.isFullyCharged && percent >= s.chargeTarget();
    } else {
        met.critical = percent <= kCriticalPercent;
        met.low = percent <= s.lowThreshold() && percent > kCriticalPercent;
    }
    // A missing temperature counts as 0 °C, which is not hot for a threshold above zero.
    met.temperatureC = snapshot.temperatureC.value_or(0);
    met.atHeat = met.temperatureC >= static_cast<double>(s.heatThresholdC());
    return met;
}

// Frees the latches of conditions that have gone far enough. Off power the charge latch frees at
// once; on power the percent must first drop below the target by more than the margin, so a
// battery held around its target brings no second card.
void SmartAlertEngine::rearmLatches(const Conditions& met, qint64 percent, const AlertSettings& s) {
    if (!met.charge && (!met.onPower || percent < movedBy(s.chargeTarget(), -kChargeRearmMargin)))
        chargeLatch_ = false;
    // Power frees both latches, so unplugging while still low warns again.
    if (met.onPower) {
        critLatch_ = false;
        lowLatch_ = false;
    } else {
        // The full latch stays set while on power, so a battery that tops itself up shows no
        // second card until it has been unplugged.
        fullLatch_ = false;
        if (percent >= kCriticalRearmPercent) critLatch_ = false;
        // No margin here: one percent above the threshold is enough for a new low card on the next
        // fall.
        if (percent > s.lowThreshold()) lowLatch_ = false;
    }
    // Between the threshold less the margin and the threshold itself the latch stays as it is, so
    // a temperature swinging around the threshold brings one card.
    if (met.temperatureC < static_cast<double>(s.heatThresholdC()) - kHeatRearmMarginC) heatLatch_ = false;
}

// The first reading only primes: a condition that already holds shows no card, and a low battery
// at launch (a relaunch mid-episode) reopens the episode without a card or a new copy.
void SmartAlertEngine::prime(const Conditions& met, const AlertSettings& s) {
    primed_ = true;
    // Setting the latches marks whatever holds now as already shown.
    chargeLatch_ = met.charge;
    fullLatch_ = met.full;
    lowLatch_ = met.low;
    critLatch_ = met.critical;
    heatLatch_ = met.atHeat;
    // The episode is opened here because the latches just set keep raiseFirstDue from opening it.
    if ((met.low || met.critical) && s.lowPredictive()) {
        episode_ = true;
        episodeCritical_ = met.critical;
        // The tone is noted without posting: syncNotification then stays quiet for this tone but
        // still posts when low turns critical.
        if (s.lowNotificationCenter())
            notifiedTone_ = met.critical ? StickyAlert::Tone::critical : StickyAlert::Tone::low;
        refreshSticky();
        return;
    }
    // A copy left from an earlier run.
    if (s.lowNotificationCenter() && clearNotification) clearNotification();
}

// One card at most per reading: the first due in the order critical, low, heat, charge, full.
void SmartAlertEngine::raiseFirstDue(const Conditions& met, const BatterySnapshot& snapshot,
                                     const AlertSettings& s, const PlugChange& plug, Date now) {
    // The heat must have lasted: one hot reading starts the clock, and a later one,
    // heatSustainSeconds on, can raise the card.
    const bool hot = met.atHeat && hotSince_ && now.secondsSince(*hotSince_) >= heatSustainSeconds;
    // A kind that is latched or switched off gives way to the next. One that is due but passed
    // over is not latched, so it comes with a later reading if it still holds.
    if (met.critical && s.lowPredictive() && !critLatch_) {
        critLatch_ = true;
        // The low latch is left as it is: after a straight drop to critical, a climb back into the
        // low range still shows the low card once (the pill stays red).
        episode_ = true;
        // Reaching critical brings a closed pill back, once per episode.
        if (!episodeCritical_) stickyDismissed_ = false;
        episodeCritical_ = true;
        raiseCard(criticalCard(snapshot), plug, now);
        // Runs even if raiseCard held the card back, as the episode is open either way.
        syncNotification(snapshot);
    } else if (met.low && s.lowPredictive() && !lowLatch_) {
        lowLatch_ = true;
        episode_ = true;
        raiseCard(lowCard(snapshot), plug, now);
        syncNotification(snapshot);
    } else if (hot && s.heat() && !heatLatch_) {
        heatLatch_ = true;
        // Sent without raiseCard: heat is re-armed by temperature and not by the plug, so a
        // flapping connector cannot repeat it.
        if (emit) emit(heatCard(snapshot, met.temperatureC));
    } else if (met.charge && s.chargeProtect() && !chargeLatch_) {
        chargeLatch_ = true;
        raiseCard(chargeProtectCard(snapshot), plug, now);
    } else if (met.full && s.fullyCharged() && !fullLatch_) {
        fullLatch_ = true;
        raiseCard(fullCard(), plug, now);
    }
}

// A card that a plug change re-armed comes only once things were quiet; a card held back counts
// as shown (its latch is set), so the flapping brings none later either.
void SmartAlertEngine::raiseCard(const SmartAlert& card, const PlugChange& plug, Date now) {
    if (plug.changed) {
        // The quiet check looks at two times, the previous plug change and the last card of this
        // same kind. A kind not shown before has no time to give.
        const auto last = lastPlugCard_.find(card.kind);
        const std::optional<Date> lastStart =
            last == lastPlugCard_.end() ? std::nullopt : std::optional<Date>(last->second);
        if (!PlugQuiet::allows(now, plug.previous, lastStart)) return;
    }
    // Noted for a card that passes, with or without a plug change, and not for one held back.
    lastPlugCard_[card.kind] = now;
    if (emit) emit(card);
}

void SmartAlertEngine::endEpisode(bool charging, qint64 percent) {
    // Read before lastSticky_ is emptied below: the closing message is meant for the Mac's own
    // pill, not for a device's.
    const bool macPillShown = lastSticky_ && !lastSticky_->deviceID;
    episode_ = false;
    episodeCritical_ = false;
    stickyDismissed_ = false;
    lastSticky_.reset();
    if (notifiedTone_) {
        notifiedTone_.reset();
        if (clearNotification) clearNotification();
    }
    // A device pill is sent again by the next refresh.
    if (!macPillShown || !emitSticky) return;
    if (!charging) {
        emitSticky(std::nullopt);
        return;
    }
    // lastSticky_ stays empty after this, so a following refreshSticky that wants no pill sees no
    // difference and does not take the charging pill away.
    emitSticky(StickyAlert{StickyAlert::Tone::charging, percent, std::nullopt, localized("Charging"),
                           QString(), std::nullopt, std::nullopt});
}

// The copy is posted once per tone: when the episode opens and again when it turns critical. Its
// numbers are not kept current.
void SmartAlertEngine::syncNotification(const BatterySnapshot& snapshot) {
    if (!settings || !settings->lowNotificationCenter()) return;
    // macPill stays critical for the rest of an episode that was critical once, so climbing back
    // into the low range posts nothing new.
    const StickyAlert pill = macPill(snapshot);
    if (notifiedTone_ == pill.tone) return;
    notifiedTone_ = pill.tone;
    if (postNotification) postNotification(pill);
}

// Applies a changed setting to the last readings instead of waiting for new ones. It opens no
// battery episode and shows no battery card; those wait for evaluate.
void SmartAlertEngine::settingsChanged() {
    evaluateDevices(lastLevels_);
    if (!settings || !lastSnapshot_) return;
    const AlertSettings& s = *settings;
    const BatterySnapshot snapshot = *lastSnapshot_;
    // The threshold can be moved under the present percent: at 18%, going from 20 to 15 ends the
    // episode. Passing false makes the pill vanish instead of saying that it charges.
    if (episode_ && (!s.enabled() || !s.lowPredictive() || s.lowThreshold() < snapshot.percent))
        endEpisode(false, snapshot.percent);
    // Switching the copy on during an episode posts it at once; the branch below removes it when
    // it is switched off.
    if (s.lowNotificationCenter() && episode_) {
        syncNotification(snapshot);
    } else if (!s.lowNotificationCenter() && notifiedTone_) {
        notifiedTone_.reset();
        if (clearNotification) clearNotification();
    }
    refreshSticky();
}

// Builds the pill from the given reading each time. episodeCritical_ holds the critical tone even
// when the percent climbs back into the low range.
StickyAlert SmartAlertEngine::macPill(const BatterySnapshot& snapshot) const {
    const bool critical = episodeCritical_ || snapshot.percent <= kCriticalPercent;
    const Texts texts =
        critical ? criticalTexts(snapshot, criticalAction) : lowTexts(snapshot, heaviestApp());
    StickyAlert pill;
    pill.tone = critical ? StickyAlert::Tone::critical : StickyAlert::Tone::low;
    pill.percent = snapshot.percent;
    // A time of zero or less counts as unknown, in line with the texts.
    if (snapshot.timeToEmptyMinutes && *snapshot.timeToEmptyMinutes > 0)
        pill.minutesLeft = snapshot.timeToEmptyMinutes;
    pill.title = texts.title;
    pill.detail = texts.detail;
    return pill;
}

// The Mac's own pill has priority; then the undismissed device episode with the lowest percent.
std::optional<StickyAlert> SmartAlertEngine::wantedPill() const {
    // settings must not be null here; refreshSticky checks it before calling.
    if (episode_ && settings->stickyLow() && !stickyDismissed_ && lastSnapshot_)
        return macPill(*lastSnapshot_);
    if (!settings->deviceSticky()) return std::nullopt;
    const DeviceLevel* lowest = nullptr;
    for (const auto& [id, level] : deviceEpisodes_) {
        if (deviceDismissed_.contains(id)) continue;
        // Only a strictly lower percent replaces the choice, so of two equal devices the one met
        // first stays.
        if (!lowest || level.percent < lowest->percent) lowest = &level;
    }
    if (!lowest) return std::nullopt;
    return devicePill(*lowest);
}

// Call this after a change to the episodes, dismissals or settings. lastSticky_ is the pill sent
// last, so an unchanged one is not sent again, while a new percent does go out.
void SmartAlertEngine::refreshSticky() {
    if (!settings) return;
    const std::optional<StickyAlert> pill = wantedPill();
    if (pill == lastSticky_) return;
    lastSticky_ = pill;
    if (emitSticky) emitSticky(pill);
}

// Records that the pill was closed and sends nothing itself. lastSticky_ is emptied to match, so a
// later refresh can send another pill. The Mac's pill then stays closed until its episode ends or
// first turns critical.
void SmartAlertEngine::stickyDismissed() {
    if (lastSticky_ && lastSticky_->deviceID) {
        // Closing one device pill silences every device low at this moment.
        for (const auto& entry : deviceEpisodes_) deviceDismissed_.insert(entry.first);
        // A device that turns low later is not in the dismissed set and can bring a pill back.
        lastSticky_.reset();
    } else if (episode_) {
        stickyDismissed_ = true;
        lastSticky_.reset();
    }
}

std::optional<QString> SmartAlertEngine::heaviestApp() const {
    // The empty list is ruled out first because max_element would return its end, which must not
    // be read.
    if (!energy || energy->apps().isEmpty()) return std::nullopt;
    const QList<EnergyUser>& apps = energy->apps();
    const auto heaviest =
        std::max_element(apps.cbegin(), apps.cend(), [](const EnergyUser& a, const EnergyUser& b) {
            return a.impact < b.impact;  // the first of equals stays the largest
        });
    return heaviest->name;
}

// --- Device rules ---

qint64 SmartAlertEngine::warnLevel(const QString& id) const {
    // A level of zero or less turns the warnings off for that device; evaluateDevices tests for
    // it.
    return deviceThreshold ? deviceThreshold(id) : DeviceWatch::kDefaultWarnPercent;
}

// Works in two passes: the first updates or ends the open episodes, the second finds devices that
// have just turned low. One card then covers all the new ones, and the pill is refreshed last,
// when the episodes are settled.
void SmartAlertEngine::evaluateDevices(const QList<DeviceLevel>& levels) {
    if (!settings) return;
    // settingsChanged and the threshold callback pass lastLevels_ itself; assigning a list to
    // itself leaves it unchanged.
    lastLevels_ = levels;
    const bool rulesOn = settings->enabled() && settings->deviceLow();
    QHash<QString, DeviceLevel> byID;
    for (const DeviceLevel& level : levels) {
        // If an identifier appears twice, the first entry counts for the open episodes.
        if (!byID.contains(level.id)) byID.insert(level.id, level);
    }

    QStringList open;
    // The identifiers are copied because endDeviceEpisode erases from the container being walked.
    for (const auto& entry : deviceEpisodes_) open << entry.first;
    for (const QString& id : open) {
        const qint64 threshold = warnLevel(id);
        const auto found = byID.constFind(id);
        if (threshold <= 0 || !rulesOn || found == byID.cend()) {
            endDeviceEpisode(id, std::nullopt);
        } else if (found->charging) {
            // The level is passed on so that the pill can say the device is charging; the other
            // endings just hide it.
            endDeviceEpisode(id, *found);
        } else if (threshold >= found->percent) {
            // Storing the new level keeps the percent in the pill current.
            deviceEpisodes_[id] = *found;
        } else {
            endDeviceEpisode(id, std::nullopt);
        }
    }

    if (!rulesOn) {
        // Devices seen meanwhile count as known: one low when the rules come back gets its card.
        for (auto it = byID.cbegin(); it != byID.cend(); ++it) knownDevices_.insert(it.key());
        refreshSticky();
        return;
    }
    QList<DeviceLevel> newlyLow;
    for (const DeviceLevel& level : levels) {
        const qint64 threshold = warnLevel(level.id);
        // Asked before the insert on the next line, which makes the device known.
        const bool firstSighting = !knownDevices_.contains(level.id);
        knownDevices_.insert(level.id);
        if (level.charging) {
            // Charging re-arms, so a device unplugged while still low warns again.
            deviceLatch_.remove(level.id);
        } else if (threshold > 0 && threshold >= level.percent) {
            // Already warned about. The episode may have ended meanwhile: with a warn level of 20,
            // the readings 20, 21, 20 close the pill at 21 and bring neither pill nor card at the
            // second 20, unless 21 was already past the re-arm margin.
            if (deviceLatch_.contains(level.id)) continue;
            deviceLatch_.insert(level.id);
            deviceEpisodes_[level.id] = level;
            // A device already low when first seen gets the pill, not a card.
            if (!firstSighting) newlyLow << level;
        } else if (level.percent > movedBy(threshold, kDeviceRearmMargin)) {
            deviceLatch_.remove(level.id);
        }
    }
    if (!newlyLow.isEmpty()) deviceCard(newlyLow);
    refreshSticky();
}

// One device gets a card of its own; several share one that shows the lowest percent, so devices
// at 15% and 9% give a card at 9%.
void SmartAlertEngine::deviceCard(const QList<DeviceLevel>& newlyLow) {
    if (newlyLow.isEmpty() || !emit) return;
    const bool sticky = settings && settings->deviceSticky();
    if (newlyLow.size() == 1) {
        const DeviceLevel& level = newlyLow.first();
        SmartAlert card = makeCard(AlertKind::deviceLow, level.percent, false, deviceTitle(level),
                                   deviceDetail(level.kind, 1), sticky);
        // Set only for a single device; the shared card below has no override and falls back to
        // the symbol of its kind.
        card.symbolOverride = level.symbol;
        emit(card);
        return;
    }
    const auto lowest =
        std::min_element(newlyLow.cbegin(), newlyLow.cend(),
                         [](const DeviceLevel& a, const DeviceLevel& b) { return a.percent < b.percent; });
    emit(makeCard(AlertKind::deviceLow, lowest->percent, false,
                  localized("%@ are low", {joinedNames(newlyLow)}),
                  deviceDetail(newlyLow.first().kind, newlyLow.size()), sticky));
}

// Forgets the dismissal as well, so the next low spell of this device can show its pill again.
void SmartAlertEngine::endDeviceEpisode(const QString& id, const std::optional<DeviceLevel>& level) {
    deviceEpisodes_.erase(id);
    deviceDismissed_.remove(id);
    // The Mac's pill has no deviceID, and an empty optional never equals an identifier, so that
    // pill is left alone.
    if (!lastSticky_ || lastSticky_->deviceID != id) return;
    lastSticky_.reset();
    if (!emitSticky) return;
    if (!level) {
        emitSticky(std::nullopt);
        return;
    }
    // As with the Mac's charging pill, lastSticky_ stays empty, so the refresh that follows sends
    // something only if another pill is wanted.
    emitSticky(StickyAlert{StickyAlert::Tone::charging, level->percent, std::nullopt, level->name, QString(),
                           id, level->symbol});
}

// --- Texts and records ---

QString SmartAlertEngine::deviceDetail(DeviceLevel::Kind kind, qsizetype count) {
    // The count is looked at first, so for several devices the kind plays no part.
    if (count >= 2) return localized("Charge them before they run out.");
    if (kind == DeviceLevel::Kind::airPods) return localized("Put them in the case before they run out.");
    return localized("Charge it before it runs out.");
}

QString SmartAlertEngine::deviceTitle(const DeviceLevel& level) {
    return localized("%@ at %lld%%", {level.name, level.percent});
}

// deviceID is what marks the pill as a device's: stickyDismissed, endEpisode and endDeviceEpisode
// tell it from the Mac's own by that field.
StickyAlert SmartAlertEngine::devicePill(const DeviceLevel& level) {
    StickyAlert pill;
    pill.tone =
        level.percent <= kDeviceCriticalPercent ? StickyAlert::Tone::critical : StickyAlert::Tone::low;
    pill.percent = level.percent;
    pill.title = deviceTitle(level);
    pill.detail = deviceDetail(level.kind, 1);
    pill.deviceID = level.id;
    pill.symbol = level.symbol;
    return pill;
}

QString SmartAlertEngine::deviceSymbol(const IOSDevice& device) {
    switch (device.family()) {
        case IOSDevice::Family::watch:
            return QStringLiteral("applewatch");
        case IOSDevice::Family::iPad:
            return QStringLiteral("ipad");
        case IOSDevice::Family::iPod:
            return QStringLiteral("ipodtouch");
        // Leaves the switch for the common return, which an unlisted value would reach too.
        case IOSDevice::Family::iPhone:
            break;
    }
    return QStringLiteral("iphone");
}

namespace {

// The three forms of one critical sentence: no time, one minute, several.
struct CriticalSentences {
    // These are untranslated source texts; criticalTexts translates only the one it uses.
    const char* soon;
    const char* oneMinute;
    const char* minutes;
};

// An empty optional equals none of the actions and so reaches the last sentences. QT_TR_NOOP only
// marks the texts for the translation tools and returns them unchanged.
CriticalSentences criticalSentences(std::optional<PowerSources::CriticalAction> action) {
    using Action = PowerSources::CriticalAction;
    if (action == Action::sleep || action == Action::hybridSleep) {
        return {QT_TR_NOOP("Your computer will sleep very soon."),
                QT_TR_NOOP("Your computer will sleep in about 1 minute."),
                QT_TR_NOOP("Your computer will sleep in about %lld minutes.")};
    }
    if (action == Action::hibernate) {
        return {QT_TR_NOOP("Your computer will hibernate very soon."),
                QT_TR_NOOP("Your computer will hibernate in about 1 minute."),
                QT_TR_NOOP("Your computer will hibernate in about %lld minutes.")};
    }
    if (action == Action::powerOff) {
        return {QT_TR_NOOP("Your computer will shut down very soon."),
                QT_TR_NOOP("Your computer will shut down in about 1 minute."),
                QT_TR_NOOP("Your computer will shut down in about %lld minutes.")};
    }
    // Nothing set, or the system does not say: only what stays true.
    return {QT_TR_NOOP("Your computer will run out of power very soon."),
            QT_TR_NOOP("Your computer will run out of power in about 1 minute."),
            QT_TR_NOOP("Your computer will run out of power in about %lld minutes.")};
}

}  // namespace

// At 3% with 4 minutes left and the sleep action, the untranslated texts are "3% — plug in now"
// and "Your computer will sleep in about 4 minutes."
SmartAlertEngine::Texts SmartAlertEngine::criticalTexts(const BatterySnapshot& snapshot,
                                                        std::optional<PowerSources::CriticalAction> action) {
    const std::optional<qint64> minutes = snapshot.timeToEmptyMinutes;
    const CriticalSentences sentences = criticalSentences(action);
    Texts texts;
    texts.title = localized("%lld%% — plug in now", {snapshot.percent});
    // Missing, zero and negative times all count as no time.
    if (!minutes || *minutes < 1) {
        texts.detail = localized(QString::fromUtf8(sentences.soon));
    } else if (*minutes == 1) {
        texts.detail = localized(QString::fromUtf8(sentences.oneMinute));
    } else {
        texts.detail = localized(QString::fromUtf8(sentences.minutes), {*minutes});
    }
    return texts;
}

SmartAlertEngine::Texts SmartAlertEngine::lowTexts(const BatterySnapshot& snapshot,
                                                   const std::optional<QString>& heaviestApp) {
    const std::optional<qint64> minutes = snapshot.timeToEmptyMinutes;
    Texts texts;
    // The time left is preferred for the title; without a usable one the percent takes its place.
    texts.title = !minutes || *minutes < 1 ? localized("%lld%% — getting low", {snapshot.percent})
                                           : localized("About %@ left", {formatDuration(minutes)});
    texts.detail = heaviestApp
                       ? localized("%@ is the heaviest right now — wrap up or plug in.", {*heaviestApp})
                       : localized("Wrap up or plug in soon.");
    return texts;
}

// Only the shown figure is converted; the thresholds are compared in Celsius. 41 °C becomes 41 × 9
// / 5 + 32 = 105.8, and the title names no unit.
QString SmartAlertEngine::heatTitle(double temperatureC, bool fahrenheit) {
    const double shown = fahrenheit ? temperatureC * 9.0 / 5.0 + 32.0 : temperatureC;
    return localized("Running hot · %@°", {formatNumber(shown, 1)});
}

// settings is read unchecked here and in lowCard, because evaluate has already returned if it is
// null.
SmartAlert SmartAlertEngine::criticalCard(const BatterySnapshot& snapshot) const {
    const Texts texts = criticalTexts(snapshot, criticalAction);
    return makeCard(AlertKind::critical, snapshot.percent, false, texts.title, texts.detail,
                    settings->stickyLow());
}

SmartAlert SmartAlertEngine::lowCard(const BatterySnapshot& snapshot) const {
    const Texts texts = lowTexts(snapshot, heaviestApp());
    return makeCard(AlertKind::lowPredictive, snapshot.percent, false, texts.title, texts.detail,
                    settings->stickyLow());
}

// Takes the battery's own charging flag, unlike the two charge cards, so a hot computer that is
// plugged in without charging shows no bolt.
SmartAlert SmartAlertEngine::heatCard(const BatterySnapshot& snapshot, double temperatureC) const {
    const std::optional<QString> app = heaviestApp();
    return makeCard(AlertKind::heat, snapshot.percent, snapshot.isCharging,
                    heatTitle(temperatureC, usesFahrenheit()),
                    app ? localized("%@ is the cause. It cools when done.", {*app})
                        : localized("Give it a moment to cool down."));
}

// The charging flag is fixed to true because the condition behind this card holds only on power.
SmartAlert SmartAlertEngine::chargeProtectCard(const BatterySnapshot& snapshot) {
    return makeCard(AlertKind::chargeProtect, snapshot.percent, true,
                    localized("%lld%% — you’re set", {snapshot.percent}),
                    localized("Unplug now to protect your battery’s long-term health."));
}

// Shows kFullPercent and not the reading, since a battery can report itself full at a lower
// percent.
SmartAlert SmartAlertEngine::fullCard() {
    return makeCard(AlertKind::fullyCharged, kFullPercent, true, localized("Fully charged"),
                    localized("Unplug when you can — 100%% all day adds wear.", {}));
}
