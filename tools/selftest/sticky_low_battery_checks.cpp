/*
 * Feeds scripted battery readings to a SmartAlertEngine and checks what it sent to an AlertLog:
 * cards, pill updates, posted notification copies and removals. Each stage builds its own settings
 * object, log and engine, so an episode runs from reading to reading but not from stage to stage;
 * they share only the stored settings suite. A changed setting acts at the next reading or,
 * through settingsChanged(), at once. Outside the relaunch stages the first reading is 50 %, so
 * that the engine sees the level fall; a first reading that is already low stands for a relaunch.
 */
#include "alerts/smart_alert_engine.h"
#include "settings/alert_settings.h"
#include "tools/selftest/alert_engine_log.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

#include <algorithm>
#include <functional>

namespace SelfTest {

namespace {

constexpr const char* kSuiteName = "bwl.selftest.sticky";

using Tone = StickyAlert::Tone;

// S(p, m): on battery at p % with m minutes left; C(p): charging.
BatterySnapshot S(qint64 percent, std::optional<qint64> minutes = std::nullopt) {
    return alertSnapshot(percent, minutes);
}
BatterySnapshot C(qint64 percent) {
    return alertSnapshot(percent, std::nullopt, true);
}

// One stage: a new settings object over the suite with the standard values, `change` applied, and
// a new logging engine on it.
class Stage {
public:
    // The order matters: `change` runs after the standard values so that its own win, and the
    // engine is built last, with all settings in place. `log` exists by then, since its member
    // initializer runs before the constructor body.
    Stage(Defaults& suite, const std::function<void(AlertSettings&)>& change = {}) : settings(suite) {
        applyEpisodeSettings(settings);
        if (change) change(settings);
        engine = makeLoggingAlertEngine(settings, log);
    }

    // Readings go in one at a time and in order, as the answer to one depends on those before it.
    // settingsChanged() is not called here, so a setting changed between two feeds takes effect
    // through evaluate() alone.
    void feed(std::initializer_list<BatterySnapshot> snapshots) {
        for (const BatterySnapshot& snapshot : snapshots) engine->evaluate(snapshot);
    }
    // Counts updates, takedowns included, so an unchanged count means that no update of either
    // kind was sent.
    qsizetype pillCount() const { return log->pills.size(); }
    // The last update exists and shows a pill.
    bool shows(const std::function<bool(const StickyAlert&)>& test = {}) const {
        const std::optional<StickyAlert> pill = log->lastPill();
        return pill && (!test || test(*pill));
    }
    // The last update exists and took the pill down.
    bool tookDown() const { return !log->pills.isEmpty() && !log->pills.last(); }
    QString lastEntry() const {
        return log->pills.isEmpty() ? QStringLiteral("nil") : describe(log->pills.last());
    }

