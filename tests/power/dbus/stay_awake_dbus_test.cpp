#include "event_wait.h"
#include "platform/linux/linux_display_awake.h"
#include "platform/linux/linux_sleep_lock.h"
#include "platform/linux/system_bus.h"
#include "power/dbus/fake_stay_awake_services.h"
#include "power/keep_awake.h"
#include "power/wide_awake.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

// Staying awake against stand-ins for logind, polkit and the screen saver. These tests run only
// through CTest: once on a private bus that stands in for both the session and the system bus
// (run_on_private_bus.sh), and once with both buses pointed at sockets that do not exist.
namespace {

using Mode = WideAwake::Mode;

// The private bus with the stand-ins connected but not yet published.
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("KESTRIN_PRIVATE_SYSTEM_BUS") != "1")
            GTEST_SKIP() << "runs only on the private bus CTest starts";
        services_ = std::make_unique<FakeStayAwakeServices>(qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"));
        ASSERT_TRUE(services_->isConnected());
    }

    // Valid only once SetUp has got past its skip, since the pointer is null until then.
    FakeStayAwakeServices& fake() { return *services_; }

    // A controller on a scratch store whose controls and probe use `lock`.
    std::unique_ptr<WideAwake> wideAwakeOn(LinuxSleepLock& lock) {
        // The control factory and the probe keep a reference to the lock, so the lock must outlive
        // the controller. Tests declare it first for that reason.
        auto wideAwake = std::make_unique<WideAwake>(
            store_,
            [&lock](Mode mode) -> std::shared_ptr<SleepControl> {
                if (mode == Mode::interactive) return std::make_shared<InteractiveSleepControl>(lock);
                return std::make_shared<AuthorizedSleepControl>(lock);
            },
            [] { return std::optional<WideAwake::Reading>({30.0, 80}); });
        wideAwake->canTakeUnattended = [&lock] { return lock.canTakeWithoutAsking(); };
        return wideAwake;
    }

    void TearDown() override { store_.removePersistentDomain(); }

    std::unique_ptr<FakeStayAwakeServices> services_;
    // A new name for each test keeps settings from leaking between tests or parallel runs.
    Defaults store_ = Defaults::suite("test.wideawake.dbus." + QUuid::createUuid().toString(QUuid::WithoutBraces));
};

// The same with logind, polkit and the screen saver answering.
class StayAwakeBus : public PrivateBus {
protected:
    void SetUp() override {
        PrivateBus::SetUp();
        // A skip or a failed assertion in the base returns only from the base's SetUp. Without
        // this check the lines below would go on with a null services pointer.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(services_->publishLogind());
        ASSERT_TRUE(services_->publishPolkit());
        ASSERT_TRUE(services_->publishScreenSaver());
    }
};

TEST_F(StayAwakeBus, AStartTakesOneLockListedForUsAndTheStopReleasesIt) {
    // The platform's own lock and controls, as the application builds them.
    WideAwake wideAwake(store_, {}, [] { return std::optional<WideAwake::Reading>({30.0, 80}); });
    ASSERT_TRUE(wideAwake.start(0));
    ASSERT_TRUE(wideAwake.start(30)) << "a second start keeps the lock it holds";
    // Refused and repeated requests are counted as well, so a second start that asked again would
    // show here even if it left only one lock.
    ASSERT_EQ(fake().logind.inhibitCalls().size(), 1);
    const auto locks = fake().logind.locks();
    ASSERT_EQ(locks.size(), 1);
    EXPECT_EQ(locks.first().what, "sleep:handle-lid-switch");
    EXPECT_EQ(locks.first().who, "Brightwell");
    EXPECT_EQ(locks.first().mode, "block");
    EXPECT_EQ(locks.first().pid, ownPid());
    EXPECT_TRUE(wideAwake.control()->readSleepDisabled());

    wideAwake.stop(WideAwake::EndReason::user);
    // There is no wait here: the stop must have closed the descriptor by the time it returns.
    EXPECT_TRUE(fake().logind.locks().isEmpty());
    EXPECT_FALSE(wideAwake.control()->readSleepDisabled());
}

TEST_F(StayAwakeBus, OnlyTheInteractiveControlMayAsk) {
    LinuxSleepLock lock;
    AuthorizedSleepControl authorized(lock);
    InteractiveSleepControl interactive(lock);
    ASSERT_TRUE(authorized.setSleepDisabled(true));
    // Released in between, because a control whose lock is already held would send no second
    // request, and the test needs one request from each control.
    ASSERT_TRUE(authorized.setSleepDisabled(false));
    ASSERT_TRUE(interactive.setSleepDisabled(true));
    ASSERT_TRUE(interactive.setSleepDisabled(false));
    const auto calls = fake().logind.inhibitCalls();
    ASSERT_EQ(calls.size(), 2);
    // The flag travels in the message itself and tells the service whether it may have the user
    // asked for authorization. The calls are in the order made: authorized first, interactive
    // second.
    EXPECT_FALSE(calls[0].allowsInteraction);
    EXPECT_TRUE(calls[1].allowsInteraction);
    EXPECT_EQ(calls[0].arguments.mid(0, 2), (QStringList{"sleep:handle-lid-switch", "Brightwell"}));
}

