/*
 * Checks three power services from the outside: when they start and pause, and what they announce.
 * SignificantEnergy gets a sampling function that counts its calls, and the manual scheduler
 * triggers its repeats. Its result arrives later through the event loop, so the test waits for it
 * instead of reading it right after start.
 */
#include "battery/energy_log.h"
#include "event_wait.h"
#include "platform/clock.h"
#include "platform/manual_scheduler.h"
#include "power/keep_awake.h"
#include "power/significant_energy.h"
#include "power/sleep_drain_detective.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SignificantEnergy, StartsOnceSamplesAtOnceAndPublishesOnlyChanges) {
    QStringList lines;
    EnergyLog::overrideForTesting(true, [&lines](const QString& line) { lines.append(line); });
    ManualClock clock;
    ManualUptime uptime{10};
    ManualScheduler scheduler(clock, uptime);
    // Atomic so that the sampling function may count on another thread while the test waits on
    // this one.
    std::atomic<int> measured = 0;
    const QList<EnergyUser> users = {{"Editor", "Editor", 4.5}};
    SignificantEnergy energy([&](qint64, double, qsizetype) { return ++measured, users; }, scheduler);
    int published = 0;
    QObject::connect(&energy, &SignificantEnergy::appsChanged, [&published] { ++published; });

    energy.start();
    energy.start();
    ASSERT_TRUE(waitFor([&] { return published == 1; }));
    EXPECT_EQ(measured, 1) << "two starts take one sample";
    EXPECT_EQ(scheduler.repeatingIntervals(), std::vector<double>{30});
    EXPECT_EQ(energy.apps(), users);

    scheduler.advance(30);
    ASSERT_TRUE(waitFor([&] { return measured == 2; }));
    // The counter goes up before the sampling function returns its list, so a wrongly repeated
    // signal could still be on its way; handling the events gives it the chance to arrive.
    QCoreApplication::processEvents();
    EXPECT_EQ(published, 1) << "the same list is not published again";

    energy.pause();
    energy.pause();
    EXPECT_EQ(energy.timer(), nullptr);
    EXPECT_EQ(energy.apps(), users) << "a pause keeps the last list";
    // Two pauses, one line: the second finds nothing to stop.
    EXPECT_EQ(lines.filter("SignificantEnergy.stop").size(), 1);
    // The override refers to the local lines, so it has to be taken off before they go out of
    // scope.
    EnergyLog::overrideForTesting(false, {});
}

TEST(KeepAwake, PreviewStateAnnouncesTheChangeBeforeAndAfter) {
    KeepAwake keepAwake;
    EXPECT_FALSE(keepAwake.active());
    QStringList order;
    QObject::connect(&keepAwake, &KeepAwake::willChange,
                     [&] { order << (keepAwake.active() ? "will:on" : "will:off"); });
    QObject::connect(&keepAwake, &KeepAwake::changed,
                     [&] { order << (keepAwake.active() ? "did:on" : "did:off"); });
    keepAwake.setPreviewState(true, 30);
    // willChange comes while the old state can still be read, changed once the new one is in
    // place.
    EXPECT_EQ(order, (QStringList{"will:off", "did:on"}));
    EXPECT_EQ(keepAwake.selectedMinutes(), 30);
    EXPECT_FALSE(keepAwake.endsAt());
}

TEST(SleepDrainDetective, DefaultFileSitsBesideTheStoresAndStartRunsOnce) {
    SleepDrainDetective detective;
    EXPECT_TRUE(detective.filePath().endsWith("/Brightwell/sleepdrain.json"))
        << detective.filePath().toStdString();
    EXPECT_TRUE(detective.sessions().isEmpty());
    detective.start(nullptr, nullptr);
    EXPECT_TRUE(detective.isStarted());
}
