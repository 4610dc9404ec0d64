// The status item on a private session bus with a stand-in status-area host: the item object in
// this process, and the whole program as a child process on the simulated laptop.
#include "battery/store_file.h"
#include "event_wait.h"
#include "fake_status_watcher.h"
#include "menubar/menu_bar_image.h"
#include "menubar/menu_bar_label.h"
#include "menubar/tray_icon.h"
#include "platform/linux/sni_item_adaptor.h"
#include "platform/linux/sni_menu_adaptor.h"
#include "platform/linux/sni_status_item.h"
#include "power/sleep_drain_detective.h"
#include "qt_printers.h"
#include "settings/menu_bar_settings.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>

#include "test_paths.h"

namespace {

constexpr int kStartMilliseconds = 15000;

// A blocking bus call made on another thread while this one keeps answering the bus (the item
// under test lives here).
template <typename Work>
auto offThread(Work work) {
    auto result = std::async(std::launch::async, work);
    waitFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000);
    return result.get();
}

QString sessionAddress() {
    return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
}

// A watcher on a connection and a thread of its own, as the desktop's would be: it answers the
// program at once, also while the test blocks on a call or sleeps between clicks.
class Host {
public:
    explicit Host(const QString& desktop = QStringLiteral("XFCE"))
        : bus(QDBusConnection::connectToBus(
              sessionAddress(), "fake-host-" + QUuid::createUuid().toString(QUuid::WithoutBraces))) {
        context_->moveToThread(&thread_);
        thread_.start();
        onThread([this, desktop] {
            watcher = std::make_unique<FakeStatusWatcher>(bus, FakeHostRules::forDesktop(desktop));
        });
    }
    ~Host() {
        onThread([this] { watcher.reset(); });
        thread_.quit();
        thread_.wait();
        context_.reset();
        QDBusConnection::disconnectFromBus(bus.name());
    }

    bool publish() {
        bool published = false;
        onThread([this, &published] { published = watcher->publish(); });
        return published;
    }
    // The watcher leaves the bus (its name and object go).
    void vanish() {
        onThread([this] {
            bus.unregisterService(FakeStatusWatcher::kService);
            bus.unregisterObject(FakeStatusWatcher::kPath);
        });
    }
    void setHostPresent(bool present) {
        onThread([this, present] { watcher->setHostPresent(present); });
    }
    void setRefusesItems(bool refuses) {
        onThread([this, refuses] { watcher->setRefusesItems(refuses); });
    }
    QStringList items() const { return watcher->RegisteredStatusNotifierItems(); }
    QStringList log() const { return watcher->log(); }

    QDBusConnection bus;
    std::unique_ptr<FakeStatusWatcher> watcher;

private:
    template <typename Work>
    void onThread(Work work) {
        QMetaObject::invokeMethod(context_.get(), work, Qt::BlockingQueuedConnection);
    }

    QThread thread_;
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

// One property of the item, read over the bus as any host reads it.
QVariant itemProperty(const QDBusConnection& bus, const QString& service, const QString& name) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, Sni::kItemPath, "org.freedesktop.DBus.Properties", "Get");
    get << Sni::kItemInterface << name;
    const QDBusMessage reply = bus.call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

SniPixmaps iconPixmaps(const QDBusConnection& bus, const QString& service) {
    const QVariant value = itemProperty(bus, service, "IconPixmap");
    SniPixmaps pixmaps;
    if (value.canConvert<QDBusArgument>()) value.value<QDBusArgument>() >> pixmaps;
    return pixmaps;
}

