/*
 * Sends a card when the newest measured capacities all lie under the limit in the settings, and
 * remembers that limit so the card is not repeated. New history and changed settings each restart
 * a timer of their own; when one runs out, `evaluateCurrentHistory` fetches the samples and
 * `evaluate` lets `decide` judge them, stores the outcome and emits the card. `start` must come
 * first, as it supplies the settings and sources. The remembered limit, the latch, is given up
 * after a clear recovery.
 */
#include "alerts/capacity_warning_watch.h"

#include "alerts/smart_alert_presenter.h"
#include "battery/locale_text.h"
#include "platform/localization.h"
#include "settings/alert_settings.h"

#include <algorithm>

namespace {

// The newest `count` samples, newest last; fewer when the list is shorter.
QList<HealthSample> newest(QList<HealthSample> samples, qsizetype count) {
    // Samples may come in any order; of two with the same date, the one later in the list counts
    // as newer. The count is of samples, not of calendar days.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const HealthSample& a, const HealthSample& b) { return a.date < b.date; });
    return samples.mid(std::max<qsizetype>(0, samples.size() - count));
}

bool showsRecovery(const QList<HealthSample>& samples, std::optional<qint64> remembered) {
    if (!remembered) return false;
    const auto recent = newest(samples, CapacityWarningWatch::kDaysBelow);
    if (recent.size() < CapacityWarningWatch::kDaysBelow) return false;
    // One sample short of the margin is enough to keep the latch, so a figure that wavers around
    // the limit does not bring the card again and again.
    return std::all_of(recent.begin(), recent.end(), [&](const HealthSample& sample) {
        return sample.healthPercent >= *remembered + CapacityWarningWatch::kRecoveryMarginPoints;
    });
}

}  // namespace

void CapacityWarningWatch::presentOnSharedPresenter(const SmartAlert& card) {
    SmartAlertPresenter::shared().present(card);
}

CapacityWarningWatch::CapacityWarningWatch(Emit emitCard, Defaults store, QObject* parent)
    : QObject(parent), emit(std::move(emitCard)), defaults(std::move(store)) {
    historyTimer_.setSingleShot(true);
    historyTimer_.setInterval(kHistoryDebounceMs);
    settingsTimer_.setSingleShot(true);
    settingsTimer_.setInterval(kSettingsDebounceMs);
    connect(&historyTimer_, &QTimer::timeout, this, &CapacityWarningWatch::evaluateCurrentHistory);
    connect(&settingsTimer_, &QTimer::timeout, this, &CapacityWarningWatch::evaluateCurrentHistory);
}

void CapacityWarningWatch::start(AlertSettings* alertSettings, HistorySource historySource,
                                 SnapshotSource snapshotSource) {
    if (started) return;
    started = true;
    settings = alertSettings;
    history = std::move(historySource);
    snapshot = std::move(snapshotSource);
    if (alertSettings != nullptr) {
        connect(alertSettings, &AlertSettings::willChange, this, &CapacityWarningWatch::settingsWillChange);
    }
    // The current history counts as just delivered, so the first evaluation runs one debounce
    // after start.
    historyChanged();
}

void CapacityWarningWatch::setDebounceIntervals(int historyMs, int settingsMs) {
    historyTimer_.setInterval(historyMs);
    settingsTimer_.setInterval(settingsMs);
}

void CapacityWarningWatch::historyChanged() {
    // Starting a running timer begins its wait again, so a burst of deliveries ends in one
    // evaluation, one interval after the last.
    historyTimer_.start();
}

void CapacityWarningWatch::settingsWillChange() {
    settingsTimer_.start();
}

void CapacityWarningWatch::evaluateCurrentHistory() {
    if (!history) return;
    // No value means no evaluation; an empty list is evaluated but has too few samples to warn or
    // to clear the latch.
    if (const auto samples = history()) evaluate(*samples);
}

std::optional<qint64> CapacityWarningWatch::firedBelow() const {
    return defaults.integer(kFiredBelowKey);
}

std::optional<qint64> CapacityWarningWatch::latestIfAllBelow(const QList<HealthSample>& samples,
                                                             qint64 limit) {
    const auto recent = newest(samples, kDaysBelow);
    if (recent.size() < kDaysBelow) return std::nullopt;
    const bool allBelow = std::all_of(recent.begin(), recent.end(), [&](const HealthSample& sample) {
        // Strictly below: with a limit of 80, a single 80 among the newest samples prevents the
        // warning.
        return sample.healthPercent < limit;
    });
    if (!allBelow) return std::nullopt;
    return recent.last().healthPercent;
}

CapacityWarningWatch::Decision CapacityWarningWatch::decide(const QList<HealthSample>& samples, qint64 limit,
                                                            bool on, std::optional<qint64> remembered) {
    std::optional<qint64> latch = remembered;
    if (showsRecovery(samples, remembered)) latch.reset();
    const auto level = latestIfAllBelow(samples, limit);
    // While 80 is remembered, a limit of 80 or 85 stays silent, but lowering it to 75 with samples
    // of 74 warns again and remembers 75. Recovery is looked at first, so samples that clear the
    // latch can warn against a higher limit in the same call.
    if (on && level && (!latch || limit < *latch)) return {level, limit};
    return {std::nullopt, latch};
}

void CapacityWarningWatch::evaluate(const QList<HealthSample>& samples) {
    if (!settings) return;
    const auto fired = firedBelow();
    const qint64 limit = settings->capacityWarningLimit();
    const bool on = settings->enabled() && settings->capacityWarning();
    const Decision decision = decide(samples, limit, on, fired);

    if (decision.warnLevel) {
        // Stored before the card goes out, so an evaluation set off by the card finds the limit
        // already remembered.
        if (fired != limit) defaults.setInteger(kFiredBelowKey, limit);
        std::optional<qint64> systemFigure;
        if (snapshot) {
            if (const auto reading = snapshot()) systemFigure = reading->healthPercent();
        }
        if (emit) emit(makeAlert(*decision.warnLevel, limit, systemFigure));
        return;
    }
    // Switching the alert off neither fires nor forgets; only a recovery clears the latch.
    if (fired && !decision.remembered) defaults.remove(kFiredBelowKey);
}

SmartAlert CapacityWarningWatch::makeAlert(qint64 latest, qint64 limit, std::optional<qint64> systemFigure) {
    SmartAlert card;
    card.kind = AlertKind::health;
    card.percent = latest;
    card.charging = false;
    card.sticky = false;
    card.title = localized("Capacity below %lld%%", {limit});
    card.detail = localized("Measured capacity has stayed under %lld%% for %lld days (now %lld%%).",
                            {limit, kDaysBelow, latest});
    // A figure of zero or less is treated like a missing one, and the sentence is left out.
    if (systemFigure && *systemFigure > 0) {
        card.detail += sentenceSeparator() + localized("The system’s own figure is %lld%%.", {*systemFigure});
    }
    return card;
}
