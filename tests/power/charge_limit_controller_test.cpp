/*
 * Checks that ChargeLimitController keeps its settings in a Defaults store and reports them
 * without acting on them: the status is preview in every case tested, whether the limit is enabled
 * or not. Each test builds a controller over a scratch store and a simulated controller folder,
 * then looks at both the controller's answers and the raw stored keys. Reading must leave the
 * store untouched, while a setter must write at once.
 */
#include "power/charge_limit_controller.h"

#include "platform/sim/sim_smc_client.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include "test_paths.h"

namespace {

using Mode = ChargeLimitController::Mode;
using LimitStatus = ChargeLimitController::Status;

// A scratch store and a controller folder: the simulated laptop's, or an empty one (no controller).
struct ChargeLimitRig {
    // A random suite name keeps rigs apart, so a value left by one test or by a parallel run
    // cannot show up in another.
    Defaults store =
        Defaults::suite("test.chargelimit." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    SimSmcClient smc{testpaths::fixtures() + "/platform/macbook"};
    QTemporaryDir empty;
    // Declared after the folder it points to, since members are initialised in order and the path
    // must exist first.
    SimSmcClient noSmc{empty.path()};

    // Removes the scratch store. A controller declared after the rig is destroyed before it, so it
    // never outlives the store it was given.
    ~ChargeLimitRig() { store.removePersistentDomain(); }
};

TEST(ChargeLimitController, DefaultsAreReadWithoutBeingWritten) {
    ChargeLimitRig rig;
    const ChargeLimitController controller(rig.store, rig.smc);
    EXPECT_FALSE(controller.enabled());
    EXPECT_EQ(controller.limitPercent(), 80);
    EXPECT_EQ(controller.mode(), Mode::limit);
    EXPECT_EQ(controller.status(), LimitStatus::preview);
    EXPECT_TRUE(controller.smcAvailable());
    // A default that got written would look like the user's own choice later, so all three keys
    // must still be absent.
    for (const char* key : {ChargeLimitController::kEnabledKey, ChargeLimitController::kPercentKey,
                            ChargeLimitController::kModeKey})
        EXPECT_FALSE(rig.store.contains(key)) << key;
}

// Mode names are matched by exact case: "Off" gives off, while "off" is unknown and falls back to
// limit. A value of the wrong kind is not converted either: the text "true" does not enable, and
// 70.5 is not rounded but gives the default 80.
TEST(ChargeLimitController, StoredValuesAndTheirFallbacks) {
    const struct {
        const char* name;
        std::function<void(Defaults&)> store;
        bool enabled;
        qint64 percent;
        Mode mode;
    } cases[] = {
        {"all set",
         [](Defaults& d) {
             d.setBoolean(ChargeLimitController::kEnabledKey, true);
             d.setInteger(ChargeLimitController::kPercentKey, 70);
             d.setText(ChargeLimitController::kModeKey, "Sailing");
         },
         true, 70, Mode::sailing},
        {"off", [](Defaults& d) { d.setText(ChargeLimitController::kModeKey, "Off"); }, false, 80, Mode::off},
        {"lower-case limit", [](Defaults& d) { d.setText(ChargeLimitController::kModeKey, "limit"); }, false,
         80, Mode::limit},
        {"lower-case off", [](Defaults& d) { d.setText(ChargeLimitController::kModeKey, "off"); }, false, 80,
         Mode::limit},
        {"values of other kinds",
         [](Defaults& d) {
             d.setText(ChargeLimitController::kEnabledKey, "true");
             d.setReal(ChargeLimitController::kPercentKey, 70.5);
             d.setInteger(ChargeLimitController::kModeKey, 1);
         },
         false, 80, Mode::limit},
    };
    for (const auto& c : cases) {
        ChargeLimitRig rig;
        c.store(rig.store);
        // Taken before the controller exists, so the comparisons below would notice a fallback
        // being written over what was stored.
        const auto storedMode = rig.store.text(ChargeLimitController::kModeKey);
        const bool storedPercent = rig.store.contains(ChargeLimitController::kPercentKey);
        const ChargeLimitController controller(rig.store, rig.smc);
        EXPECT_EQ(controller.enabled(), c.enabled) << c.name;
        EXPECT_EQ(controller.limitPercent(), c.percent) << c.name;
        EXPECT_EQ(controller.mode(), c.mode) << c.name;
        EXPECT_EQ(controller.status(), LimitStatus::preview) << c.name;
        EXPECT_EQ(rig.store.text(ChargeLimitController::kModeKey), storedMode)
            << c.name << ": nothing written back";
        // Catches the default 80 being stored in the cases that set no percentage.
        EXPECT_EQ(rig.store.contains(ChargeLimitController::kPercentKey), storedPercent) << c.name;
    }
}

TEST(ChargeLimitController, SettingsPersistAtOnceAndNothingIsEverApplied) {
    ChargeLimitRig rig;
    ChargeLimitController controller(rig.store, rig.smc);
    controller.setEnabled(true);
    // Looks in the store itself, because asking the controller would not show whether the value
    // was saved.
    EXPECT_EQ(rig.store.boolean(ChargeLimitController::kEnabledKey), true);
    controller.setLimitPercent(70);
    EXPECT_EQ(rig.store.integer(ChargeLimitController::kPercentKey), 70);
    controller.setMode(Mode::sailing);
    EXPECT_EQ(rig.store.text(ChargeLimitController::kModeKey), "Sailing");
    EXPECT_EQ(controller.status(), LimitStatus::preview);

    // The first controller is still alive, so these values can only come from what its setters
    // have already stored.
    const ChargeLimitController reread(rig.store, rig.noSmc);
    EXPECT_TRUE(reread.enabled());
    EXPECT_EQ(reread.limitPercent(), 70);
    EXPECT_EQ(reread.mode(), Mode::sailing);
    EXPECT_FALSE(reread.smcAvailable()) << "no controller, and the settings still work";
    EXPECT_EQ(reread.status(), LimitStatus::preview);

    // Names are what the store holds, so each mode must survive the way to its name and back;
    // otherwise it would be read as the fallback next time.
    for (const Mode mode : {Mode::off, Mode::limit, Mode::sailing})
        EXPECT_EQ(ChargeLimitController::modeNamed(ChargeLimitController::modeName(mode)), mode);
}

}  // namespace
