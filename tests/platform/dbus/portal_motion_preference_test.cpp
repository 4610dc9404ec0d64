#include "platform/desktop_color_scheme.h"
#include "platform/linux/portal_motion_preference.h"
#include "platform/portal_settings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDeadlineTimer>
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
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
    }
};

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return condition();
}

// Lets the replies and signals in flight arrive.
void settle() {
    waitFor([] { return false; }, 300);
}

class PrivateSessionBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("KESTRIN_PRIVATE_SYSTEM_BUS") != "1")
            GTEST_SKIP() << "runs only on the private bus CTest starts";
        qunsetenv("KESTRIN_REDUCE_MOTION");
        portalBus_ =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        ASSERT_TRUE(portalBus_.isConnected());
        portal_.moveToThread(&thread_);
        thread_.start();
    }

    void TearDown() override {
        if (!thread_.isRunning()) return;
        portalBus_.unregisterService(PortalSettings::kService);
        portalBus_.unregisterObject(PortalSettings::kPath);
        QDBusConnection::disconnectFromBus(portalBus_.name());
        thread_.quit();
        thread_.wait();
    }

    bool publish() {
        return portalBus_.registerObject(PortalSettings::kPath, &portal_, QDBusConnection::ExportAllSlots) &&
               portalBus_.registerService(PortalSettings::kService);
    }

    // The portal's change signal, from the portal's own connection.
    bool changeSetting(const QString& group, const QString& key, const QVariant& value) {
        QDBusMessage message =
            QDBusMessage::createSignal(PortalSettings::kPath, PortalSettings::kInterface, "SettingChanged");
        message << group << key << QVariant::fromValue(QDBusVariant(value));
        return portalBus_.send(message);
    }

    FakePortalSettings portal_;

private:
    QThread thread_;
    QDBusConnection portalBus_{QString()};
};

TEST_F(PrivateSessionBus, MotionIsAllowedWhenNoPortalAnswers) {
    PortalMotionPreference preference(QDBusConnection::sessionBus());
    settle();
    EXPECT_FALSE(preference.reduceMotion());
    qputenv("KESTRIN_REDUCE_MOTION", "1");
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
    EXPECT_EQ(changes, 1);

    ASSERT_TRUE(changeSetting("org.gnome.desktop.interface", "enable-animations", true));
    EXPECT_TRUE(waitFor([&] { return !gnome.reduceMotion(); })) << "followed through the change signal";
    EXPECT_EQ(changes, 2);
    ASSERT_TRUE(changeSetting("org.gnome.desktop.interface", "gtk-theme", "Adwaita"));
    settle();
    EXPECT_EQ(changes, 2) << "other settings change nothing";

    portal_.values.clear();
    portal_.values["org.kde.kdeglobals.KDE AnimationDurationFactor"] = 0.0;
    PortalMotionPreference kde(QDBusConnection::sessionBus());
    EXPECT_TRUE(waitFor([&] { return kde.reduceMotion(); })) << "KDE's instant animations";
    ASSERT_TRUE(changeSetting("org.kde.kdeglobals.KDE", "AnimationDurationFactor", 0.5));
    EXPECT_TRUE(waitFor([&] { return !kde.reduceMotion(); }));
}

// The desktop's light or dark: the portal's answer, then each change it announces.
TEST_F(PrivateSessionBus, TheColorSchemeIsReadAndFollowed) {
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
    settle();
    EXPECT_EQ(changes, 3) << "other settings change nothing";
}

}  // namespace

#include "portal_motion_preference_test.moc"
