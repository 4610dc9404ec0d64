/*
 * Tests the widget's bus service from the caller's side: asking which cards show, requesting
 * reloads and getting errors for bad calls. The first test runs host, service and client in one
 * process, where replies need this thread's event loop to turn, so waits go through waitFor. The
 * second starts the built program twice and checks that the bus name decides which one serves.
 * Both take their data from a snapshot file in a scratch folder that SetUp names in the
 * environment.
 */
#include "event_wait.h"
#include "platform/linux/linux_widget_center.h"
#include "platform/widget_center_bus.h"
#include "widget/widget_host.h"
#include "widget/widget_reload_service.h"
#include "widgetdata/widget_snapshot_file.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QTemporaryDir>
#include "test_paths.h"

// These run on a private session bus (which also stands in for the system bus, where no power
// daemon answers) over an empty sysfs tree: the Mac reading is the file's.
namespace {

// A started program claims its name and shows its cards within this, even on a busy machine.
constexpr int kProgramStartMilliseconds = 20000;

// Turns the callback into a return value by running the event loop until the answer comes. An
// empty list can mean that no card shows or that no answer came; just the second records a
// failure.
QList<WidgetConfiguration> askConfigurations(WidgetCenter& center) {
    QObject context;
    std::optional<QList<WidgetConfiguration>> answer;
    center.currentConfigurations(&context, [&](const QList<WidgetConfiguration>& placed) { answer = placed; });
    EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
    return answer.value_or(QList<WidgetConfiguration>{});
}

// Order counts in the comparisons: the small card comes first, as in the families given to the
// host and the program.
const QList<WidgetConfiguration> kBoth = {{"app.brightwell.battery", "systemSmall"},
                                          {"app.brightwell.battery", "systemMedium"}};

class WidgetBus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        ASSERT_TRUE(scratch_.isValid());
        QDir().mkpath(scratch_.filePath("sys"));
        qputenv("KESTRIN_SYSFS_ROOT", scratch_.filePath("sys").toUtf8());
        qputenv("KESTRIN_GROUP_DIR", scratch_.filePath("group").toUtf8());
    }

    // Percent is the one field changed, so a card's percent tells which write it was read from.
    void putSnapshot(qint64 percent) {
        WidgetSnapshot snapshot = WidgetSnapshot::sample();
        snapshot.mac->percent = percent;
        ASSERT_TRUE(WidgetSnapshotFile::write(snapshot));
    }

    static bool nameOwned() {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QString::fromLatin1(WidgetCenterBus::kService));
    }

    QTemporaryDir scratch_;
    // The application's side, on a connection of its own.
    QDBusConnection client_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "application");
};

TEST_F(WidgetBus, ServesReloadsAndConfigurationsAndRefusesWrongArguments) {
    putSnapshot(76);
    WidgetHost host({WidgetFamily::Small, WidgetFamily::Medium});
    WidgetReloadService service(host);
    ASSERT_EQ(service.registerOn(QDBusConnection::sessionBus()), WidgetReloadService::Registration::Serving);
    host.show();
    ASSERT_EQ(host.cards().last()->entry().mac->percent, 76);

    LinuxWidgetCenter center(client_);
    EXPECT_EQ(askConfigurations(center), kBoth);

    // The file is rewritten before each request, so a new number on a card shows that it was read
    // again: 33 after the reload by kind, 12 after the reload of all.
    putSnapshot(33);
    center.reloadTimelines(QStringLiteral("app.brightwell.battery"));
    EXPECT_TRUE(waitFor([&] { return host.cards().last()->entry().mac->percent == 33; }));
    putSnapshot(12);
    center.reloadAllTimelines();
    EXPECT_TRUE(waitFor([&] { return host.cards().first()->entry().mac->percent == 12; }));

    struct Wrong {
        const char* member;
        QVariantList arguments;
        const char* error;
    };
    const char* invalid = "org.freedesktop.DBus.Error.InvalidArgs";
    // Arguments that are missing, of the wrong type or too many are refused alike; an unknown
    // member has its own error.
    for (const Wrong& wrong : {Wrong{WidgetCenterBus::kReloadKind, {}, invalid},
                               Wrong{WidgetCenterBus::kReloadKind, {42}, invalid},
                               Wrong{WidgetCenterBus::kReloadAll, {QStringLiteral("all")}, invalid},
                               Wrong{WidgetCenterBus::kCurrentConfigurations, {true}, invalid},
                               Wrong{"Explode", {}, "org.freedesktop.DBus.Error.UnknownMethod"}}) {
        SCOPED_TRACE(wrong.member);
        QDBusMessage call = QDBusMessage::createMethodCall(WidgetCenterBus::kService, WidgetCenterBus::kPath,
                                                           WidgetCenterBus::kInterface, wrong.member);
        call.setArguments(wrong.arguments);
        // The service answers on this thread's loop, so the call must not block it.
        QDBusPendingCall pending = client_.asyncCall(call, 5000);
        ASSERT_TRUE(waitFor([&] { return pending.isFinished(); }));
        EXPECT_EQ(pending.reply().type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(pending.reply().errorName(), wrong.error);
    }
    // Still serving.
    EXPECT_EQ(askConfigurations(center), kBoth);
    // The name belongs to this process's connection and would outlive the test; the next one
    // asserts that it is free.
    QDBusConnection::sessionBus().unregisterObject(QString::fromLatin1(WidgetCenterBus::kPath));
    QDBusConnection::sessionBus().interface()->unregisterService(QString::fromLatin1(WidgetCenterBus::kService));
}

TEST_F(WidgetBus, TheRunningProgramAnswersAndASecondStartStepsAside) {
    putSnapshot(76);
    ASSERT_FALSE(nameOwned());
    // Taken after SetUp has set its variables, so the program reads the same scratch folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("KESTRIN_PLATFORM");
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(testpaths::buildDir() + "/kestrin-widget", {"--small", "--medium"});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(waitFor([] { return nameOwned(); }, kProgramStartMilliseconds));

    LinuxWidgetCenter center(client_);
    // The cards show a moment after the name is claimed.
    EXPECT_TRUE(waitFor([&] { return askConfigurations(center) == kBoth; }, kProgramStartMilliseconds));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(testpaths::buildDir() + "/kestrin-widget", {"--medium"});
    // Blocking without an event loop works here, since the name is held by the first program and
    // not by this thread.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    // Stepping aside counts as success, with the reason on standard error.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("already running"));
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    // A program that does not end when asked is killed, so that it cannot keep the name.
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished();
    }
}

}  // namespace