// The square pictures the program shows for the simulated laptop (62 %, on battery) with the
// default settings, with the text in them or not.
SniPixmaps expectedPictures(qint64 percent, bool showsText) {
    Defaults suite = Defaults::suite("test.dbus.label." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    MenuBarSettings settings(suite);
    BatterySnapshot snapshot;
    snapshot.percent = percent;
    MenuBarLabel label;
    label.snapshot = snapshot;
    label.settings = &settings;
    label.colorScheme = Appearance::Dark;
    const SniPixmaps pixmaps = SniStatusItem::pixmapsFor(TrayIcon{label, showsText}.renderSet());
    suite.removePersistentDomain();
    return pixmaps;
}

// The program as a child process on a copy of the simulated laptop, in a home of its own.
class Program {
public:
    explicit Program(const QString& home, const QString& fixture) : home_(home), fixture_(fixture) {}
    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
        env.insert("HOME", home_);
        for (const auto& [name, folder] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                           {"XDG_DATA_HOME", "data"},
                                           {"XDG_STATE_HOME", "state"},
                                           {"XDG_CACHE_HOME", "cache"},
                                           {"XDG_RUNTIME_DIR", "runtime"},
                                           {"TMPDIR", "tmp"}}) {
            env.insert(name, home_ + "/" + folder);
        }
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KESTRIN_PLATFORM", "sim:" + fixture_);
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("TZ", "UTC");
        env.insert("XDG_CURRENT_DESKTOP", desktop);
        // The desktop's settings of this machine (its Xfce panel's stock configuration) stay out.
        env.insert("XDG_CONFIG_DIRS", home_ + "/config-dirs");
        // The battery's log lines the checks read.
        env.insert("QT_LOGGING_RULES", "app.brightwell.*.info=true");
        return env;
    }

    void start(const QStringList& arguments = {"--energylog"}) {
        process.setProcessEnvironment(environment());
        connect();
        process.start(testpaths::program(), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    // Waits for a line of standard error matching `pattern`; the lines read are kept.
    bool waitForError(const QString& pattern, int milliseconds) {
        const QRegularExpression expression(pattern);
        return waitFor([&] { return !errorLines.filter(expression).isEmpty(); }, milliseconds);
    }

    // A run to its end: exit status and standard output.
    struct Ended {
        int status = -1;
        QString output;
    };
    Ended runToEnd(const QStringList& arguments, int milliseconds) {
        QProcess other;
        other.setProcessEnvironment(environment());
        other.start(testpaths::program(), arguments);
        // Keep this thread's events going (the run's end is one) while the other run goes on.
        if (!waitFor([&] { return other.state() == QProcess::NotRunning; }, milliseconds)) {
            other.kill();
            other.waitForFinished();
            return {};
        }
        return {other.exitStatus() == QProcess::NormalExit ? other.exitCode() : -1,
                QString::fromUtf8(other.readAllStandardOutput())};
    }

    QProcess process;
    QStringList errorLines;
    QString desktop = QStringLiteral("XFCE");

private:
    void connect() {
        QObject::connect(&process, &QProcess::readyReadStandardError, [this] {
            buffer_ += QString::fromUtf8(process.readAllStandardError());
            qsizetype end;
            while ((end = buffer_.indexOf('\n')) >= 0) {
                errorLines.append(buffer_.left(end));
                buffer_.remove(0, end + 1);
            }
        });
    }

    QString home_;
    QString fixture_;
    QString buffer_;
};

class ProgramOnBus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        for (const char* folder : {"config", "data", "state", "cache", "runtime", "tmp", "fixture"})
            QDir(scratch.path()).mkpath(folder);
        QFile::setPermissions(scratch.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QDir source(testpaths::fixtures() + "/platform/macbook");
        for (const QString& file : source.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(file), scratch.filePath("fixture/" + file)));
        ASSERT_TRUE(host->publish());
    }

    // The host of another desktop in place of the first.
    void useHostOf(const QString& desktop) {
        host.reset();
        host = std::make_unique<Host>(desktop);
        ASSERT_TRUE(host->publish());
    }

    // The first item that registers.
    QString registeredItem(int milliseconds = kStartMilliseconds) {
        waitFor([&] { return !host->items().isEmpty(); }, milliseconds);
        return host->items().value(0);
    }

    QString fixtureFile(const QString& name) const { return scratch.filePath("fixture/" + name); }

    // The simulated laptop plugged in and charging, or on battery.
    void setCharging(bool charging) {
        QFile sources(fixtureFile("powersources.json"));
        ASSERT_TRUE(sources.open(QIODevice::ReadOnly));
        QByteArray json = sources.readAll();
        sources.close();
        const std::pair<QByteArray, QByteArray> states[] = {{"\"Battery Power\"", "\"AC Power\""},
                                                            {"\"Is Charging\": false", "\"Is Charging\": true"}};
        for (const auto& [onBattery, plugged] : states) {
            if (charging)
                json.replace(onBattery, plugged);
            else
                json.replace(plugged, onBattery);
        }
        ASSERT_TRUE(sources.open(QIODevice::WriteOnly | QIODevice::Truncate));
        sources.write(json);
    }

    QTemporaryDir scratch;
    std::unique_ptr<Host> host = std::make_unique<Host>();
};

}  // namespace

