/*
 * Checks how a night's battery loss is blamed on processes, when it earns an alert, and how a
 * recorded night is stored. Two invented power logs are parsed over the same window, 23:00 to
 * 07:00, and the results go to logAChecks and logBChecks. A hand-built session falling from 80% to
 * 62% then drives the alert rule, and a real detector records the same figures into a temporary
 * file that a second detector reads back. The steps share one settings suite, which is removed at
 * the end together with the file.
 */
#include "power/sleep_drain_detective.h"
#include "settings/alert_settings.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

#include <QDateTime>

#include <cmath>
#include <memory>

namespace SelfTest {

namespace {

using Culprit = SleepDrainDetective::Culprit;
using Session = SleepDrainDetective::Session;

constexpr const char* kSleepSuite = "bwl.selftest.sleep";
// Seconds. near() compares strictly, so a held time that is off by a full second fails.
constexpr double kHeldTolerance = 1;
// Percentage points of loss that make an alert due; the night used here loses 80 - 62 = 18.
constexpr qint64 kThreshold = 15;

constexpr int kNightOffsetSeconds = 2 * 3600;  // the night's "+0200"

// A moment of the night, on the log's clock.
Date nightDate(int day, int hour) {
    // The offset is part of the date, so the moment does not depend on the machine's time zone:
    // nightDate(2, 23) is 23:00 +0200, or 21:00 UTC.
    return Date::fromDateTime(QDateTime(QDate(2026, 7, day), QTime(hour, 0), Qt::OffsetFromUTC, kNightOffsetSeconds));
}

// One log line: the stamp, the category padded to 20 characters, a tab and the message.
QString logLine(const QString& stamp, const QString& category, const QString& message) {
    // leftJustified pads but does not cut: DarkWake gets 12 spaces, while a category of more than
    // 20 characters would push the tab along.
    return stamp + ' ' + category.leftJustified(20) + '\t' + message;
}

// Chrome's release at 22:00 lies before the window and must add nothing; its release at 02:35
// after 03:05:00 gives 11100 s. Process 999 creates its assertion at 06:00 and has no release, so
// it counts up to the wake at 07:00, 3600 s. The powerd assertion is to be left out as a system
// daemon's, and the holds of 10 s and 20 s as too short.
QString logTextA() {
    const QString assertions = QStringLiteral("Assertions");
    const QString darkWake = QStringLiteral("DarkWake");
    return QStringList{
        logLine("2026-07-02 22:00:00 +0200", assertions,
                R"log(PID 500(Google Chrome) Released NoIdleSleepAssertion "Video Wake Lock" 05:00:00  id:0x9 [System: PrevIdle])log"),
        logLine("2026-07-02 23:30:00 +0200", assertions,
                R"log(PID 500(Google Chrome) Created NoIdleSleepAssertion "Video Wake Lock" 00:00:00  id:0x1 [System: PrevIdle])log"),
        logLine("2026-07-03 01:00:00 +0200", darkWake,
                "DarkWake from Deep Idle [CDNV] : due to SmartBattery/Maintenance"),
        logLine("2026-07-03 02:35:00 +0200", assertions,
                R"log(PID 500(Google Chrome) Released NoIdleSleepAssertion "Video Wake Lock" 03:05:00  id:0x1 [System: PrevIdle])log"),
        logLine("2026-07-03 03:00:00 +0200", assertions,
                R"log(PID 349(powerd) Created PreventUserIdleSystemSleep "Powerd - Prevent sleep while display is on" 00:00:00  id:0x2)log"),
        logLine("2026-07-03 04:00:00 +0200", assertions,
                R"log(PID 35943(PowerUIAgent) Released MaintenanceWake "com.apple.obc" 00:00:10  id:0x3 [System: SRPrevSleep kCPU])log"),
        logLine("2026-07-03 04:30:00 +0200", assertions,
                R"log(PID 643(sharingd) Released PreventUserIdleSystemSleep "Handoff" 00:00:20  id:0x5 [System: PrevIdle])log"),
        logLine("2026-07-03 05:00:00 +0200", darkWake,
                "DarkWake from Deep Idle [CDNV] : due to SmartBattery/Maintenance"),
        logLine("2026-07-03 06:00:00 +0200", assertions,
                R"log(PID 999(Kestrin) Created PreventUserIdleSystemSleep "Keep display awake (Brightwell)" 00:00:00  id:0x4)log"),
    }
        .join('\n');
}

// Two holds by one process that together exceed the night: 05:00:00 and 04:00:00 make 32400 s, but
// the window is 28800 s long, and that cap is the expected result. Cutting each hold at 23:00 and
// then adding would give 5400 + 14400 = 19800 s, so the two ways can be told apart.
QString logTextB() {
    const QString assertions = QStringLiteral("Assertions");
    return QStringList{
        logLine("2026-07-03 00:30:00 +0200", assertions,
                R"log(PID 300(coreaudiod) Released PreventUserIdleSystemSleep "ctx1" 05:00:00  id:0x6 [System: PrevIdle])log"),
        logLine("2026-07-03 03:30:00 +0200", assertions,
                R"log(PID 300(coreaudiod) Released PreventUserIdleSystemSleep "ctx2" 04:00:00  id:0x7 [System: PrevIdle])log"),
    }
        .join('\n');
}

bool near(double value, double expected) {
    return std::fabs(value - expected) < kHeldTolerance;
}

// ["Google Chrome 11100.0", "Keep Awake (Brightwell) 3600.0"]
QString describe(const QList<Culprit>& culprits) {
    QStringList items;
    for (const Culprit& culprit : culprits)
        items << '"' + culprit.name + ' ' + SelfTestText::shortest(culprit.heldSeconds) + '"';
    return SelfTestText::list(items);
}

// Expects falling order of held time, Chrome's 11100 s before the program's own 3600 s. Access to
// an element is guarded by the list's size, so an empty result fails the checks instead of
// crashing the run.
void logAChecks(const SleepDrainDetective::Analysis& a) {
    const QList<Culprit>& culprits = a.culprits;
    check("sleep: culprit ranked by held time",
          !culprits.isEmpty() && culprits.first().name == QLatin1String("Google Chrome"), describe(culprits));
    check("sleep: chrome blame = released duration", !culprits.isEmpty() && near(culprits.first().heldSeconds, 11100));
    check("sleep: keep awake special-cased + held-to-wake",
          culprits.size() >= 2 && culprits[1].name == SleepDrainDetective::kKeepAwakeName &&
              near(culprits[1].heldSeconds, 3600));
    check("sleep: system daemons + sub-30s noise excluded", culprits.size() == 2, QString::number(culprits.size()));
    check("sleep: dark wakes counted", a.darkWakes == 2, QString::number(a.darkWakes));
}

void logBChecks(const SleepDrainDetective::Analysis& b) {
    // Held as an optional so that an empty list fails both checks, with -1.0 and nil as the
    // details.
    const std::optional<Culprit> first =
        b.culprits.isEmpty() ? std::nullopt : std::optional<Culprit>(b.culprits.first());
    check("sleep: per-app blame clamped to window", first && near(first->heldSeconds, 28800),
          SelfTestText::shortest(first ? first->heldSeconds : -1.0));
    // The bare process name is not enough; it has to appear inside a longer text.
    check("sleep: daemon gets a friendly name",
          first && first->name != QLatin1String("coreaudiod") && first->name.contains(QLatin1String("coreaudiod")),
          first ? first->name : QStringLiteral("nil"));
}

// Each silent case changes one thing from a night that would alert, so the silence has a single
// cause. Leaves the settings enabled with the threshold at 15.
void drainRuleChecks(const Session& night, AlertSettings& settings) {
    // 18 points over 8 hours make 2.25 points an hour. A night of no length gives 0 instead of a
    // division by zero.
    const double hours = night.wakeAt.secondsSince(night.sleepAt) / 3600.0;
    const double rate = hours > 0 ? static_cast<double>(night.sleepPercent - night.wakePercent) / hours : 0;
    check("sleep: drain math", std::fabs(rate - 2.25) < 0.01, SelfTestText::cFormat("%.2f", rate));

    settings.setEnabled(true);
    settings.setSleepDrain(true);
    settings.setSleepDrainThreshold(kThreshold);
    Session atThreshold = night;
    // Wakes at 80 - 15 = 65: a loss equal to the threshold must already alert.
    atThreshold.wakePercent = night.sleepPercent - kThreshold;
    check("sleep: alert at threshold", SleepDrainDetective::isAlertDue(atThreshold, &settings));
    Session belowThreshold = night;
    // Wakes at 66, a loss of 14, one point short.
    belowThreshold.wakePercent = night.sleepPercent - kThreshold + 1;
    check("sleep: silent below threshold", !SleepDrainDetective::isAlertDue(belowThreshold, &settings));
    settings.setEnabled(false);
    check("sleep: master switch respected", !SleepDrainDetective::isAlertDue(night, &settings));
    settings.setEnabled(true);
    Session charged = night;
    charged.pluggedAtWake = true;
    check("sleep: charged night never alerts", !SleepDrainDetective::isAlertDue(charged, &settings));
}

}  // namespace

void testSleepDrain() {
    const Date sleepAt = nightDate(2, 23);
    const Date wakeAt = nightDate(3, 7);
    const double length = wakeAt.secondsSince(sleepAt);

    // Log A names the program's own assertion under process 999.
    constexpr qint64 kOwnPid = 999;
    logAChecks(SleepDrainDetective::parsePmsetLog(logTextA(), sleepAt, wakeAt, length, kOwnPid));
    logBChecks(SleepDrainDetective::parsePmsetLog(logTextB(), sleepAt, wakeAt, length, kOwnPid));

    const Session night{QUuid::createUuid(), sleepAt, wakeAt, 80, 62, false, false, 0, {}};
    Defaults suite = openFixedSuite(kSleepSuite);
    AlertSettings settings(suite);
    drainRuleChecks(night, settings);

    const QString file = temporaryFile("sleep", ".json");
    settings.setEnabled(true);
    settings.setSleepDrain(true);
    settings.setSleepDrainThreshold(kThreshold);
    {
        // Declared before the detector, so the list outlives the callback that appends to it.
        QStringList kinds;
        // Both detectors are gone before the file is removed: the first one's late analysis is then
        // dropped and never writes the file again.
        auto first = std::make_unique<SleepDrainDetective>(file, suite);
        first->setSettings(&settings);
        first->emit = [&kinds](const SmartAlert& card) {
            kinds << "Kestrin.AlertKind." + AlertKinds::caseName(card.kind);
        };
        // A loss of 18 against a threshold of 15. Exactly one card is expected; a second would
        // fail the list comparison.
        first->recordSession(sleepAt, 80, false, wakeAt, 62, false);
        check("sleep: session recorded + alert emitted",
              first->sessions().size() == 1 && kinds == QStringList{"Kestrin.AlertKind.sleepDrain"},
              SelfTestText::list(kinds));
        // With no session an empty card is used; the check below also tests the session list, so
        // that card cannot pass.
        const SmartAlert card = first->sessions().isEmpty() ? SmartAlert{} : SleepDrainDetective::makeAlert(first->sessions().first());
        check("sleep: alert copy carries drain",
              !first->sessions().isEmpty() && card.kind == AlertKind::sleepDrain && card.title.contains("18"),
              card.title);

        // Shares the file and the suite with the first detector but none of its memory, so the
        // session has to have been written out by now.
        const SleepDrainDetective second(file, suite);
        check("sleep: sessions persist across launch", second.sessions().size() == 1);
    }
    suite.removePersistentDomain();
    removeTemporaryFile(file);
}

}  // namespace SelfTest
