/*
 * Checks how OpenAppsModel lists running applications, follows a quit, and words durations and
 * energy. FakeApps supplies the workspace's list and FakeQuitter the running pids; the two are not
 * linked, so a test that ends an application must also drop it from the list. The manual scheduler
 * drives both the 15-second refresh and the half-second looks after a quit, and the fakes'
 * counters tell which of them ran. The rules at the end need no model, just a fixed present
 * moment.
 */
#include "platform/clock.h"
#include "platform/manual_scheduler.h"
#include "power/open_apps_fakes.h"
#include "power/open_apps_model.h"
#include "test_support.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

RunningApp app(qint32 pid, std::optional<double> wh, QString name = "App") {
    RunningApp a;
    a.pid = pid;
    a.name = std::move(name);
    a.energyWh = wh;
    return a;
}

QList<qint32> pids(const QList<OpenApp>& apps) {
    QList<qint32> list;
    for (const OpenApp& a : apps) list.append(a.pid);
    return list;
}

// The model is declared last because it is built from the other members, and so it is destroyed
// before them. Googletest makes a new fixture for each test, so the counters start at zero.
class OpenAppsModelTest : public ::testing::Test {
protected:
    ManualClock clock{Date::fromUnixSeconds(1'750'000'000)};
    ManualUptime uptime{100};
    ManualScheduler scheduler{clock, uptime};
    FakeApps apps;
    FakeQuitter quitter;
    OpenAppsModel model{apps, quitter, scheduler, clock, kFakeOwnPid};
};

TEST_F(OpenAppsModelTest, SortsByEnergyWithUnknownLastInTheWorkspacesOrder) {
    RunningApp zero = app(4, 0.0);  // a counter reading zero counts as none
    apps.list = {app(1, std::nullopt), app(2, 1e-12), zero, app(3, 5.0), app(5, std::nullopt, "")};
    model.refresh();
    // Pid 3 has 5.0 Wh and pid 2 has 1e-12, which still ranks as energy. Pids 1, 4 and 5 count as
    // unknown and keep the order of the list, so the 0.0 of pid 4 does not move it ahead of pid 1.
    EXPECT_EQ(pids(model.apps()), (QList<qint32>{3, 2, 1, 4, 5}));
    EXPECT_FALSE(model.apps()[3].energyWh.has_value());
    EXPECT_EQ(model.apps()[4].name, "App") << "an application without a name";
}

TEST_F(OpenAppsModelTest, TheProgramItselfIsListedOnlyAsARegularApplication) {
    apps.list = {app(kFakeOwnPid, 3.0, "kestrin")};
    model.refresh();
    EXPECT_TRUE(model.apps().isEmpty()) << "no window of its own open: not in the list";

    bool windowOpen = true;
    model.setSelfIsRegular([&windowOpen] { return windowOpen; });
    // With nothing in the workspace's list and no reading of its own process, the model still has
    // to add the row itself, under its fixed name and without energy.
    apps.list = {};
    model.refresh();
    ASSERT_EQ(model.apps().size(), 1);
    EXPECT_TRUE(model.apps()[0].isSelf);
    EXPECT_EQ(model.apps()[0].name, "Brightwell");
    EXPECT_FALSE(model.apps()[0].energyWh.has_value());

    // FakeApps::process answers for kFakeOwnPid alone; the energy is taken from that answer, its
    // name is not.
    apps.own = app(kFakeOwnPid, 0.4, "kestrin");
    model.refresh();
    EXPECT_EQ(model.apps()[0].energyWh, 0.4);
    EXPECT_EQ(model.apps()[0].name, "Brightwell");
}

TEST(OpenAppEquality, PidEnergyAndLaunchOnly) {
    OpenApp a{412, "Safari", "safari", Date{100}, 1.5, false, false};
    OpenApp renamed = a;
    renamed.name = "Other";
    renamed.iconName.clear();
    renamed.isSelf = renamed.isFinder = true;
    // The name, the icon and both flags differ here and the two still compare equal, so code that
    // relies on == to find changes will not notice a rename.
    EXPECT_EQ(a, renamed);
    OpenApp moreEnergy = a;
    moreEnergy.energyWh = 1.6;
    OpenApp noEnergy = a;
    noEnergy.energyWh.reset();
    OpenApp later = a;
    later.launchDate = Date{101};
    OpenApp noLaunch = a;
    noLaunch.launchDate.reset();
    OpenApp otherPid = a;
    otherPid.pid = 413;
    // Each copy differs from a in a single field, so a field dropped from the comparison fails by
    // itself.
    for (const OpenApp& other : {moreEnergy, noEnergy, later, noLaunch, otherPid}) EXPECT_FALSE(a == other);
}

TEST_F(OpenAppsModelTest, StartsOnceNeverWhileFrozenAndStopsEvenWhenIdle) {
    model.setFrozen(true);
    model.start();
    EXPECT_EQ(apps.samples, 0);
    EXPECT_EQ(model.timer(), nullptr);
    EXPECT_EQ(model.activityGeneration(), 0u);

    model.setFrozen(false);
    model.start();
    model.start();
    EXPECT_EQ(apps.samples, 1) << "one refresh";
    EXPECT_EQ(scheduler.repeatingIntervals(), std::vector<double>{15});
    EXPECT_EQ(model.activityGeneration(), 1u);
    scheduler.advance(15);
    EXPECT_EQ(apps.samples, 2);

    int published = 0;
    // Connected after the starts, so the count holds what the two stops publish and nothing
    // earlier.
    QObject::connect(&model, &OpenAppsModel::quittingChanged, [&published] { ++published; });
    model.stop();
    model.stop();
    EXPECT_EQ(model.timer(), nullptr);
    // One effective start and two stops make 3: a stop raises the generation even when the model
    // is already idle, while the repeated start left it at 1.
    EXPECT_EQ(model.activityGeneration(), 3u);
    EXPECT_EQ(published, 2) << "published even when nothing was being quit";
    scheduler.advance(60);
    EXPECT_EQ(apps.samples, 2);
}

TEST_F(OpenAppsModelTest, AQuitIsFollowedUntilTheApplicationHasGone) {
    apps.list = {app(10, 2.0), app(20, 1.0)};
    quitter.running = {10, 20};
    quitter.endWhenAsked = {10};
    model.start();

    model.quit(model.apps()[0]);
    EXPECT_EQ(model.quitting(), QSet<qint32>{10});
    EXPECT_EQ(quitter.requests, QList<qint32>{10});
    // The fake has already taken pid 10 out of its running set, but the model keeps its old list
    // until it samples again.
    apps.list = {app(20, 1.0)};
    // Half a second is far short of the 15-second refresh, so the shorter list below can come only
    // from the look.
    scheduler.advance(0.5);
    EXPECT_TRUE(model.quitting().isEmpty());
    EXPECT_EQ(pids(model.apps()), QList<qint32>{20}) << "refreshed once the application has gone";
}

TEST_F(OpenAppsModelTest, ADeclinedQuitEndsAfterEightLooksWithoutARefresh) {
    apps.list = {app(20, 1.0)};
    quitter.running = {20};
    model.start();
    model.quit(model.apps()[0]);
    // Both counts are read after the quit, so they measure what the scheduled looks do and not the
    // quit itself.
    const int samplesBefore = apps.samples;
    const int looksBefore = quitter.looks;
    // With a look every 0.5 s, 3.5 s gives seven and the next half second the eighth. The 4 s in
    // all stay below the 15-second refresh, which would otherwise add a sample.
    scheduler.advance(3.5);
    EXPECT_EQ(model.quitting(), QSet<qint32>{20}) << "seven looks so far";
    scheduler.advance(0.5);
    EXPECT_TRUE(model.quitting().isEmpty());
    EXPECT_EQ(quitter.looks - looksBefore, 8);
    EXPECT_EQ(apps.samples, samplesBefore);
    // No ninth look is waiting. The repeating refresh timer still runs and does not appear among
    // the pending delays.
    EXPECT_TRUE(scheduler.pendingDelays().empty());
}

TEST_F(OpenAppsModelTest, AStopDuringTheLooksForgetsTheQuitAtOnce) {
    apps.list = {app(20, 1.0)};
    quitter.running = {20};
    // The application ends at once, so a look that ignored the stop would find it gone and
    // refresh, which the sample count would show.
    quitter.endWhenAsked = {20};
    model.start();
    model.quit(model.apps()[0]);
    model.stop();
    EXPECT_TRUE(model.quitting().isEmpty());
    const int samples = apps.samples;
    model.start();  // the tab shows again: a new generation
    scheduler.advance(0.5);
    EXPECT_EQ(apps.samples, samples + 1) << "only the new start refreshed; the old look did nothing";
}

TEST_F(OpenAppsModelTest, AnApplicationThatHasGoneOrCannotBeAskedChangesNothing) {
    apps.list = {app(10, 2.0), app(20, 1.0)};
    quitter.running = {20};
    quitter.cannotBeAsked = {20};
    model.start();
    int published = 0;
    QObject::connect(&model, &OpenAppsModel::quittingChanged, [&published] { ++published; });
    // Pid 10 no longer runs, and pid 20 runs but cannot be asked. The fake refuses both requests,
    // so no quit is recorded, nothing is published and no look is scheduled.
    model.quit(model.apps()[0]);
    model.quit(model.apps()[1]);
    EXPECT_TRUE(model.quitting().isEmpty());
    EXPECT_EQ(published, 0);
    EXPECT_TRUE(scheduler.pendingDelays().empty());
}

TEST(OpenAppsModelRules, LongOpenMeansStrictlyMoreThanAWeek) {
    const Date now = Date::fromUnixSeconds(1'750'000'000);
    OpenApp week{1, "A", {}, now.addingSeconds(-604800), {}, false, false};
    OpenApp weekAndASecond{2, "B", {}, now.addingSeconds(-604801), {}, false, false};
    OpenApp unknown{3, "C", {}, std::nullopt, {}, false, false};
    // 604800 seconds is exactly seven days and does not count, one second more does, and an
    // unknown launch date is not taken as long.
    EXPECT_EQ(OpenAppsModel::longOpenCount({week, weekAndASecond, unknown}, now), 1);
}

TEST(OpenAppsModelRules, OpenDurationTexts) {
    ScopedLocale english(kEnglish);
    const Date now = Date::fromUnixSeconds(1'750'000'000);
    struct Case {
        double seconds;
        const char* text;
    };
    // Units are cut down, not rounded: 3599 s is 59 min and 86399 s is 23 h. Days beside weeks
    // appear only when some are left over, so 691200 s, eight days, is 1 w 1 d and 1209600 s is
    // plain 2 w. Anything under a minute, a launch in the future included, reads 1 min.
    const Case cases[] = {
        {0, "1 min"},           {59, "1 min"},          {120, "2 min"},       {3599, "59 min"},
        {3600, "1 h"},          {18000, "5 h"},         {86399, "23 h"},      {86400, "1 d"},
        {259200, "3 d"},        {604799, "6 d"},        {604800, "1 w"},      {691200, "1 w 1 d"},
        {1209600, "2 w"},       {1382400, "2 w 2 d"},   {-3600, "1 min"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpenAppsModel::openDurationText(now.addingSeconds(-c.seconds), now), c.text) << c.seconds;
    }
}

TEST(OpenAppsModelRules, EnergyTexts) {
    struct Case {
        double wh;
        const char* english;
        const char* german;
    };
    // The unrounded value picks the format: 9.96 is below 10, keeps its decimal and becomes 10.0,
    // while 10 has none. From 0.05 up a value rounds to at least 0.1; below that the text says so
    // with a less-than sign.
    const Case cases[] = {
        {0.049, "< 0.1 Wh", "< 0.1 Wh"}, {0.05, "0.1 Wh", "0,1 Wh"}, {9.94, "9.9 Wh", "9,9 Wh"},
        {9.96, "10.0 Wh", "10,0 Wh"},    {10, "10 Wh", "10 Wh"},      {123.4, "123 Wh", "123 Wh"},
    };
    for (const Case& c : cases) {
        {
            // The block ends the English locale before the German one is made, so the two do not
            // overlap.
            ScopedLocale english(kEnglish);
            EXPECT_EQ(OpenAppsModel::energyText(c.wh), c.english) << c.wh;
        }
        ScopedLocale german(kGerman);
        EXPECT_EQ(OpenAppsModel::energyText(c.wh), c.german) << c.wh;
    }
}

}  // namespace