// --- The item object in this process ---

TEST(SniStatusItem, RegistersFollowsItsHostAndReregistersWithANewWatcher) {
    QDBusConnection itemBus = QDBusConnection::connectToBus(sessionAddress(), "sni-item-under-test");
    ASSERT_TRUE(itemBus.isConnected());
    auto host = std::make_unique<Host>();
    ASSERT_TRUE(host->publish());
    SniStatusItem item(itemBus, "app.brightwell.statusitem", "Brightwell");
    ASSERT_TRUE(waitFor([&] { return item.isAlive(); }, 3000));
    EXPECT_EQ(host->items(), QStringList{item.serviceName()});

    host->setHostPresent(false);
    EXPECT_TRUE(waitFor([&] { return !item.isAlive(); }, 3000)) << "losing the host is losing the item";
    host->setHostPresent(true);
    EXPECT_TRUE(waitFor([&] { return item.isAlive(); }, 3000));

    host.reset();
    EXPECT_TRUE(waitFor([&] { return !item.isAlive(); }, 3000)) << "the watcher went away";
    auto newHost = std::make_unique<Host>();
    ASSERT_TRUE(newHost->publish());
    EXPECT_TRUE(waitFor([&] { return item.isAlive(); }, 3000)) << "a new watcher is registered with at once";
    EXPECT_EQ(newHost->items(), QStringList{item.serviceName()});

    item.removeFromStatusBar();
    EXPECT_FALSE(item.isAlive());
    EXPECT_TRUE(waitFor([&] { return newHost->items().isEmpty(); }, 3000))
        << "the host forgets a removed item";
    newHost.reset();
    QDBusConnection::disconnectFromBus(itemBus.name());
}

TEST(SniStatusItem, AHostThatLeavesTheItemOutIsToldApartFromNoHost) {
    QDBusConnection itemBus = QDBusConnection::connectToBus(sessionAddress(), "sni-item-refused");
    ASSERT_TRUE(itemBus.isConnected());
    auto host = std::make_unique<Host>();
    host->setRefusesItems(true);
    ASSERT_TRUE(host->publish());
    SniStatusItem item(itemBus, "app.brightwell.statusitem", "Brightwell");
    ASSERT_TRUE(waitFor([&] { return !host->log().isEmpty(); }, 3000));
    EXPECT_TRUE(waitFor([&] { return item.absence() == StatusItem::Absence::leftOutByHost; }, 3000));
    EXPECT_FALSE(item.isAlive());
    host.reset();
    EXPECT_TRUE(waitFor([&] { return item.absence() == StatusItem::Absence::noHost; }, 3000));
    QDBusConnection::disconnectFromBus(itemBus.name());
}