    // Members are destroyed in reverse order, so the engine goes first, while the settings and the
    // log it was made with still exist. Keep `engine` last.
    AlertSettings settings;
    std::shared_ptr<AlertLog> log = std::make_shared<AlertLog>();
    std::unique_ptr<SmartAlertEngine> engine;
};

QString countsText(qsizetype after, qsizetype before) {
    return QString("%1 vs %2").arg(after).arg(before);
}

void withTheNotification(AlertSettings& settings) {
    settings.setLowNotificationCenter(true);
}

void pillStages(Defaults& suite) {
    {
        Stage stage(suite);
        // The 50 % reading must come first; without it the low reading would be taken for a
        // relaunch, as in relaunchStages(), and no card would drop.
        stage.feed({S(50), S(18, 22)});
        check("sticky: low card is sticky", stickyFlags(stage.log->cards) == "[true]",
              stickyFlags(stage.log->cards));
        check("sticky: pill appears with the live numbers", stage.shows([](const StickyAlert& pill) {
            return pill.tone == Tone::low && pill.percent == 18 && pill.minutesLeft == 22;
        }),
              stage.lastEntry());
        stage.feed({S(17, 20)});
        check("sticky: pill counts down", stage.shows([](const StickyAlert& pill) {
            return pill.percent == 17 && pill.minutesLeft == 20;
        }));
        const qsizetype before = stage.pillCount();
        stage.feed({S(17, 20)});
        check("sticky: unchanged snapshot sends nothing", stage.pillCount() == before,
              countsText(stage.pillCount(), before));
        stage.feed({C(17)});
        check("sticky: plugging in turns it green",
              stage.shows([](const StickyAlert& pill) { return pill.tone == Tone::charging; }));
    }
    {
        Stage stage(suite);
        stage.feed({S(50), S(18, 22)});
        stage.engine->stickyDismissed();
        const qsizetype before = stage.pillCount();
        // The numbers differ from the last reading, so a pill still up would have been updated;
        // equal counts therefore show that the dismissal holds while the level is low.
        stage.feed({S(12, 14)});
        check("sticky: a dismissed pill stays away", stage.pillCount() == before,
              countsText(stage.pillCount(), before));
        stage.feed({S(4, 5)});
        const QList<SmartAlert>& cards = stage.log->cards;
        check("sticky: critical brings it back once, red",
              !cards.isEmpty() && cards.last().kind == AlertKind::critical && cards.last().sticky &&
                  stage.shows([](const StickyAlert& pill) { return pill.tone == Tone::critical; }));
    }
    {
        Stage stage(suite, [](AlertSettings& s) { s.setStickyLow(false); });
        stage.feed({S(50), S(18, 22)});
        check("sticky off: plain card, no pill",
              stickyFlags(stage.log->cards) == "[false]" && stage.log->pills.isEmpty(),
              stickyFlags(stage.log->cards) + " " + QString::number(stage.pillCount()));
    }
}

void notificationCopyStage(Defaults& suite) {
    Stage stage(suite, withTheNotification);
    stage.feed({S(50)});
    // The first reading can itself count as a removal, as relaunchStages() shows for one that
    // isn't low, so the later check compares with the count taken after it.
    const qint64 baseline = stage.log->cleared;
    stage.feed({S(18, 22), S(15, 16)});
    check("notification: posted once for low", stage.log->posted == QList<Tone>{Tone::low},
          describe(stage.log->posted));
    stage.feed({S(4, 5)});
    check("notification: replaced at critical", stage.log->posted == (QList<Tone>{Tone::low, Tone::critical}),
          describe(stage.log->posted));
    stage.feed({C(4)});
    // One removal since the baseline covers the whole episode, so replacing the low copy with the
    // critical one must not have counted as a removal.
    check("notification: removed on charge", stage.log->cleared == baseline + 1,
          QString::number(stage.log->cleared - baseline));
}

void notificationSwitchStage(Defaults& suite) {
    Stage stage(suite, withTheNotification);
    stage.feed({S(50)});
    const qint64 baseline = stage.log->cleared;
    stage.feed({S(18, 22)});
    stage.settings.setLowNotificationCenter(false);
    // No reading follows, so the removal has to come from this call.
    stage.engine->settingsChanged();
    check("notification: switching the copy off removes it",
          stage.log->posted == QList<Tone>{Tone::low} && stage.log->cleared == baseline + 1,
          describe(stage.log->posted) + " cleared " + QString::number(stage.log->cleared - baseline));
}

void episodeStages(Defaults& suite) {
    {
        Stage stage(suite);
        stage.feed({S(50), S(4, 5)});
        check("sticky: a straight drop to critical opens the episode",
              stage.shows([](const StickyAlert& pill) { return pill.tone == Tone::critical; }),
              stage.lastEntry());
    }
    {
        Stage stage(suite);
        // The last reading is still on battery, so the rise in level and minutes alone has to end
        // the episode.
        stage.feed({S(50), S(18, 22), S(30, 40)});
        check("sticky: recovering without a charge takes it down", stage.tookDown());
    }
    {
        // The engine is not told of these changes: the next reading applies them.
        Stage stage(suite);
        stage.feed({S(50), S(18, 22)});
        stage.settings.setStickyLow(false);
        stage.feed({S(17, 20)});
        check("sticky: switching the option off takes it down", stage.tookDown());
        stage.settings.setStickyLow(true);
        stage.feed({S(16, 18)});
        check("sticky: switching it back on mid-episode shows it",
              stage.shows([](const StickyAlert& pill) { return pill.percent == 16; }));
        stage.settings.setEnabled(false);
        stage.feed({S(15, 16)});
        check("sticky: the master switch takes it down", stage.tookDown());
    }
    {
        Stage stage(suite);
        stage.feed({S(50), S(18, 22)});
        stage.settings.setStickyLow(false);
        stage.engine->settingsChanged();
        check("sticky: switching the option off takes it down at once", stage.tookDown());
        stage.settings.setStickyLow(true);
        stage.engine->settingsChanged();
        // No reading arrives between the two calls, so the pill has to be rebuilt from the last
        // one fed, 18 %.
        check("sticky: switching it back on shows it at once",
              stage.shows([](const StickyAlert& pill) { return pill.percent == 18; }));
        stage.settings.setLowPredictive(false);
        stage.engine->settingsChanged();
        check("sticky: switching the warning off ends it at once", stage.tookDown());
    }
}

void relaunchStages(Defaults& suite) {
    {
        Stage stage(suite, withTheNotification);
        // With no higher reading before it, 15 % is taken as an episode already under way: the
        // pill is shown, but the card and the notification aren't sent a second time.
        stage.feed({S(15, 16)});
        check("relaunch: the pill comes back quietly, no card, no re-post",
              stage.log->cards.isEmpty() && stage.log->posted.isEmpty() &&
                  stage.shows([](const StickyAlert& pill) { return pill.percent == 15; }),
              QString("cards %1 posted %2").arg(stage.log->cards.size()).arg(describe(stage.log->posted)));
        stage.feed({C(15)});
        // This engine posted nothing, so the removal is for a copy left by an earlier run. The
        // total is compared without a baseline, so the low first reading must not have removed
        // anything.
        check("relaunch: plugging in still clears the earlier copy", stage.log->cleared == 1,
              QString::number(stage.log->cleared));
    }
    {
        Stage stage(suite, withTheNotification);
        stage.feed({C(60)});
        check("relaunch: a stale copy is removed when not low",
              stage.log->cleared == 1 && stage.log->pills.isEmpty());
    }
}

void flickerStage(Defaults& suite) {
    Stage stage(suite);
    // The rise from 5 % to 6 % must not turn the pill back to the low tone.
    stage.feed({S(50), S(18, 22), S(5, 6), S(6, 7)});
    check("critical: stays red on a 5 → 6 flicker",
          stage.shows([](const StickyAlert& pill) { return pill.tone == Tone::critical; }));
    stage.engine->stickyDismissed();
    const qsizetype before = stage.pillCount();
    // Going back to 5 % would look like a fresh drop to critical if the 6 % reading had ended that
    // state. One critical card over the whole stage and an unchanged pill count rule that out.
    stage.feed({S(5, 6)});
    const qsizetype criticalCards =
        std::count_if(stage.log->cards.cbegin(), stage.log->cards.cend(),
                      [](const SmartAlert& card) { return card.kind == AlertKind::critical; });
    check("critical: a flicker neither re-drops the card nor revives a dismissed pill",
          criticalCards == 1 && stage.pillCount() == before,
          "critical cards " + QString::number(criticalCards));
}

}  // namespace

// The low-battery episode as the user sees it: the sticky card and the live pill, closing it, the
// notification copy, settings switched mid-episode, a relaunch and a flicker at critical.
void testStickyLowBattery() {
    Defaults suite = openFixedSuite(kSuiteName);
    pillStages(suite);
    notificationCopyStage(suite);
    episodeStages(suite);
    notificationSwitchStage(suite);
    relaunchStages(suite);
    flickerStage(suite);
    // The stages are local to the calls above, so none of their settings objects is left when the
    // stored values are removed.
    suite.removePersistentDomain();
}

}  // namespace SelfTest
