/*
 * Feeds short series of battery readings to fresh alert engines and compares the cards they emit
 * with those expected, then checks the colours and symbols of device cards. ruleChecks and
 * glowChecks are driven by tables: for each row they put the standard settings in place, apply the
 * row's change, build an engine and pass it the readings in order. The rows share one settings
 * suite, so the standard settings are applied anew before each change. deviceCardChecks needs
 * neither settings nor an engine object and calls the colour and symbol rules directly.
 */
#include "alerts/plug_quiet.h"
#include "alerts/smart_alert_engine.h"
#include "devices/ios_device.h"
#include "platform/clock.h"
#include "settings/alert_settings.h"
#include "tools/selftest/alert_engine_log.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"
#include "ui/palette.h"

#include <functional>

namespace SelfTest {

namespace {

constexpr const char* kSuiteName = "bwl.selftest.alerts";
constexpr double kCoolC = 30.0;
constexpr double kHotC = 47.0;
constexpr double kWarmC = 38.0;

// Sets the switches and limits the rule rows rely on, undoing what an earlier row changed. The
// glow switch is not among them, which matters for the order of the rows in glowChecks.
void applyStandardSettings(AlertSettings& settings) {
    settings.setEnabled(true);
    settings.setChargeProtect(true);
    settings.setLowPredictive(true);
    settings.setHeat(true);
    settings.setFullyCharged(true);
    settings.setDeviceLow(true);
    settings.setChargeTarget(80);
    settings.setLowThreshold(20);
}

BatterySnapshot onBattery(qint64 percent, std::optional<double> temperatureC = std::nullopt) {
    BatterySnapshot snapshot = alertSnapshot(percent);
    snapshot.temperatureC = temperatureC;
    return snapshot;
}

BatterySnapshot onPower(qint64 percent, bool fullyCharged = false) {
    BatterySnapshot snapshot = alertSnapshot(percent, std::nullopt, true);
    snapshot.isFullyCharged = fullyCharged;
    return snapshot;
}

// One row of the table. The expected kinds are exact: their order and repeats count.
struct RuleStep {
    const char* name;
    std::function<void(AlertSettings&)> change;
    // How long heat has to last before it earns a card; with 0 a single hot reading is enough.
    double heatSustainSeconds;
    QList<BatterySnapshot> snapshots;
    QList<AlertKind> expected;
    // At the default of 0 the clock stands still, so the readings of a row fall at one moment.
    double secondsApart = 0;  // between two readings
};

QString kindList(const QList<SmartAlert>& cards) {
    QStringList names;
    for (const SmartAlert& card : cards) names << AlertKinds::caseName(card.kind);
    return SelfTestText::list(names);
}

// A row's first reading sets the starting state and a later one crosses a limit. The two rows on
// sustained heat use the same readings, 30 and 47 degrees, and differ in the sustain time: with 0
// the card comes at once, while with the default no time passes on the clock and nothing may be
// emitted.
void ruleChecks(Defaults& suite) {
    const auto none = [](AlertSettings&) {};
    // Some rows also rule out extra cards. 30 to 4 must give critical alone, although 4 is under
    // the low threshold of 20 as well; 90 to 100 must give fullyCharged alone, although 90 is
    // already past the target of 80; and 17 after 18 must not repeat the low card.
    const RuleStep steps[] = {
        {"alert: charge-protect at target",
         none,
         SmartAlertEngine::kDefaultHeatSustainSeconds,
         {onPower(70), onPower(82)},
         {AlertKind::chargeProtect}},
        {"alert: low at threshold",
         none,
         SmartAlertEngine::kDefaultHeatSustainSeconds,
         {onBattery(50), alertSnapshot(18, 14)},
         {AlertKind::lowPredictive}},
        {"alert: critical <=5%",
         none,
         SmartAlertEngine::kDefaultHeatSustainSeconds,
         {onBattery(30), onBattery(4)},
         {AlertKind::critical}},
        {"alert: heat at/above threshold (sustained)",
         none,
         0,
         {onBattery(60, kCoolC), onBattery(60, kHotC)},
         {AlertKind::heat}},
        {"alert: heat spike not sustained → silent",
         none,
         SmartAlertEngine::kDefaultHeatSustainSeconds,
         {onBattery(60, kCoolC), onBattery(60, kHotC)},
         {}},
        {"alert: fully charged",
         none,
         SmartAlertEngine::kDefaultHeatSustainSeconds,
         {onPower(90), onPower(100, true)},
         {AlertKind::fullyCharged}},
        {"alert: low de-dupes",
         none,
         SmartAlertEngine::kDefaultHeatSustainSeconds,
         {onBattery(50), onBattery(18), onBattery(17)},
         {AlertKind::lowPredictive}},
        {"alert: low re-arms after recovery",
         none,
         SmartAlertEngine::kDefaultHeatSustainSeconds,
         {onBattery(50), onBattery(18), onPower(60), onBattery(18)},
         {AlertKind::lowPredictive, AlertKind::lowPredictive},
         PlugQuiet::kQuietSeconds},  // the charger stays in past the quiet time
        {"alert: master off silences all",
         [](AlertSettings& s) { s.setEnabled(false); },
         SmartAlertEngine::kDefaultHeatSustainSeconds,
         {onBattery(50), onBattery(4)},
         {}},
        {"alert: per-alert toggle (heat off)",
         [](AlertSettings& s) { s.setHeat(false); },
         SmartAlertEngine::kDefaultHeatSustainSeconds,
         {onBattery(60, kCoolC), onBattery(60, kWarmC)},
         {}},
    };
    for (const RuleStep& step : steps) {
        // Settings object, log, engine and clock are new for each row, so a card given in one row
        // cannot hold back the same card in the next.
        AlertSettings settings(suite);
        applyStandardSettings(settings);
        step.change(settings);
        const auto log = std::make_shared<AlertLog>();
        const auto engine = makeLoggingAlertEngine(settings, log);
        engine->heatSustainSeconds = step.heatSustainSeconds;
        ManualClock clock;
        // The engine takes its time from this clock, so the minutes or seconds of a row are
        // simulated and the run does not wait for them.
        engine->clock = &clock;
        for (const BatterySnapshot& snapshot : step.snapshots) {
            // Moves before each reading, the first included. In the re-arm row this puts one quiet
            // time between 18 and the charger's 60, and another before the second 18.
            clock.advance(step.secondsApart);
            engine->evaluate(snapshot);
        }
        QList<AlertKind> kinds;
        for (const SmartAlert& card : log->cards) kinds << card.kind;
        check(step.name, kinds == step.expected, kindList(log->cards));
    }
}

// Counts calls of onPlugIn instead of cards, so the glow can be tested while the alerts are
// switched off.
void glowChecks(Defaults& suite) {
    struct GlowStep {
        const char* name;
        std::function<void(AlertSettings&)> change;
        qint64 plays;
    } const steps[] = {
        {"glow: fires once on cable connect", [](AlertSettings&) {}, 1},
        {"glow: respects toggle off", [](AlertSettings& s) { s.setChargeGlow(false); }, 0},
        {"glow: independent of master alerts switch",
         [](AlertSettings& s) {
             s.setEnabled(false);
             // Set explicitly because the row before turned the glow off in the same suite and
             // applyStandardSettings leaves that switch alone.
             s.setChargeGlow(true);
         },
         1},
    };
    for (const GlowStep& step : steps) {
        AlertSettings settings(suite);
        applyStandardSettings(settings);
        step.change(settings);
        const auto engine = makeLoggingAlertEngine(settings, std::make_shared<AlertLog>());
        qint64 plays = 0;
        engine->onPlugIn = [&plays] { ++plays; };
        // One change from battery to power, at 51. The second reading on power, 60, must not play
        // the glow again.
        for (const BatterySnapshot& snapshot : {onBattery(50), onPower(51), onPower(60)})
            engine->evaluate(snapshot);
        check(step.name, plays == step.plays, QString::number(plays));
    }
}

SmartAlert deviceCard(qint64 percent, std::optional<QString> symbol = std::nullopt) {
    SmartAlert card;
    card.kind = AlertKind::deviceLow;
    card.percent = percent;
    card.symbolOverride = std::move(symbol);
    return card;
}

QString colourText(const QColor& colour) {
    return QString("sRGB(%1, %2, %3, %4)")
        .arg(SelfTestText::shortest(colour.redF()), SelfTestText::shortest(colour.greenF()),
             SelfTestText::shortest(colour.blueF()), SelfTestText::shortest(colour.alphaF()));
}

void deviceCardChecks() {
    const QColor lowAmber = Palette::alertTintLow;
    const QColor criticalRed = Palette::alertRed.dark;
    // 20 and 11 are amber, 10 and 3 red: the limit is 10 and belongs to the red side.
    struct Tint {
        const char* name;
        qint64 percent;
        QColor expected;
    } const tints[] = {
        {"deviceLow @20% reads low amber", 20, lowAmber},
        {"deviceLow @11% reads low amber", 11, lowAmber},
        {"deviceLow @10% (boundary) reads critical red", 10, criticalRed},
        {"deviceLow @3% reads critical red", 3, criticalRed},
    };
    for (const Tint& tint : tints) {
        const QColor shown = Palette::alertTint(deviceCard(tint.percent));
        check(tint.name, shown == tint.expected, colourText(shown));
    }
    // The tint of the bare kind, with no percentage to go by. The card's tint has to differ from
    // it at both levels.
    const QColor blue = Palette::alertTint(AlertKind::deviceLow);
    check("deviceLow never reads the old informational blue",
          Palette::alertTint(deviceCard(20)) != blue && Palette::alertTint(deviceCard(3)) != blue);

    const QString fallback = deviceCard(15).symbol();
    check("symbol falls back to kind.symbol", fallback == "airpods.pro", fallback);
    const QString overridden = deviceCard(15, QStringLiteral("ipad")).symbol();
    check("symbolOverride wins when set", overridden == "ipad", overridden);

    const auto device = [](const QString& name, std::optional<QString> model) {
        return IOSDevice{.id = "x", .name = name, .model = std::move(model)};
    };
    check("icon: iPad by name", SmartAlertEngine::deviceSymbol(device("Ivo's iPad", std::nullopt)) == "ipad");
    // The name gives no hint here, so the model string alone must lead to the iPad symbol.
    check("icon: iPad by model", SmartAlertEngine::deviceSymbol(device("Tablet", "iPad14,1")) == "ipad");
    check("icon: iPod by name",
          SmartAlertEngine::deviceSymbol(device("iPod touch", std::nullopt)) == "ipodtouch");
    check("icon: iPhone default",
          SmartAlertEngine::deviceSymbol(device("Ivo's iPhone", "iPhone16,1")) == "iphone");
}

}  // namespace

// The battery rules of the alert engine, the charge animation's plug-in trigger and the colours
// and symbols of device cards, on engines that only record what they emit.
void testSmartAlerts() {
    Defaults suite = openFixedSuite(kSuiteName);
    ruleChecks(suite);
    glowChecks(suite);
    deviceCardChecks();
    suite.removePersistentDomain();
}

}  // namespace SelfTest