// The menu as a host reads it: labels in order, the access-key underscore doubled, a separator,
// and a click that runs its entry's action once the host has its reply; a host showing the menu
// is passed on (the panel then opens beside the item), whichever way it says so.
TEST(SniStatusItem, ExportsItsMenuAndRunsTheClickedEntry) {
    QDBusConnection itemBus = QDBusConnection::connectToBus(sessionAddress(), "sni-item-menu");
    ASSERT_TRUE(itemBus.isConnected());
    Host host("LXQt");
    ASSERT_TRUE(host.publish());
    SniStatusItem item(itemBus, "app.brightwell.statusitem", "Brightwell");
    QStringList ran;
    item.setMenu({{"Open", [&ran] { ran.append("open"); }}, {}, {"Quit_now", [&ran] { ran.append("quit"); }}});
    ASSERT_TRUE(waitFor([&] { return item.isAlive(); }, 3000));
    const QString entry = host.items().value(0);

    EXPECT_EQ(offThread([&] { return FakeStatusWatcher::menuLabels(host.bus, entry); }),
              (QStringList{"Open", "-", "Quit__now"}));
    EXPECT_TRUE(offThread([&] { return FakeStatusWatcher::clickMenuEntry(host.bus, entry, "Quit__now"); }));
    EXPECT_TRUE(waitFor([&] { return ran == QStringList{"quit"}; }, 3000));

    int openings = 0;
    QObject::connect(&item, &StatusItem::menuOpened, [&openings](std::optional<QPoint>) { ++openings; });
    const auto menuCall = [&](const char* method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(itemBus.baseService(), DBusMenu::kPath,
                                                           DBusMenu::kInterface, method);
        call.setArguments(arguments);
        return offThread([&] { return host.bus.call(call); }).type();
    };
    const QVariant noData = QVariant::fromValue(QDBusVariant(0));
    EXPECT_EQ(menuCall("AboutToShow", {0}), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitFor([&] { return openings == 1; }, 3000));
    EXPECT_EQ(menuCall("Event", {0, QStringLiteral("opened"), noData, 0u}), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitFor([&] { return openings == 2; }, 3000));
    EXPECT_EQ(menuCall("Event", {1, QStringLiteral("hovered"), noData, 0u}), QDBusMessage::ReplyMessage);
    EXPECT_EQ(menuCall("AboutToShow", {1}), QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    EXPECT_EQ(openings, 2) << "an entry's events are not the menu's opening";

    QDBusMessage unknown = QDBusMessage::createMethodCall(itemBus.baseService(), DBusMenu::kPath,
                                                          DBusMenu::kInterface, "Event");
    unknown << 9 << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    EXPECT_EQ(offThread([&] { return host.bus.call(unknown); }).type(), QDBusMessage::ErrorMessage)
        << "no entry 9";
    EXPECT_EQ(host.log(), QStringList()) << "the host imported the menu";
    QDBusConnection::disconnectFromBus(itemBus.name());
}

TEST(SniStatusItem, PixmapsKeepEachPicturesPixelsInNetworkByteOrder) {
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(qRgba(0x11, 0x22, 0x33, 0x44));
    image.setDevicePixelRatio(2);
    const SniPixmaps pixmaps = SniStatusItem::pixmapsFor(QList<QImage>{image, QImage(), QImage(3, 3, QImage::Format_ARGB32)});
    ASSERT_EQ(pixmaps.size(), 2) << "null pictures are left out";
    EXPECT_EQ(pixmaps[0].width, 4) << "pixels, whatever the device pixel ratio";
    EXPECT_EQ(pixmaps[0].height, 2);
    EXPECT_EQ(pixmaps[0].argb.left(4), QByteArray("\x44\x11\x22\x33", 4)) << "alpha, red, green, blue";
    EXPECT_EQ(pixmaps[1].width, 3);
    EXPECT_EQ(Sni::image(pixmaps[0]).pixel(3, 1), image.pixel(3, 1));
}

// --- The whole program ---

TEST_F(ProgramOnBus, ShowsItsLabelFollowsTheBatteryOpensThePanelAndQuitsCleanly) {
    Program program(scratch.path(), scratch.filePath("fixture"));
    QElapsedTimer sinceStart;
    sinceStart.start();
    program.start();
    const QString service = registeredItem();
    ASSERT_FALSE(service.isEmpty()) << program.errorLines.join("\n").toStdString();
    std::printf("[info] item registered %lld ms after the start\n",
                static_cast<long long>(sinceStart.elapsed()));

    // Square pictures drawn for each size, the digits in them, and no text label beside them.
    SniPixmaps pixmaps;
    ASSERT_TRUE(waitFor([&] { return !(pixmaps = iconPixmaps(host->bus, service)).isEmpty(); }, 3000));
    EXPECT_EQ(pixmaps, expectedPictures(62, true));
    bool has22 = false;
    for (const SniPixmap& pixmap : pixmaps) {
        EXPECT_EQ(pixmap.width, pixmap.height);
        has22 = has22 || pixmap.width == 22;
    }
    EXPECT_TRUE(has22) << "the trays' default icon size";
    EXPECT_EQ(itemProperty(host->bus, service, "XAyatanaLabel").toString(), "");
    EXPECT_EQ(itemProperty(host->bus, service, "Id").toString(), "app.brightwell.statusitem");
    EXPECT_EQ(itemProperty(host->bus, service, "Title").toString(), "Brightwell");
    const SniToolTip toolTip = [&] {
        SniToolTip value;
        const QVariant property = itemProperty(host->bus, service, "ToolTip");
        if (property.canConvert<QDBusArgument>()) property.value<QDBusArgument>() >> value;
        return value;
    }();
    EXPECT_EQ(toolTip.title, "Brightwell 62%");
    EXPECT_EQ(itemProperty(host->bus, service, "IconAccessibleDesc").toString(), "Battery 62%");

    // The simulated battery drops to 40 %: the item follows, and the program's log shows that the
    // power-source change itself made it read the battery, not a later poll. How long that took is
    // only printed: the checking build takes its time, and a limit on it proves nothing more.
    QFile sources(fixtureFile("powersources.json"));
    ASSERT_TRUE(sources.open(QIODevice::ReadOnly));
    QByteArray json = sources.readAll();
    sources.close();
    json.replace("\"Current Capacity\": 62", "\"Current Capacity\": 40");
    QElapsedTimer sinceChange;
    ASSERT_TRUE(sources.open(QIODevice::WriteOnly | QIODevice::Truncate));
    sinceChange.start();
    sources.write(json);
    sources.close();
    const bool updated =
        waitFor([&] { return iconPixmaps(host->bus, service) == expectedPictures(40, true); }, 3000);
    const qint64 elapsed = sinceChange.elapsed();
    ASSERT_TRUE(updated);
    std::printf("[info] the item followed the battery %lld ms after the change\n", static_cast<long long>(elapsed));
    EXPECT_TRUE(program.waitForError("battery 40% \\(was 62%\\) via iops$", 3000))
        << program.errorLines.join("\n").toStdString();

    // Each click asks whether the item is still shown; by now the program knows it is.
    ASSERT_TRUE(program.waitForError("^\\[qa\\] status item shown=true", 5000))
        << program.errorLines.join("\n").toStdString();

    // A click on the item opens the panel on the Mac tab, the next one closes it; a middle click,
    // or a host's call for the item's own menu, does the same.
    const auto count = [&](const char* pattern) { return program.errorLines.filter(QRegularExpression(pattern)).size(); };
    int clicks = 0;
    for (const char* method : {"Activate", "Activate", "ContextMenu", "SecondaryActivate"}) {
        QDBusMessage click = QDBusMessage::createMethodCall(service, Sni::kItemPath, Sni::kItemInterface, method);
        click << 120 << 8;
        EXPECT_EQ(host->bus.call(click).type(), QDBusMessage::ReplyMessage) << method;
        // The item answers before it acts: past the swallow time after the close as the program
        // made it, however busy it was.
        ++clicks;
        EXPECT_TRUE(waitFor([&] { return count("^\\[qa\\] toggle: shown=") == clicks; }, 5000)) << method;
        if (clicks % 2 == 0) {
            EXPECT_TRUE(waitFor([&] { return count("^\\[energy\\] popover CLOSED") == clicks / 2; }, 5000)) << method;
        }
        QThread::msleep(300);
    }
    const QStringList toggles = program.errorLines.filter(QRegularExpression("^\\[qa\\] toggle: shown="));
    EXPECT_EQ(toggles, (QStringList{"[qa] toggle: shown=false", "[qa] toggle: shown=true", "[qa] toggle: shown=false",
                                    "[qa] toggle: shown=true"}))
        << program.errorLines.join("\n").toStdString();
    EXPECT_TRUE(program.waitForError("^\\[energy\\] popover OPEN\\[mac\\]", 5000))
        << program.errorLines.join("\n").toStdString();

    // SIGTERM ends it at once and cleanly; the stores stay readable.
    program.process.terminate();
    ASSERT_TRUE(program.process.waitForFinished(5000));
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 0);
    QFile history(scratch.filePath("data/Brightwell/history.json"));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(history.readAll()).isArray());
    QFile timeline(scratch.filePath("data/Brightwell/timeline.jsonl"));
    ASSERT_TRUE(timeline.open(QIODevice::ReadOnly));
    for (const QByteArray& line : timeline.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        EXPECT_TRUE(QJsonDocument::fromJson(line).isObject()) << line.toStdString();
    }
    EXPECT_TRUE(waitFor([&] { return host->items().isEmpty(); }, 3000)) << "the item left with the program";
}