TEST_F(StayAwakeBus, APolkitThatWouldAskOrRefusesMeansAutomaticModeNeedsSetup) {
    LinuxSleepLock lock;
    const auto wideAwake = wideAwakeOn(lock);
    store_.setBoolean(WideAwake::kConfiguredKey, true);
    EXPECT_FALSE(wideAwake->needsSetup());
    // The lock covers two things, sleep and the lid switch, and each has its own polkit action;
    // both have to be asked about.
    EXPECT_EQ(fake().polkit.actionsAsked(),
              (QStringList{"org.freedesktop.login1.inhibit-block-sleep",
                           "org.freedesktop.login1.inhibit-handle-lid-switch"}));

    // The wrong type is a bare true instead of the expected structure. It must count as a no, even
    // though its value reads like a yes.
    for (const auto answer : {FakePolkit::Answer::challenge, FakePolkit::Answer::denied, FakePolkit::Answer::wrongType}) {
        fake().polkit.setAnswer(answer);
        EXPECT_TRUE(wideAwake->needsSetup()) << static_cast<int>(answer);
        EXPECT_FALSE(wideAwake->configure(Mode::automatic));
        EXPECT_EQ(wideAwake->lastError(), QString("Wide Awake setup was declined."));
    }
    // polkit still gives the malformed answer from the last round, so this passes only if
    // interactive mode does not depend on the check.
    EXPECT_TRUE(wideAwake->configure(Mode::interactive)) << "interactive mode is never refused its setup";
    EXPECT_FALSE(wideAwake->needsSetup());
}

TEST_F(StayAwakeBus, ARefusedOrLateGrantLeavesNoLock) {
    fake().logind.setDenies(true);
    LinuxSleepLock lock;
    EXPECT_FALSE(lock.take(false));
    EXPECT_FALSE(lock.isHeld());

    fake().logind.setDenies(false);
    constexpr int kAskingTimeout = 300;
    // The answer comes after 900 ms and the lock gives up after 300, so take has to return within
    // 600 without a grant.
    fake().logind.setReplyDelay(3 * kAskingTimeout);
    LinuxSleepLock impatient(kAskingTimeout);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(impatient.take(true)) << "a timeout is a decline";
    EXPECT_LT(timer.elapsed(), 2 * kAskingTimeout);
    // The grant arrives and is let go as soon as the main loop runs.
    ASSERT_TRUE(waitFor([&] { return fake().logind.inhibitCalls().size() == 2; }));
    // Sleeps 1200 ms without running the event loop, long enough for the 900 ms answer to be sent
    // while nothing here handles it.
    QThread::msleep(4 * kAskingTimeout);
    EXPECT_TRUE(waitFor([&] { return fake().logind.locks().isEmpty(); })) << "the late grant was let go";
    EXPECT_FALSE(impatient.isHeld());
}

TEST_F(StayAwakeBus, MalformedAnswersCountAsNotHeld) {
    LinuxSleepLock lock;
    ASSERT_TRUE(lock.take(false));
    // The lock is really held here; only the answer to ListInhibitors changes. The result has to
    // follow what logind lists, not the descriptor the lock keeps.
    for (const auto shape : {FakeLogindLocks::Shape::wrongType, FakeLogindLocks::Shape::oddRows}) {
        fake().logind.setShape(shape);
        EXPECT_FALSE(lock.isHeld()) << static_cast<int>(shape);
    }
    lock.release();

    // These shapes spoil the answer to Inhibit. The odd rows are left out because they affect only
    // the list, just as the missing descriptor was left out above because it does not affect the
    // list.
    for (const auto shape : {FakeLogindLocks::Shape::wrongType, FakeLogindLocks::Shape::noDescriptor}) {
        fake().logind.setShape(shape);
        LinuxSleepLock fresh;
        EXPECT_FALSE(fresh.take(false)) << static_cast<int>(shape);
    }

    EXPECT_FALSE(LinuxSleepLock::listsOwnLock({}, ownPid()));
    EXPECT_FALSE(LinuxSleepLock::listsOwnLock({QVariant(42)}, ownPid()));
    // The first value is true, but it is not inside polkit's structure, so it must not count as a
    // grant.
    EXPECT_FALSE(LinuxSleepLock::isAuthorized({QVariant(true), QVariant(false)}));
}

TEST_F(StayAwakeBus, TheLockEndsWithItsProcess) {
    QProcess holder;
    holder.start(QCoreApplication::applicationDirPath() + "/sleep_lock_holder", {});
    // The helper prints only after its attempt to take the lock, so once its line is here the lock
    // can be looked up without another wait.
    ASSERT_TRUE(holder.waitForReadyRead(5000)) << holder.errorString().toStdString();
    ASSERT_EQ(holder.readLine().trimmed(), "held");
    const auto locks = fake().logind.locks();
    ASSERT_EQ(locks.size(), 1);
    EXPECT_EQ(locks.first().pid, static_cast<uint>(holder.processId()));

    // A killed process runs no cleanup of its own. The kernel closes its descriptors, and that
    // alone has to end the lock.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(5000));
    EXPECT_TRUE(waitFor([&] { return fake().logind.locks().isEmpty(); }));
}

