/*
 * A fake settings portal is served from a worker thread on its own bus connection, and the classes
 * under test follow it from the test thread through the session bus. A test fills `values`, calls
 * `publish()`, and builds a follower, or builds the follower first to play a portal that starts
 * late. Later switches go out through `changeSetting()`, which emits the signal but leaves
 * `values` alone, so initial reads and followed changes are tested apart. Replies and signals
 * arrive asynchronously, so expectations wait in a running event loop.
 */
#include "platform/desktop_color_scheme.h"
#include "platform/linux/portal_motion_preference.h"
#include "platform/portal_settings.h"

#include "event_wait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QHash>
#include <QThread>

#include <gtest/gtest.h>

// Reduce Motion from a stand-in for the desktop's settings portal on the private bus CTest starts
// (run_on_private_bus.sh); the tests never reach this machine's own buses.
namespace {

// The portal's Settings interface: Read answers from `values` (a value in a variant in a variant,
// as the real portal answers) or with the portal's "not found" error.
class FakePortalSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QHash<QString, QVariant> values;  // "group key" -> value

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key) {
        const auto found = values.constFind(group + " " + key);
        if (found == values.constEnd()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("no such key"));
            // `sendErrorReply` has already answered the call and turned off the automatic reply,
            // so this empty value is not sent.
            return {};
        }
        // `fromValue` makes the nesting: passing the inner QDBusVariant straight to the
        // constructor would copy it and leave one variant level. A stored false leaves as
        // variant(variant(false)).
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
    }
};

class PrivateSessionBus : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves out the test body, but TearDown still runs, with a thread that was
        // never started.
        if (qgetenv("KESTRIN_PRIVATE_SYSTEM_BUS") != "1")
            GTEST_SKIP() << "runs only on the private bus CTest starts";
        // An inherited value would override what the portal says, so each test starts without it.
        qunsetenv("KESTRIN_REDUCE_MOTION");
        // A named connection has its own unique name on the bus, so portal and followers talk
        // through the bus as separate peers would.
        portalBus_ =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        ASSERT_TRUE(portalBus_.isConnected());
        // Calls to an exported object run in the thread it lives in, so Read can be answered while
        // the test thread is busy. The move comes before the thread starts.
        portal_.moveToThread(&thread_);
        thread_.start();
    }

    void TearDown() override {
        if (!thread_.isRunning()) return;
        portalBus_.unregisterService(PortalSettings::kService);
        portalBus_.unregisterObject(PortalSettings::kPath);
        QDBusConnection::disconnectFromBus(portalBus_.name());
        thread_.quit();
        // The thread must have ended before the members are destroyed: destroying a running
        // QThread aborts the program.
        thread_.wait();
    }

    // The connection stays open, so a later `publish()` can take the name again. The result tells
    // only whether the name was released.
    bool unpublish() {
        portalBus_.unregisterObject(PortalSettings::kPath);
        return portalBus_.unregisterService(PortalSettings::kService);
    }

    bool publish() {
        // The object is exported before the name is claimed: a follower that calls Read as soon as
        // the name appears must find it there.
        return portalBus_.registerObject(PortalSettings::kPath, &portal_, QDBusConnection::ExportAllSlots) &&
               portalBus_.registerService(PortalSettings::kService);
    }

    // The portal's change signal, from the portal's own connection.
    bool changeSetting(const QString& group, const QString& key, const QVariant& value) {
        QDBusMessage message =
            QDBusMessage::createSignal(PortalSettings::kPath, PortalSettings::kInterface, "SettingChanged");
        // The signal carries the value in one variant, where the reply of Read has two.
        message << group << key << QVariant::fromValue(QDBusVariant(value));
        // True means the message was queued for sending, not that a follower has handled it;
        // callers wait for the effect.
        return portalBus_.send(message);
    }

    FakePortalSettings portal_;

private:
    QThread thread_;
    QDBusConnection portalBus_{QString()};
};

TEST_F(PrivateSessionBus, MotionIsAllowedWhenNoPortalAnswers) {
    PortalMotionPreference preference(QDBusConnection::sessionBus());
    runEventLoopFor(300);
    EXPECT_FALSE(preference.reduceMotion());
    qputenv("KESTRIN_REDUCE_MOTION", "1");
    // The preference already exists when the variable is set, so this passes only if the variable
    // is consulted after construction.
    EXPECT_TRUE(preference.reduceMotion());
    qunsetenv("KESTRIN_REDUCE_MOTION");
}

TEST_F(PrivateSessionBus, TheDesktopsAnswersAndTheirChanges) {
    portal_.values["org.gnome.desktop.interface enable-animations"] = false;
    ASSERT_TRUE(publish());
    PortalMotionPreference gnome(QDBusConnection::sessionBus());
    int changes = 0;
    QObject::connect(&gnome, &MotionPreference::changed, [&] { ++changes; });
    ASSERT_TRUE(waitFor([&] { return gnome.reduceMotion(); })) << "GNOME's animations off";
    // Going from the default, motion allowed, to the portal's first answer counts as a change too.
    EXPECT_EQ(changes, 1);

    // `values` still holds false here, so the new state has to come from the signal's own value.
    ASSERT_TRUE(changeSetting("org.gnome.desktop.interface", "enable-animations", true));
    EXPECT_TRUE(waitFor([&] { return !gnome.reduceMotion(); })) << "followed through the change signal";
    EXPECT_EQ(changes, 2);
    ASSERT_TRUE(changeSetting("org.gnome.desktop.interface", "gtk-theme", "Adwaita"));
    // A change that must not happen cannot be waited for, so the loop runs for a fixed time before
    // the count is checked.
    runEventLoopFor(300);
    EXPECT_EQ(changes, 2) << "other settings change nothing";

    // With the GNOME key gone, Read answers it with an error and the KDE factor alone decides: 0.0
    // reduces motion, 0.5 does not.
    portal_.values.clear();
    portal_.values["org.kde.kdeglobals.KDE AnimationDurationFactor"] = 0.0;
    PortalMotionPreference kde(QDBusConnection::sessionBus());
    EXPECT_TRUE(waitFor([&] { return kde.reduceMotion(); })) << "KDE's instant animations";
    ASSERT_TRUE(changeSetting("org.kde.kdeglobals.KDE", "AnimationDurationFactor", 0.5));
    EXPECT_TRUE(waitFor([&] { return !kde.reduceMotion(); }));
}