// Each desktop's host as the real panels behave: it shows the item (GNOME's only with `Id` and
// `Menu`) and imports its menu without an error. A single left click opens the panel (answered as
// cancelled on GNOME, whose extension otherwise waits for a double click); a right click shows the
// menu, except on GNOME, where a menu with entries would take the left click, so the item leaves
// its menu empty. The AppIndicator family draws the text beside a gauge; the others get the number
// in the picture.
TEST_F(ProgramOnBus, OnEachDesktopTheHostShowsTheItemAndAnswersItsClicks) {
    using Click = FakeHostRules::Click;
    struct Case {
        const char* desktop;
        bool textBeside;
        const char* activateError;  // empty: a plain reply
        Click right;
    };
    const Case cases[] = {
        {"XFCE", false, "", Click::menu},
        {"LXQt", false, "", Click::menu},
        {"KDE", false, "", Click::menu},
        {"ubuntu:GNOME", true, "org.gtk.GDBus.UnmappedGError.Quark._g_2dio_2derror_2dquark.Code19", Click::nothing},
    };
    const QStringList menu{"Open Brightwell", "Settings…", "-", "Quit"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        useHostOf(c.desktop);
        Program program(scratch.path(), scratch.filePath("fixture"));
        program.desktop = c.desktop;
        program.start();
        const QString service = registeredItem();
        ASSERT_FALSE(service.isEmpty()) << host->log().join("\n").toStdString() << "\n"
                                        << program.errorLines.join("\n").toStdString();

        SniPixmaps pixmaps;
        ASSERT_TRUE(waitFor([&] { return !(pixmaps = iconPixmaps(host->bus, service)).isEmpty(); }, 3000));
        EXPECT_EQ(pixmaps, expectedPictures(62, !c.textBeside));
        EXPECT_EQ(itemProperty(host->bus, service, "XAyatanaLabel").toString(), c.textBeside ? "62%" : "");

        const FakeStatusWatcher::ClickResult left = host->watcher->click(host->bus, service, Qt::LeftButton, 120, 8);
        EXPECT_EQ(left.what, Click::activate);
        EXPECT_EQ(left.reply.errorName(), c.activateError);
        EXPECT_TRUE(program.waitForError("^\\[energy\\] popover OPEN\\[mac\\]", 5000))
            << program.errorLines.join("\n").toStdString();

        const FakeStatusWatcher::ClickResult right = host->watcher->click(host->bus, service, Qt::RightButton, 120, 8);
        EXPECT_EQ(right.what, c.right);
        if (host->watcher->rules().readsDescriptionAtNewIcon) {
            // Three plug changes: the host reads the icon's description at each new icon, and the
            // label it draws itself says charging in plain text.
            for (const bool charging : {true, false, true}) {
                setCharging(charging);
                const QString description = charging ? "Battery 62%, charging" : "Battery 62%";
                EXPECT_TRUE(waitFor([&] { return host->watcher->descriptionsRead().endsWith(description); }, 5000))
                    << host->watcher->descriptionsRead().join("\n").toStdString();
                EXPECT_EQ(itemProperty(host->bus, service, "XAyatanaLabel").toString(),
                          charging ? QString::fromUtf8("\u219162%") : QString("62%"));
            }
        }
        if (c.right != Click::menu) {
            // The item leaves before the program ends: the host drops it once, without an error.
            program.process.terminate();
            EXPECT_TRUE(program.process.waitForFinished(5000));
            EXPECT_TRUE(waitFor([&] { return host->watcher->RegisteredStatusNotifierItems().isEmpty(); }, 3000));
            EXPECT_EQ(host->log(), QStringList());
            continue;
        }
        EXPECT_EQ(right.shownMenu, menu);
        // The panel is shown: its menu entry leaves it so, a click closes it.
        EXPECT_TRUE(FakeStatusWatcher::clickMenuEntry(host->bus, service, "Open Brightwell"));
        host->watcher->click(host->bus, service, Qt::LeftButton, 120, 8);
        EXPECT_TRUE(program.waitForError("^\\[qa\\] toggle: shown=true", 5000))
            << program.errorLines.join("\n").toStdString();
        QThread::msleep(300);
        EXPECT_TRUE(FakeStatusWatcher::clickMenuEntry(host->bus, service, "Open Brightwell"));
        EXPECT_TRUE(waitFor([&] { return program.errorLines.filter("popover OPEN[mac]").size() == 2; }, 5000))
            << "the menu opens a closed panel\n" << program.errorLines.join("\n").toStdString();

        // Quit ends the program cleanly, and the host has nothing to complain of.
        EXPECT_TRUE(FakeStatusWatcher::clickMenuEntry(host->bus, service, "Quit"));
        EXPECT_TRUE(waitFor([&] { return program.process.state() == QProcess::NotRunning; }, 5000));
        EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process.exitCode(), 0);
        EXPECT_EQ(host->log(), QStringList());
    }
}

