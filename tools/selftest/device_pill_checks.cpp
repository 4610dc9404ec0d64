/*
 * Plays sequences of device levels and Mac battery snapshots into a real alert engine and judges
 * the cards and pills it logs. DeviceEngine ties one engine to its own settings object and log,
 * while the stored settings lie in a single defaults suite that devicePillChecks opens, lends to
 * the groups and clears at the end. Order matters within a scenario, because the engine reacts to
 * how a level changed since earlier evaluations. The last group covers the slider arithmetic and
 * the remembered state of the battery details.
 */
#include "alerts/smart_alert_engine.h"
#include "settings/alert_settings.h"
#include "tabs/battery_details.h"
#include "tools/selftest/alert_engine_log.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "ui/panel_control_rules.h"

#include <algorithm>
#include <functional>

namespace SelfTest {

namespace {

// The fixtures are written to a suite with this name, and devicePillChecks removes its domain when
// the checks are done.
constexpr const char* kSuiteName = "bwl.selftest.devices0329";
const QString kAirPodsID = QStringLiteral("airpods:P");
const QString kPhoneID = QStringLiteral("U1");

using Tone = StickyAlert::Tone;

// The reading is stamped with the moment of the call, so age plays no part in these scenarios.
DeviceLevel airPods(qint64 percent, bool charging = false) {
    return {kAirPodsID, "AirPods", DeviceLevel::Kind::airPods, "airpods.pro", percent, charging, Date::now()};
}

DeviceLevel phone(qint64 percent) {
    return {kPhoneID, "iPhone", DeviceLevel::Kind::iPhone, "iphone", percent, false, Date::now()};
}

// A logging engine on fresh device settings over the suite.
struct DeviceEngine {
    // The engines of these checks share one suite, so the constructor writes both device settings
    // again instead of relying on what an earlier engine left there. They are set before the
    // engine is made, so it starts out with the final values.
    DeviceEngine(Defaults& suite, const QHash<QString, qint64>& warnLevels = {}, bool deviceSticky = true)
        : settings(suite) {
        settings.setDeviceLow(true);
        settings.setDeviceSticky(deviceSticky);
        applyEpisodeSettings(settings);
        engine = makeLoggingAlertEngine(settings, log, warnLevels);
    }
    // Each inner list is one evaluation, holding the devices present at that moment.
    // {{airPods(40)}, {airPods(19)}} is therefore one device falling over two rounds, and
    // {{phone(60), airPods(60)}} is two devices in one round.
    void levels(std::initializer_list<QList<DeviceLevel>> lists) {
        for (const QList<DeviceLevel>& list : lists) engine->evaluateDevices(list);
    }
    // Returns false when no pill is up, so a test on the pill's fields cannot pass by accident or
    // read an empty value.
    bool lastPillIs(const std::function<bool(const StickyAlert&)>& test) const {
        const std::optional<StickyAlert> pill = log->lastPill();
        return pill && test(*pill);
    }

