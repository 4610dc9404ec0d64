/*
 * Runs PanelTheme in its Xfce mode against two sources that can disagree: channel files in a
 * temporary home, and FakeXfconfd answering on the bus. SetUp writes the files and starts the
 * fake's thread without publishing it; start and stop make the service come and go, and set stores
 * a value before it sends the change signal. The theme hears of answers, signals and the service's
 * coming and going through the event loop, so the tests turn the loop with waitFor until the
 * expected state shows.
 */
#include "platform/panel_theme.h"
#include "test_paths.h"

#include "event_wait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// Xfce's panel theme beside a stand-in for xfconfd on the private bus CTest starts
// (run_on_private_bus.sh): xfconfd holds a change some seconds before it writes its file, so its
// answers and change signals come before the files.
namespace {

const QString kService = QStringLiteral("org.xfce.Xfconf");
const QString kXfconfPath = QStringLiteral("/org/xfce/Xfconf");
const QString kXfconfInterface = QStringLiteral("org.xfce.Xfconf");

// xfconfd's GetProperty: the value it holds ("channel/property" -> value), else its "not found"
// error, as the real one answers.
class FakeXfconfd : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.xfce.Xfconf")

public:
    // The property brings its own leading slash, so "xfce4-panel" and "/panels/dark-mode" make the
    // key "xfce4-panel/panels/dark-mode". Calls read this on the fake's thread: write to it
    // directly only before start, and through set afterwards.
    QHash<QString, QVariant> values;

public Q_SLOTS:
    QDBusVariant GetProperty(const QString& channel, const QString& property) {
        const auto found = values.constFind(channel + property);
        if (found == values.constEnd()) {
            sendErrorReply(QStringLiteral("org.xfce.Xfconf.Error.PropertyNotFound"),
                           QStringLiteral("Property does not exist"));
            // The error has already been sent as the reply, so Qt drops this return value.
            return {};
        }
        return QDBusVariant(*found);
    }
};

// Makes a failed comparison print a word, and keeps "no answer" distinct from light.
std::string shown(std::optional<bool> dark) {
    return dark ? (*dark ? "dark" : "light") : "unknown";
}

class XfconfdBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("KESTRIN_PRIVATE_SYSTEM_BUS") != "1")
            GTEST_SKIP() << "runs only on the private bus CTest starts";
        // A named connection of its own, separate from the sessionBus() that the theme is given,
        // so that the two talk over the bus as two programs would.
        bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-xfconfd"));
        ASSERT_TRUE(bus_.isConnected());
        // On its own thread the fake can answer even while the test's thread is blocked in a call.
        xfconfd_.moveToThread(&thread_);
        thread_.start();
        // The files say: dark mode on, Adwaita (which has a dark variant).
        writeChannel("xfce4-panel", "<channel name=\"xfce4-panel\" version=\"1.0\"><property name=\"panels\" "
                                    "type=\"array\"><property name=\"dark-mode\" type=\"bool\" value=\"true\"/>"
                                    "</property></channel>");
        writeChannel("xsettings", "<channel name=\"xsettings\" version=\"1.0\"><property name=\"Net\" "
                                  "type=\"empty\"><property name=\"ThemeName\" type=\"string\" "
                                  "value=\"Adwaita\"/></property></channel>");
    }

    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp. If the thread was never started
        // there is nothing to undo.
        if (!thread_.isRunning()) return;
        stop();
        QDBusConnection::disconnectFromBus(bus_.name());
        // The thread has to end before the fixture's members are destroyed, since the fake lives
        // on it.
        thread_.quit();
        thread_.wait();
    }

    // Writes below the same config folder that folders() hands to the theme. Being void, it can
    // use ASSERT, which ends only this method and not its caller.
    void writeChannel(const QString& name, const QByteArray& xml) {
        const QString folder = home_.filePath("config/xfce4/xfconf/xfce-perchannel-xml");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + "/" + name + ".xml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
    }

    // The folders given here lie in the temporary home or in the test fixtures, so the settings of
    // whoever runs the test do not affect the outcome.
    PanelTheme::Folders folders() const {
        return {home_.path(), home_.filePath("config"), {}, {home_.filePath("data"), testpaths::fixtures() + "/panel_theme"}};
    }

    // The object is exported before the name is claimed, because the theme asks for its values as
    // soon as the name appears.
    bool start() {
        return bus_.registerObject(kXfconfPath, &xfconfd_, QDBusConnection::ExportAllSlots) &&
               bus_.registerService(kService);
    }
    // May run twice, as TearDown calls it again after a test that stopped the service itself; the
    // second time there is nothing left to remove.
    void stop() {
        bus_.unregisterObject(kXfconfPath);
        bus_.unregisterService(kService);
    }

    // xfconfd's signal for a property set through it (xfconf-query, the settings dialogs).
    bool set(const QString& channel, const QString& property, const QVariant& value) {
        // The value is stored on the fake's own thread, where GetProperty reads it, and the
        // blocking call returns only once that is done. A theme that reacts to the signal by
        // asking back therefore gets the new value. Calling this from the fake's thread would
        // deadlock.
        QMetaObject::invokeMethod(&xfconfd_, [&] { xfconfd_.values[channel + property] = value; },
                                  Qt::BlockingQueuedConnection);
        QDBusMessage message =
            QDBusMessage::createSignal(kXfconfPath, kXfconfInterface, QStringLiteral("PropertyChanged"));
        message << channel << property << QVariant::fromValue(QDBusVariant(value));
        return bus_.send(message);
    }

    FakeXfconfd xfconfd_;

