// The notification mirror with the freedesktop backend, beside a stand-in notification server on
// a private session bus.
#include "alerts/dbus/fake_notification_server.h"
#include "alerts/notification_mirror.h"
#include "event_wait.h"
#include "platform/linux/freedesktop_notifications.h"
#include "qt_printers.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A charging pill has no detail, so a detail passed with that tone is dropped. Low and critical
// share one title, which lets a test see whether the title reached the body.
StickyAlert pill(StickyAlert::Tone tone, qint64 percent, QString detail = QStringLiteral("Safari is using the most")) {
    StickyAlert alert;
    alert.tone = tone;
    alert.percent = percent;
    alert.title = tone == StickyAlert::Tone::charging ? QStringLiteral("Charging") : QStringLiteral("About 14 min left");
    alert.detail = tone == StickyAlert::Tone::charging ? QString() : std::move(detail);
    return alert;
}

// One run of the program: the backend on a bus connection of its own (its own unique name) and
// the mirror on it, keeping the copy's id in the shared state file.
class ProgramRun {
public:
    // Connecting under a name already in use returns the existing connection, so two runs alive at
    // once need different names.
    ProgramRun(const QString& name, const QString& stateFile)
        : name_(name),
          notifications_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name), stateFile),
          mirror(&notifications_) {}
    // Frees the name, so that a later run with the same one gets a new connection and a new unique
    // name.
    ~ProgramRun() { QDBusConnection::disconnectFromBus(name_); }

    FreedesktopNotifications& notifications() { return notifications_; }
    bool idle() const { return !notifications_.isBusy(); }

private:
    QString name_;
    FreedesktopNotifications notifications_;

public:
    // Declared after the backend it points to, as members are built in this order and destroyed in
    // reverse: the mirror goes first and never outlives its backend.
    NotificationMirror mirror;
};

class MirrorOnTheBus : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp skips the test body, so without a bus each test fails here at
        // once instead of waiting for replies.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run on a private session bus";
    }

    // The folder is new for each test and has no "state" folder in it yet, so saving the id also
    // depends on that folder being created.
    QString stateFile() const { return folder.filePath("state/notification.json"); }

    QTemporaryDir folder;
};

TEST_F(MirrorOnTheBus, LowThenCriticalReplaceOneCopyAndChargingSendsNothing) {
    FakeNotificationServer server;
    ASSERT_TRUE(server.isPublished());
    ProgramRun run("mirror-run", stateFile());

    run.mirror.post(pill(StickyAlert::Tone::low, 18));
    // The server notes the call before its reply is back, so the size alone is not enough: the id
    // is known only once the run is idle.
    ASSERT_TRUE(waitFor([&] { return server.notified.size() == 1 && run.idle(); }));
    const auto low = server.notified.at(0);
    EXPECT_EQ(low.applicationName, "Brightwell");
    EXPECT_EQ(low.replacesId, 0u);
    EXPECT_EQ(low.summary, "Low battery · 18%");
    EXPECT_EQ(low.body, "About 14 min left\nSafari is using the most");
    // The low copy is silent and of normal urgency, while the critical one below drops this hint
    // and names a sound.
    EXPECT_EQ(low.hints.value("suppress-sound").toBool(), true);
    EXPECT_EQ(low.hints.value("desktop-entry").toString(), "app.brightwell");
    EXPECT_FALSE(low.hints.contains("transient"));
    EXPECT_FALSE(low.hints.contains("sound-name"));
    EXPECT_EQ(low.hints.value("urgency").toInt(), 1);
    EXPECT_TRUE(low.actions.contains("default"));
    // In the notification specification -1 leaves the expiry to the server.
    EXPECT_EQ(low.expireTimeout, -1);
    EXPECT_EQ(run.notifications().copyId(), low.id);
    EXPECT_TRUE(QFileInfo::exists(stateFile()));

    run.mirror.post(pill(StickyAlert::Tone::critical, 5, QStringLiteral("Plug in now")));
    ASSERT_TRUE(waitFor([&] { return server.notified.size() == 2 && run.idle(); }));
    const auto critical = server.notified.at(1);
    EXPECT_EQ(critical.replacesId, low.id);
    EXPECT_EQ(critical.summary, "Battery critical · 5%");
    // The low copy's body is title and detail on two lines; the critical one carries the detail
    // alone.
    EXPECT_EQ(critical.body, "Plug in now");
    EXPECT_FALSE(critical.hints.contains("suppress-sound"));
    EXPECT_EQ(critical.hints.value("sound-name").toString(), "message-new-instant");

    // Calls run in order, so the close below comes after anything the charging pill could send.
    run.mirror.post(pill(StickyAlert::Tone::charging, 6));
    run.mirror.clear();
    ASSERT_TRUE(waitFor([&] { return server.closed.size() == 1; }));
    // Still two after the close has arrived, which shows that the charging pill sent no Notify.
    EXPECT_EQ(server.notified.size(), 2);
    EXPECT_EQ(server.closed.at(0), low.id);
    EXPECT_EQ(run.notifications().copyId(), 0u);
    EXPECT_FALSE(QFileInfo::exists(stateFile()));
}