    // Members are destroyed in reverse order, so the engine goes first, before the log and the
    // settings it was built with. Keep it declared last.
    AlertSettings settings;
    std::shared_ptr<AlertLog> log = std::make_shared<AlertLog>();
    std::unique_ptr<SmartAlertEngine> engine;
};

// Engine a falls from 40% to 19% and 9% and then charges, b is already low at its first reading,
// and c has its own warning level for each device.
void episodeChecks(Defaults& suite) {
    DeviceEngine a(suite);
    a.levels({{airPods(40)}, {airPods(19)}});
    // A reference to the live log, not a copy, so the later check at 9% also sees that no second
    // card was added.
    const QList<SmartAlert>& cards = a.log->cards;
    check("device sticky: card drops once, as the sticky kind",
          cards.size() == 1 && cards.first().sticky && cards.first().kind == AlertKind::deviceLow &&
              cards.first().symbolOverride == "airpods.pro",
          titles(cards));
    check("device sticky: pill shows the device", a.lastPillIs([](const StickyAlert& pill) {
        return pill.deviceID == kAirPodsID && pill.percent == 19 && pill.symbol == "airpods.pro" &&
               pill.tone == Tone::low;
    }));
    a.levels({{airPods(9)}});
    check("device sticky: follows the level down, red at 10%", a.lastPillIs([](const StickyAlert& pill) {
        return pill.percent == 9 && pill.tone == Tone::critical;
    }) && cards.size() == 1);
    a.levels({{airPods(9, true)}});
    check("device sticky: back in the case turns it green", a.lastPillIs([](const StickyAlert& pill) {
        return pill.tone == Tone::charging && pill.deviceID == kAirPodsID;
    }));

    // A card announces a drop the engine has seen. At 15% on the first reading there was no such
    // drop, so the pill appears and the card list stays empty.
    DeviceEngine b(suite);
    b.levels({{phone(15)}});
    check("device sticky: already low when first seen → pill without a card",
          b.log->cards.isEmpty() &&
              b.lastPillIs([](const StickyAlert& pill) { return pill.deviceID == kPhoneID; }),
          QString::number(b.log->cards.size()));
    // One evaluation with no devices in it, which is different from no evaluation.
    b.levels({{}});
    // A pill that goes away is logged as an empty entry, so the last entry must exist and hold
    // nothing.
    check("device sticky: gone (disconnected or unheard) → pill leaves",
          !b.log->pills.isEmpty() && !b.log->pills.last());

    // A level of 0 means never warn, so the phone stays quiet even at 5%. The AirPods warn at 45%
    // because their limit is 50.
    DeviceEngine c(suite, {{kPhoneID, 0}, {kAirPodsID, 50}});
    c.levels({{phone(60), airPods(60)}, {phone(5), airPods(45)}});
    check("device thresholds: Never stays quiet, 50% warns at 45%",
          c.log->cards.size() == 1 &&
              c.lastPillIs([](const StickyAlert& pill) { return pill.deviceID == kAirPodsID; }),
          titles(c.log->cards));
}

// Covers who owns the single pill, what closing it does, and the setting that turns it off.
void priorityChecks(Defaults& suite) {
    DeviceEngine d(suite);
    // Mac and phone both begin above their limits, so what follows is seen as a real fall.
    d.engine->evaluate(alertSnapshot(50));
    d.levels({{phone(60)}});
    d.engine->evaluate(alertSnapshot(18, 20));
    d.levels({{phone(10)}});
    // The Mac's pill is recognised by its missing deviceID. It must stay at 18% although the
    // phone, at 10%, is lower.
    check("device sticky: the Mac's own warning keeps the pill",
          d.lastPillIs([](const StickyAlert& pill) { return !pill.deviceID && pill.percent == 18; }));
    d.engine->evaluate(alertSnapshot(18, std::nullopt, true));
    // The same phone level is sent again, because the pill is reassigned when devices are
    // evaluated.
    d.levels({{phone(10)}});
    check("device sticky: after the Mac charges, the device takes the pill",
          d.lastPillIs([](const StickyAlert& pill) { return pill.deviceID == kPhoneID; }),
          describe(d.log->lastPill()));

    DeviceEngine e(suite);
    e.levels({{airPods(40)}, {airPods(18)}});
    e.engine->stickyDismissed();
    // Counted after the dismissal, so an entry logged by the dismissal itself does not disturb the
    // comparison. A further fall from 18% to 17% must add nothing.
    const qsizetype before = e.log->pills.size();
    e.levels({{airPods(17)}});
    check("device sticky: a closed pill stays away", e.log->pills.size() == before,
          QString("%1 vs %2").arg(e.log->pills.size()).arg(before));

    DeviceEngine f(suite, {}, false);
    f.levels({{airPods(40)}, {airPods(18)}});
    // The log may contain empty entries, so this looks for one that holds a pill instead of
    // expecting an empty list.
    const bool anyPill = std::any_of(f.log->pills.cbegin(), f.log->pills.cend(),
                                     [](const std::optional<StickyAlert>& pill) { return pill.has_value(); });
    check("device sticky off: plain card, no pill", stickyFlags(f.log->cards) == "[false]" && !anyPill);
}

// The panel's controls these warnings are set with, on fixed inputs.
void controlChecks(Defaults& suite) {
    using namespace PanelSliderRules;
    const SliderRange range{0, 100};
    constexpr double kStep = 10;
    constexpr double kWidth = 220;  // the knob's left edge travels 200 points
    // With 200 points of travel, x = 10 is value 0 and x = 210 is 100. At x = 58 the raw value is
    // 24, which snaps to 20; at x = 60 it is 25, which rounds up to 30. Positions off the track
    // clamp to the ends.
    const auto drag = [&](double x) { return valueForDrag(x, kWidth, -1, range, kStep); };
    // In the last case 95 lies midway between 90 and 100 and rounds up, and the clamp then brings
    // it back to 95. The end of a range stays reachable even when it is not a multiple of the
    // step.
    check("slider: snaps to the step and clamps",
          drag(10) == 0.0 && drag(210) == 100.0 && drag(-40) == 0.0 && drag(400) == 100.0 &&
              drag(58) == 20.0 && drag(60) == 30.0 && snapped(95, SliderRange{0, 95}, kStep) == 95.0);
    // The range from 7 to 7 has no width, so a plain division would be zero by zero. It must give
    // 0.
    check("slider: fraction along the track", fraction(25, range) == 0.25 && fraction(-5, range) == 0.0 &&
                                                  fraction(150, range) == 1.0 &&
                                                  fraction(7, SliderRange{7, 7}) == 0.0);

    suite.setBoolean(BatteryDetails::kExpandedKey, true);
    const bool remembered = BatteryDetails::opensExpanded(suite.boolean(BatteryDetails::kExpandedKey), false);
    // Removing the key gives the state of a first launch, where the flag reads as false and the
    // details stay closed.
    suite.remove(BatteryDetails::kExpandedKey);
    const bool fresh = BatteryDetails::opensExpanded(suite.boolean(BatteryDetails::kExpandedKey), false);
    check("battery details: remembered open stays open", remembered && !fresh);
}

}  // namespace

// The suite outlives the engines made in the groups, and its domain is removed last so the next
// run starts empty.
void devicePillChecks() {
    Defaults suite = openFixedSuite(kSuiteName);
    episodeChecks(suite);
    priorityChecks(suite);
    controlChecks(suite);
    suite.removePersistentDomain();
}

}  // namespace SelfTest