private:
    QTemporaryDir home_;
    QThread thread_;
    // Names no existing connection, so it is unconnected until SetUp assigns the real one.
    QDBusConnection bus_{QString()};
};

TEST_F(XfconfdBus, ItsValuesComeBeforeTheFilesAndItsChangesAreFollowedAtOnce) {
    // Set against the file's true, so the answer tells which source was used.
    xfconfd_.values["xfce4-panel/panels/dark-mode"] = false;
    ASSERT_TRUE(start());
    PanelTheme theme(PanelTheme::Desktop::Xfce, folders(), QDBusConnection::sessionBus());
    EXPECT_TRUE(waitFor([&] { return theme.prefersDark() == false; })) << "xfconfd's dark mode, not the file's";

    // Counting starts once the first answer is in, so only later changes count: to dark with the
    // dark mode, then to light with the theme name.
    int changes = 0;
    QObject::connect(&theme, &PanelTheme::changed, [&] { ++changes; });
    // As `xfconf-query -c xfce4-panel -p /panels/dark-mode -s true`, long before the file is written.
    ASSERT_TRUE(set("xfce4-panel", "/panels/dark-mode", true));
    EXPECT_TRUE(waitFor([&] { return theme.prefersDark() == true; }, 1000)) << "followed within a second";
    ASSERT_TRUE(set("xsettings", "/Net/ThemeName", QStringLiteral("Plain")));
    EXPECT_TRUE(waitFor([&] { return theme.prefersDark() == false; }, 1000)) << "a theme without a dark variant";
    ASSERT_TRUE(set("xfwm4", "/general/theme", QStringLiteral("Midnight-dark")));
    // A change that should not happen cannot be waited for, so the loop runs for a fixed time in
    // which an unwanted one would arrive.
    runEventLoopFor(300);
    EXPECT_EQ(changes, 2) << "other properties change nothing";
}

TEST_F(XfconfdBus, FollowsXfconfdThatComesAndGoes) {
    PanelTheme theme(PanelTheme::Desktop::Xfce, folders(), QDBusConnection::sessionBus());
    // Checked without turning the event loop: the files' answer must be there as soon as the theme
    // is constructed.
    EXPECT_EQ(shown(theme.prefersDark()), "dark") << "no xfconfd: the files";
    xfconfd_.values["xfce4-panel/panels/dark-mode"] = false;
    ASSERT_TRUE(start());
    EXPECT_TRUE(waitFor([&] { return theme.prefersDark() == false; }, 1000)) << "asked when it appears";
    stop();
    EXPECT_TRUE(waitFor([&] { return theme.prefersDark() == true; }, 1000)) << "the files again once it is gone";
}

// Where xfconfd holds no dark mode, the files still say (a panel before its first start).
TEST_F(XfconfdBus, APropertyItDoesNotHoldIsLeftToTheFiles) {
    // Only the theme name is held, so a request for the dark mode gets the "not found" error.
    xfconfd_.values["xsettings/Net/ThemeName"] = QStringLiteral("Shaded");
    ASSERT_TRUE(start());
    PanelTheme theme(PanelTheme::Desktop::Xfce, folders(), QDBusConnection::sessionBus());
    // Shaded and the files' Adwaita both come out dark, so the theme is first moved to light; only
    // then does a return to dark prove that Shaded was taken from the bus.
    ASSERT_TRUE(set("xsettings", "/Net/ThemeName", QStringLiteral("Plain")));
    EXPECT_TRUE(waitFor([&] { return theme.prefersDark() == false; }, 1000));
    ASSERT_TRUE(set("xsettings", "/Net/ThemeName", QStringLiteral("Shaded")));
    EXPECT_TRUE(waitFor([&] { return theme.prefersDark() == true; }, 1000)) << "Shaded's dark variant, the file's dark mode";
}

}  // namespace

#include "panel_theme_xfconf_test.moc"