TEST_F(MirrorOnTheBus, ClearRightAfterAnUnansweredPostClosesTheCopyItGets) {
    FakeNotificationServer server;
    // Holds each reply for 300 ms, so both posts and the clear are made before any id is known.
    server.holdNotifyMilliseconds = 300;
    ProgramRun run("mirror-run", stateFile());

    run.mirror.post(pill(StickyAlert::Tone::low, 18));
    run.mirror.post(pill(StickyAlert::Tone::critical, 5));
    run.mirror.clear();
    // The calls go out one by one: the low Notify gets id 1, the critical one replaces 1 after the
    // first reply, and the close for 1 follows the second.
    ASSERT_TRUE(waitFor([&] { return server.closed.size() == 1 && run.idle(); }));
    ASSERT_EQ(server.notified.size(), 2);
    // The critical copy waited for the low one's id and replaced it; the close took that id.
    EXPECT_EQ(server.notified.at(1).replacesId, server.notified.at(0).id);
    EXPECT_EQ(server.closed.at(0), server.notified.at(0).id);
    EXPECT_FALSE(QFileInfo::exists(stateFile()));
}

TEST_F(MirrorOnTheBus, ALaterRunRemovesWhatAnEarlierOneLeftOnlyFromTheSameServer) {
    FakeNotificationServer server;
    uint leftId = 0;
    {
        // The run ends without a clear, leaving its copy on the server and the id in the state
        // file for the next run.
        ProgramRun first("first-run", stateFile());
        first.mirror.post(pill(StickyAlert::Tone::low, 18));
        ASSERT_TRUE(waitFor([&] { return server.notified.size() == 1 && first.idle(); }));
        leftId = first.notifications().copyId();
    }
    // A zero id would mean that nothing was left behind, and the checks below would prove nothing.
    ASSERT_NE(leftId, 0u);
    {
        ProgramRun second("second-run", stateFile());
        // The engine's priming at launch: a removal before any post.
        second.mirror.clear();
        ASSERT_TRUE(waitFor([&] { return server.closed.size() == 1 && second.idle(); }));
        EXPECT_EQ(server.closed.at(0), leftId);
    }

    {
        // Leaves a second copy behind, so that a saved id exists when the server restarts.
        ProgramRun third("third-run", stateFile());
        third.mirror.post(pill(StickyAlert::Tone::low, 17));
        ASSERT_TRUE(waitFor([&] { return server.notified.size() == 2 && third.idle(); }));
    }
    ASSERT_TRUE(QFileInfo::exists(stateFile()));
    // The server comes back under a new unique name, though it goes on counting its ids. Only the
    // name tells the fourth run that the saved id is stale.
    server.restart();
    ProgramRun fourth("fourth-run", stateFile());
    fourth.mirror.clear();
    fourth.mirror.post(pill(StickyAlert::Tone::low, 16));
    ASSERT_TRUE(waitFor([&] { return server.notified.size() == 3 && fourth.idle(); }));
    // The saved id came from the server before its restart: forgotten, never closed or replaced.
    EXPECT_EQ(server.closed.size(), 1);
    // Zero asks for a new notification; a stale id could replace one that belongs to somebody
    // else.
    EXPECT_EQ(server.notified.at(2).replacesId, 0u);
}