TEST_F(ProgramOnBus, ASecondStartShowsTheFirstAndTheSelfTestStillRuns) {
    Program first(scratch.path(), scratch.filePath("fixture"));
    first.start();
    ASSERT_FALSE(registeredItem().isEmpty()) << first.errorLines.join("\n").toStdString();
    // The first knows its item is shown before the second start asks it to show it.
    ASSERT_TRUE(first.waitForError("^\\[qa\\] status item shown=true", 5000))
        << first.errorLines.join("\n").toStdString();

    const Program::Ended second = first.runToEnd({}, 10000);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_TRUE(first.waitForError("^\\[qa\\] ensureVisible: alive=true force=false", 3000))
        << "the first was asked to show its item\n"
        << first.errorLines.join("\n").toStdString();
    EXPECT_EQ(host->items().size(), 1) << "one process, one item";

    const Program::Ended selfTest = first.runToEnd({"--selftest"}, 120000);
    EXPECT_TRUE(selfTest.output.startsWith("=== Kestrin self-test ==="))
        << selfTest.output.left(200).toStdString();
    EXPECT_EQ(selfTest.status, 0) << selfTest.output.toStdString();

    first.process.terminate();
    ASSERT_TRUE(first.process.waitForFinished(5000));
    EXPECT_EQ(first.process.exitCode(), 0);
}