// The desktop's light or dark: the portal's answer, then each change it announces.
TEST_F(PrivateSessionBus, TheColorSchemeIsReadAndFollowed) {
    // The suffix matters: 1U travels as an unsigned D-Bus integer, a plain 1 as a signed one. In
    // these tests 1 is dark, 2 light and 0 no preference.
    portal_.values["org.freedesktop.appearance color-scheme"] = 1U;
    ASSERT_TRUE(publish());
    DesktopColorScheme scheme(QDBusConnection::sessionBus());
    int changes = 0;
    QObject::connect(&scheme, &DesktopColorScheme::changed, [&] { ++changes; });
    ASSERT_TRUE(waitFor([&] { return scheme.prefersDark() == true; })) << "the portal's answer";
    ASSERT_TRUE(changeSetting("org.freedesktop.appearance", "color-scheme", 2U));
    EXPECT_TRUE(waitFor([&] { return scheme.prefersDark() == false; })) << "followed through the change signal";
    ASSERT_TRUE(changeSetting("org.freedesktop.appearance", "color-scheme", 0U));
    EXPECT_TRUE(waitFor([&] { return !scheme.prefersDark().has_value(); })) << "no preference";
    ASSERT_TRUE(changeSetting("org.freedesktop.appearance", "accent-color", 1U));
    runEventLoopFor(300);
    // The three are unset to dark, dark to light, and light to unset.
    EXPECT_EQ(changes, 3) << "other settings change nothing";
}

// A portal that comes up after its followers (an autostart that wins the race at login), and one
// that is restarted: each time it appears, its values are read and its changes followed.
TEST_F(PrivateSessionBus, APortalThatComesLaterOrRestartsIsReadAndFollowed) {
    DesktopColorScheme scheme(QDBusConnection::sessionBus());
    PortalMotionPreference motion(QDBusConnection::sessionBus());
    runEventLoopFor(300);
    ASSERT_EQ(scheme.prefersDark(), std::nullopt) << "no portal yet";

    portal_.values["org.freedesktop.appearance color-scheme"] = 1U;
    portal_.values["org.gnome.desktop.interface enable-animations"] = false;
    ASSERT_TRUE(publish());
    EXPECT_TRUE(waitFor([&] { return scheme.prefersDark() == true; })) << "read when the portal appeared";
    EXPECT_TRUE(waitFor([&] { return motion.reduceMotion(); })) << "Reduce Motion read when it appeared";
    ASSERT_TRUE(changeSetting("org.freedesktop.appearance", "color-scheme", 2U));
    EXPECT_TRUE(waitFor([&] { return scheme.prefersDark() == false; })) << "a switch after it appeared";
    ASSERT_TRUE(changeSetting("org.gnome.desktop.interface", "enable-animations", true));
    EXPECT_TRUE(waitFor([&] { return !motion.reduceMotion(); }));

    // Restarted: gone a moment, back with the value it now holds.
    ASSERT_TRUE(unpublish());
    runEventLoopFor(300);
    // The follower last saw 2U, light, so turning dark proves a fresh read and not a remembered
    // value.
    portal_.values["org.freedesktop.appearance color-scheme"] = 1U;
    ASSERT_TRUE(publish());
    EXPECT_TRUE(waitFor([&] { return scheme.prefersDark() == true; })) << "read again after a restart";
    ASSERT_TRUE(changeSetting("org.freedesktop.appearance", "color-scheme", 2U));
    EXPECT_TRUE(waitFor([&] { return scheme.prefersDark() == false; })) << "a switch after the restart";
}

// A burst of switches (a script or a theme tool flapping the setting) is told as one change once
// it settles, on its last value.
TEST_F(PrivateSessionBus, ABurstOfSwitchesIsToldOnce) {
    portal_.values["org.freedesktop.appearance color-scheme"] = 2U;
    ASSERT_TRUE(publish());
    DesktopColorScheme scheme(QDBusConnection::sessionBus());
    ASSERT_TRUE(waitFor([&] { return scheme.prefersDark() == false; }));
    int changes = 0;
    // Connected only after the first answer, so that answer is not counted.
    QObject::connect(&scheme, &DesktopColorScheme::changed, [&] { ++changes; });
    for (int i = 1; i <= 100; ++i)
        ASSERT_TRUE(changeSetting("org.freedesktop.appearance", "color-scheme", i % 2 == 1 ? 1U : 2U));
    // The loop ends on 2U (i = 100), the value held before the burst. This last 1U makes the
    // settled value differ from it, so exactly one change is due.
    ASSERT_TRUE(changeSetting("org.freedesktop.appearance", "color-scheme", 1U));
    EXPECT_TRUE(waitFor([&] { return scheme.prefersDark() == true; }));
    runEventLoopFor(300);
    EXPECT_EQ(changes, 1) << "one change for the burst";
    EXPECT_EQ(scheme.prefersDark(), true) << "its last value";
}

}  // namespace

#include "portal_motion_preference_test.moc"