TEST_F(MirrorOnTheBus, OnlyTheServersClickOnOurCopyOpensThePanel) {
    FakeNotificationServer server;
    ProgramRun run("mirror-run", stateFile());
    int shown = 0;
    run.mirror.setShowPanel([&] { ++shown; });
    run.mirror.activate();
    run.mirror.post(pill(StickyAlert::Tone::low, 18));
    ASSERT_TRUE(waitFor([&] { return server.notified.size() == 1 && run.idle(); }));
    const uint id = server.notified.at(0).id;

    const QString impostorName = QStringLiteral("impostor");
    QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, impostorName);
    // Path, interface, member and arguments match a real click, so the sender's unique name is the
    // only difference.
    QDBusMessage forged = QDBusMessage::createSignal(FakeNotificationServer::kPath, FakeNotificationServer::kService,
                                                     "ActionInvoked");
    forged.setArguments({QVariant::fromValue(id), QStringLiteral("default")});
    impostor.send(forged);
    // The right sender with an id that is not our copy's must be ignored as well.
    server.emitSignal("ActionInvoked", {QVariant::fromValue(id + 7), QStringLiteral("default")});
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time
    // to let both signals arrive.
    runEventLoopFor(150);
    EXPECT_EQ(shown, 0);

    server.emitSignal("ActionInvoked", {QVariant::fromValue(id), QStringLiteral("default")});
    ASSERT_TRUE(waitFor([&] { return shown == 1; }));
    // Sent again after a real click, to show that accepting one does not open the way for other
    // senders. The count stays at 1.
    impostor.send(forged);
    runEventLoopFor(150);
    EXPECT_EQ(shown, 1);
    QDBusConnection::disconnectFromBus(impostorName);
}

TEST_F(MirrorOnTheBus, OutsideTextIsEscapedWhereTheServerReadsMarkup) {
    struct Case {
        const char* name;
        QStringList capabilities;
        QString body;
    };
    const Case cases[] = {
        {"markup", {"actions", "body", "body-markup"}, "About 14 min left\n&lt;b&gt;&amp; is using the most"},
        {"plain", {"actions", "body"}, "About 14 min left\n<b>& is using the most"},
    };
    // Each case gets a new server, because the capabilities are fixed when it is built. The run is
    // destroyed before the server, in reverse order of declaration.
    for (const Case& c : cases) {
        FakeNotificationServer server(c.capabilities);
        ProgramRun run("mirror-run", stateFile());
        run.mirror.post(pill(StickyAlert::Tone::low, 18, QStringLiteral("<b>& is using the most")));
        ASSERT_TRUE(waitFor([&] { return server.notified.size() == 1 && run.idle(); })) << c.name;
        EXPECT_EQ(server.notified.at(0).body, c.body) << c.name;
        run.mirror.clear();
        // Waits for the close, so the next case does not start with this one's id in the shared
        // state file.
        ASSERT_TRUE(waitFor([&] { return run.idle() && server.closed.size() == 1; })) << c.name;
    }
}

TEST_F(MirrorOnTheBus, StatusIsAuthorizedWhenAServerAnswersAndNoServiceWithoutOne) {
    {
        FakeNotificationServer server;
        ProgramRun run("mirror-run", stateFile());
        run.mirror.activate();
        // The answer comes through the event loop, which has not run since activate, so the status
        // is still undecided.
        EXPECT_EQ(run.mirror.status(), NotificationStatus::NotDetermined);
        ASSERT_TRUE(waitFor([&] { return run.mirror.status() == NotificationStatus::Authorized; }));
    }
    // The server above went out of scope and gave up the name, so this run finds no owner for it.
    ProgramRun run("mirror-run", stateFile());
    run.mirror.activate();
    run.mirror.post(pill(StickyAlert::Tone::low, 18));
    // Nothing waited for the missing server: the answer is still to come.
    EXPECT_EQ(run.mirror.status(), NotificationStatus::NotDetermined);
    // Nobody owns the name: no service, which no settings page can turn on.
    ASSERT_TRUE(waitFor([&] { return run.mirror.status() == NotificationStatus::NoService && run.idle(); }));
    // The post failed, so there is no copy to replace or close later.
    EXPECT_EQ(run.notifications().copyId(), 0u);
}

// Maps error names alone, so it needs neither the fixture nor a bus. A refusal from a server that
// is there counts as Denied, which differs from having no server.
TEST(FreedesktopNotificationStatus, AFailureIsNoServiceOnlyWhereNobodyServesTheName) {
    const std::pair<const char*, NotificationStatus> cases[] = {
        {"org.freedesktop.DBus.Error.ServiceUnknown", NotificationStatus::NoService},
        {"org.freedesktop.DBus.Error.NameHasNoOwner", NotificationStatus::NoService},
        {"org.freedesktop.DBus.Error.NoReply", NotificationStatus::NoService},
        {"org.freedesktop.DBus.Error.Spawn.ChildExited", NotificationStatus::NoService},
        {"org.freedesktop.DBus.Error.AccessDenied", NotificationStatus::Denied},
        {"org.freedesktop.Notifications.Error.Refused", NotificationStatus::Denied},
    };
    for (const auto& [error, status] : cases)
        EXPECT_EQ(FreedesktopNotifications::statusOfFailure(error), status) << error;
}

}  // namespace