TEST_F(ProgramOnBus, AKilledInstanceDoesNotHoldTheNextStartBack) {
    Program first(scratch.path(), scratch.filePath("fixture"));
    first.start();
    ASSERT_FALSE(registeredItem().isEmpty());
    ::kill(static_cast<pid_t>(first.process.processId()), SIGKILL);
    first.process.waitForFinished(5000);
    ASSERT_TRUE(waitFor([&] { return host->items().isEmpty(); }, 10000));

    Program next(scratch.path(), scratch.filePath("fixture"));
    next.start();
    EXPECT_FALSE(registeredItem().isEmpty()) << "the lock of a process that ended is stale";
    next.process.terminate();
    next.process.waitForFinished(5000);
}

TEST_F(ProgramOnBus, ALostItemIsRebuiltOnTheSecondMiss) {
    Program program(scratch.path(), scratch.filePath("fixture"));
    program.start({"--testiconloss"});
    const QString first = registeredItem();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(program.waitForError("^\\[qa\\] status item forcibly removed", 12000));
    EXPECT_TRUE(waitFor([&] { return host->items().isEmpty(); }, 3000));
    ASSERT_TRUE(program.waitForError("^\\[qa\\] rebuilding status item", 15000))
        << program.errorLines.join("\n").toStdString();
    EXPECT_EQ(program.errorLines.filter(QRegularExpression("ensureVisible: alive=false force=false misses=0"))
                  .size(),
              1)
        << "one miss before the rebuild";
    EXPECT_FALSE(registeredItem(5000).isEmpty());
    EXPECT_NE(host->items().value(0), first) << "a new item";
    program.process.terminate();
    program.process.waitForFinished(5000);
}

