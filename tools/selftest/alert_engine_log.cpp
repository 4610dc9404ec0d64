/*
 * Builds an alert engine whose outputs land in an AlertLog, plus the settings and readings to
 * drive it and the text forms to report it. A scenario prepares its settings with
 * applyEpisodeSettings, makes the engine, feeds it readings from alertSnapshot and then inspects
 * the log. The engine's callbacks and the scenario share that log, so entries can be read while
 * the engine still runs.
 */
#include "tools/selftest/alert_engine_log.h"

#include "settings/alert_settings.h"
#include "tools/selftest/self_test_text.h"

#include <QStringList>

namespace SelfTest {

namespace {

constexpr qint64 kDesignCapacitymAh = 8579;
constexpr qint64 kChargemAh = 5000;
constexpr qint64 kCycleCount = 100;

// Keeps a missing text ("nil") apart from an empty one, which prints as a quoted empty string
// inside Optional().
QString optionalText(const std::optional<QString>& text) {
    return text ? "Optional(" + SelfTestText::quoted(*text) + ")" : QStringLiteral("nil");
}

}  // namespace

std::optional<StickyAlert> AlertLog::lastPill() const {
    // The list is tested first because last() needs at least one entry. Callers that must tell "no
    // update yet" from "taken down" have to look at `pills` itself.
    return pills.isEmpty() ? std::nullopt : pills.last();
}

std::unique_ptr<SmartAlertEngine> makeLoggingAlertEngine(AlertSettings& settings,
                                                         const std::shared_ptr<AlertLog>& log,
                                                         const QHash<QString, qint64>& warnLevels) {
    auto engine = std::make_unique<SmartAlertEngine>();
    // Each recording callback holds its own shared pointer, so the log lives at least as long as
    // the engine, even if the scenario lets go of its copy.
    engine->emit = [log](const SmartAlert& card) { log->cards.append(card); };
    engine->onPlugIn = [] {};
    // An empty pill is appended as well, so showing a pill and taking it down leaves two entries.
    engine->emitSticky = [log](const std::optional<StickyAlert>& pill) { log->pills.append(pill); };
    engine->postNotification = [log](const StickyAlert& pill) { log->recordPosted(pill); };
    engine->clearNotification = [log] { log->cleared += 1; };
    // The levels are copied into the callback, so later changes to the caller's table do not reach
    // this engine.
    engine->deviceThreshold = [warnLevels](const QString& id) {
        return warnLevels.value(id, DeviceWatch::kDefaultWarnPercent);
    };
    // Only the address is kept, so the settings must outlive the engine.
    engine->settings = &settings;
    engine->energy.clear();
    engine->bridge.clear();
    return engine;
}

void applyEpisodeSettings(AlertSettings& settings) {
    // Both the switches that are on and those that are off are written, so the outcome does not
    // depend on what these settings held before.
    settings.setEnabled(true);
    settings.setLowPredictive(true);
    settings.setLowThreshold(20);
    settings.setStickyLow(true);
    settings.setLowNotificationCenter(false);
    settings.setChargeProtect(false);
    settings.setHeat(false);
    settings.setFullyCharged(false);
}

BatterySnapshot alertSnapshot(qint64 percent, std::optional<qint64> minutesLeft, bool charging) {
    BatterySnapshot snapshot;
    snapshot.timestamp = Date::now();
    snapshot.percent = percent;
    snapshot.isCharging = charging;
    // One flag drives both fields, so a battery that is plugged in but not charging cannot be made
    // here.
    snapshot.isPluggedIn = charging;
    snapshot.timeToEmptyMinutes = minutesLeft;
    snapshot.designCapacitymAh = kDesignCapacitymAh;
    // Full capacity equals design capacity, a ratio of 100 %, so the pack looks unworn.
    snapshot.currentMaxCapacitymAh = kDesignCapacitymAh;
    // The charge stays at 5000 mAh whatever `percent` is: even at 14 % it is about 58 % of 8579.
    // Scenarios have to steer by `percent`.
    snapshot.currentChargemAh = kChargemAh;
    snapshot.cycleCount = kCycleCount;
    return snapshot;
}

QString describe(const std::optional<StickyAlert>& pill) {
    if (!pill) return QStringLiteral("nil");
    // One arg call fills all seven markers in a single pass, so a percent sign inside a title or
    // detail is not taken for a marker.
    return QString(
               "StickyAlert(tone: %1, percent: %2, minutesLeft: %3, title: %4, detail: %5, deviceID: %6, "
               "symbol: %7)")
        .arg(StickyAlert::toneName(pill->tone), QString::number(pill->percent),
             SelfTestText::optional(pill->minutesLeft), SelfTestText::quoted(pill->title),
             SelfTestText::quoted(pill->detail), optionalText(pill->deviceID), optionalText(pill->symbol));
}

QString describe(const QList<StickyAlert::Tone>& tones) {
    QStringList names;
    for (const StickyAlert::Tone tone : tones) names << "StickyAlert.Tone." + StickyAlert::toneName(tone);
    return SelfTestText::list(names);
}

QString stickyFlags(const QList<SmartAlert>& cards) {
    QStringList flags;
    for (const SmartAlert& card : cards)
        flags << (card.sticky ? QStringLiteral("true") : QStringLiteral("false"));
    return SelfTestText::list(flags);
}

QString titles(const QList<SmartAlert>& cards) {
    QStringList list;
    for (const SmartAlert& card : cards) list << card.title;
    return SelfTestText::quotedList(list);
}

}  // namespace SelfTest