TEST_F(StayAwakeBus, KeepAwakeHoldsOneCookieAndOneIdleLock) {
    LinuxDisplayAwake display;
    {
        KeepAwake keepAwake(display, Scheduler::main(), Clock::system());
        keepAwake.start(0);
        keepAwake.start(30);
        // The cookie and the descriptor come from two services in separate answers, so both are
        // waited for.
        ASSERT_TRUE(waitFor([&] { return display.cookie() && display.hasIdleLock(); }));
        EXPECT_EQ(fake().screenSaver.calls(), QStringList{"Inhibit Brightwell Keep display awake (Brightwell) -> 1"});
        const auto locks = fake().logind.locks();
        ASSERT_EQ(locks.size(), 1);
        EXPECT_EQ(locks.first().what, "idle");
        EXPECT_EQ(locks.first().mode, "block");

        keepAwake.stop();
        EXPECT_FALSE(display.isHeld()) << "the state changes at once";
        ASSERT_TRUE(waitFor([&] { return fake().screenSaver.calls().size() == 2; }));
        EXPECT_EQ(fake().screenSaver.calls().last(), "UnInhibit 1");
        // The descriptor also rides in the answer that brought it, which goes on the next turn of
        // the event loop: the lock ends then.
        EXPECT_TRUE(waitFor([&] { return fake().logind.locks().isEmpty(); }));
    }

    // Grants that arrive after the stop are given back.
    fake().screenSaver.setReplyDelay(300);
    fake().logind.setReplyDelay(300);
    KeepAwake keepAwake(display, Scheduler::main(), Clock::system());
    keepAwake.start(0);
    keepAwake.stop();
    // Neither answer can have arrived when stop runs, since both are 300 ms late. Four calls are
    // two for the first hold and two for this one; the release can name cookie 2 only after the
    // late answer has brought it.
    ASSERT_TRUE(waitFor([&] { return fake().screenSaver.calls().size() == 4; }));
    EXPECT_EQ(fake().screenSaver.calls().last(), "UnInhibit 2");
    EXPECT_TRUE(waitFor([&] { return fake().logind.locks().isEmpty(); }));
    EXPECT_FALSE(display.cookie());
    EXPECT_FALSE(display.hasIdleLock());
}

TEST_F(StayAwakeBus, MalformedCookieIsIgnoredAndDisplaySleepActivatesTheScreenSaver) {
    fake().screenSaver.setCookieAsText(true);
    LinuxDisplayAwake display;
    auto hold = display.begin("Keep display awake (Brightwell)");
    ASSERT_TRUE(waitFor([&] { return display.hasIdleLock(); }));
    // Gives the text cookie a chance to be handled before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(display.cookie());
    hold.reset();
    EXPECT_FALSE(display.hasIdleLock());

    display.sleepDisplayNow();
    EXPECT_TRUE(waitFor([&] { return fake().screenSaver.calls().contains("SetActive true"); }));
}

// The bus is there but nobody owns the names, so the bus itself can answer with an error and no
// call has to run into its timeout.
TEST_F(PrivateBus, WithoutTheServicesEveryCallAnswersAtOnce) {
    QElapsedTimer timer;
    timer.start();
    LinuxSleepLock lock;
    EXPECT_FALSE(lock.take(true));
    EXPECT_FALSE(lock.isHeld());
    EXPECT_FALSE(lock.canTakeWithoutAsking());
    EXPECT_LT(timer.elapsed(), SystemBus::kCallTimeoutMilliseconds);
}

// With both buses pointed at sockets that do not exist.
TEST(NoBus, EveryCallAnswersAtOnce) {
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    // For unix:path=/tmp/none, mid(10) gives /tmp/none. The test runs only if no such file exists,
    // which keeps it off the private bus.
    if (!address.startsWith("unix:path=") || QFileInfo::exists(address.mid(10)))
        GTEST_SKIP() << "runs only with the buses pointed nowhere";
    QElapsedTimer timer;
    timer.start();
    LinuxSleepLock lock;
    EXPECT_FALSE(lock.take(false));
    EXPECT_FALSE(lock.take(true));
    EXPECT_FALSE(lock.isHeld());
    EXPECT_FALSE(lock.canTakeWithoutAsking());
    // Nothing was taken, so this also covers a release without a lock.
    lock.release();
    LinuxDisplayAwake display;
    {
        KeepAwake keepAwake(display, Scheduler::main(), Clock::system());
        keepAwake.start(0);
        // Unlike the sleep lock, the display hold is local state and counts as held even when no
        // service can be reached.
        EXPECT_TRUE(display.isHeld());
        keepAwake.stop();
    }
    display.sleepDisplayNow();
    // Lets answers already queued be handled before the cookie is checked and the time is taken.
    QCoreApplication::processEvents();
    EXPECT_FALSE(display.cookie());
    EXPECT_LT(timer.elapsed(), SystemBus::kCallTimeoutMilliseconds);
}

}  // namespace