// The sleep drain end to end: a wake finds the sleep announced two hours earlier at 80 % and the
// battery at 62 %, and records it beside the other stores.
TEST_F(ProgramOnBus, AWakeRecordsTheNightFromThePendingSleep) {
    const QJsonObject pending{{"date", Date::now().addingSeconds(-7200).sinceReference},
                              {"percent", 80},
                              {"plugged", false}};
    const QJsonObject settings{
        {"domain", Defaults::kStandardDomain},
        {"values", QJsonObject{{SleepDrainDetective::kPendingKey,
                                QJsonObject{{"kind", "data"},
                                            {"value", QString::fromLatin1(QJsonDocument(pending).toJson().toBase64())}}}}}};
    QDir(scratch.path()).mkpath("config/Brightwell");
    QFile file(scratch.filePath("config/Brightwell/app.brightwell.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(settings).toJson());
    file.close();
    // Where the program keeps its stores, asked of the one place that names their folder.
    const QByteArray ownDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", scratch.filePath("data").toUtf8());
    const QString stored = StoreFile::userFolder() + "/" + SleepDrainDetective::kFileName;
    qputenv("XDG_DATA_HOME", ownDataHome);

    Program program(scratch.path(), scratch.filePath("fixture"));
    program.start();
    ASSERT_FALSE(registeredItem().isEmpty()) << program.errorLines.join("\n").toStdString();
    QFile sleepWake(fixtureFile("sleepwake.txt"));
    ASSERT_TRUE(sleepWake.open(QIODevice::WriteOnly));
    QElapsedTimer sinceWake;
    sinceWake.start();
    sleepWake.write("wake\n");
    sleepWake.close();
    std::optional<QList<SleepDrainDetective::Session>> sessions;
    const bool recorded = waitFor(
        [&] {
            QFile store(stored);
            if (!store.open(QIODevice::ReadOnly)) return false;
            sessions = SleepDrainDetective::decode(store.readAll());
            return sessions && !sessions->isEmpty();
        },
        8000);
    ASSERT_TRUE(recorded) << stored.toStdString() << "\n" << program.errorLines.join("\n").toStdString();
    std::printf("[info] the night was recorded %lld ms after the wake\n", static_cast<long long>(sinceWake.elapsed()));
    ASSERT_EQ(sessions->size(), 1);
    EXPECT_EQ(sessions->first().sleepPercent, 80);
    EXPECT_EQ(sessions->first().wakePercent, 62);
    EXPECT_NEAR(sessions->first().wakeAt.secondsSince(sessions->first().sleepAt), 7200, 60);
    program.process.terminate();
    program.process.waitForFinished(5000);
}
