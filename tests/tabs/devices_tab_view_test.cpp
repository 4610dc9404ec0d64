/*
 * Checks the Devices tab and its overview card against scripted sources and a clock that moves
 * only when a test advances it. Tests in the DevicesTab fixture feed devices into the sources,
 * build the view and read the result back from child widgets found by object name or type. When a
 * source changes after the view is built, settle() or rebuild() has to run before looking again,
 * and widgets have to be looked up anew, since a rebuild may replace them. Some tests also compare
 * a rendering with an approved picture. The card tests use no fixture and take their rows from
 * cardItems.
 */
#include "tabs/devices_tab_view.h"
#include "approved_image.h"
#include "devices/airpods_broadcast_listener.h"
#include "devices/bluetooth_hid_battery.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_scanner.h"
#include "devices/device_watch.h"
#include "devices/mobile_device_bridge.h"
#include "fake_device_sources.h"
#include "mouse_clicks.h"
#include "platform/clock.h"
#include "platform/display_sleep.h"
#include "platform/linux/sysfs_hid_batteries.h"
#include "platform/linux_test_support.h"
#include "platform/localization.h"
#include "platform/manual_scheduler.h"
#include "platform/notification_center.h"
#include "platform/power_sources.h"
#include "platform/uptime.h"
#include "settings/alert_settings.h"
#include "tabs/device_ring_view.h"
#include "tabs/devices_overview_card_view.h"
#include "tabs/devices_tab_parts.h"
#include "tabs/view_render_support.h"
#include "test_support.h"
#include "ui/render_flags.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QTextDocument>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// The moment every test starts at. Reading times are set as offsets from it, so the ages shown do
// not depend on the real time.
const Date kTabNow{780000000.0};

// Together with AwakeDisplay this pins the power state that DeviceWatch asks about, so the machine
// running the tests has no say in the results.
class StillLowPowerMode final : public LowPowerMode {
public:
    bool isEnabled() override { return false; }
};

class AwakeDisplay final : public DisplaySleep {
public:
    bool isAsleep() override { return false; }
};

// The tab's sources on a manual clock and fake radios, with settings of their own.
class DevicesTab : public ::testing::Test {
protected:
    // The language is fixed first because the tests compare English text. The watch is built here
    // in the body, not in the member list, because its parts take pointers to the other members.
    DevicesTab() {
        Localization::setLanguage("en");
        radio.setState(BluetoothRadioState::poweredOn);
        DeviceWatch::Dependencies parts;
        parts.clock = &clock;
        parts.listener = std::make_unique<AirPodsBroadcastListener>(radio, scheduler, clock);
        parts.lowPowerMode = &lowPower;
        parts.display = &display;
        watch = std::make_unique<DeviceWatch>(defaults, std::move(parts));
    }
    // Runs before the members go, while defaults is still there to clear. The empty language
    // undoes the "en" set above, so later tests do not inherit it.
    ~DevicesTab() override {
        defaults.removePersistentDomain();
        Localization::setLanguage(QString());
    }

    // The view gets plain pointers to the fixture's members. Tests keep it in a local variable, so
    // it is gone before the sources are destroyed. Passing false builds it inactive, as if another
    // tab were in front.
    std::unique_ptr<DevicesTabView> makeView(bool active = true) {
        return std::make_unique<DevicesTabView>(
            DevicesTabView::Sources{&bridge, &scanner, &bluetooth, watch.get(), &watch->listener(), &alerts},
            active, clock);
    }
    // Lets queued rebuilds run.
    static void settle() {
        // No event loop runs in these tests, so posted events are delivered by hand. Repeated
        // passes leave room for an event whose handling posts another.
        for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents();
        // Deferred deletions need a call that names them when no loop is running. Without it,
        // replaced widgets would still turn up in findChildren and spoil the counts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Collects the text of each DeviceText with this object name, in the order findChildren gives.
    // An empty list means that no such line was built.
    static QStringList texts(const QWidget& view, const char* name) {
        QStringList list;
        for (DeviceText* text : view.findChildren<DeviceText*>(QString::fromLatin1(name)))
            list << text->text();
        return list;
    }
    // Turns the switch on before handing over the readings, so the listener is already in use when
    // they arrive.
    void listen(const QList<AirPodsReading>& readings) {
        watch->setAirPodsNearby(true);
        watch->listener().injectReadings(readings);
    }

    // The order of these members matters: the scheduler takes the clock and uptime, the scanners
    // take the scheduler and the fakes, and alerts takes defaults. Each has to stand below what it
    // refers to.
    ManualClock clock{kTabNow};
    ManualUptime uptime{100};
    ManualScheduler scheduler{clock, uptime};
    FakeAdvertisements radio;
    FakeBluetoothReport report;
    FakeHidBatteries hid;
    FakeBatteryPeripherals le;
    FakeUsbDevices usb;
    StillLowPowerMode lowPower;
    AwakeDisplay display;
    // A fresh name per fixture keeps stored thresholds and switches from leaking between tests or
    // between runs side by side.
    Defaults defaults =
        Defaults::suite("test.devicestab." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    AlertSettings alerts{defaults};
    MobileDeviceBridge bridge{scheduler};
    DeviceScanner scanner{usb, scheduler};
    BluetoothScanner bluetooth{{report, hid, le}, scheduler, clock};
    // Last, so it is destroyed first, while the clock, radio, scheduler and settings it was given
    // still exist.
    std::unique_ptr<DeviceWatch> watch;
};

// The last argument is an age, not a time: 2000 sets readAt to 2000 seconds before kTabNow. No
// percent stands for a device without a battery level.
IOSDevice phone(const QString& id, const QString& name, std::optional<qint64> percent,
                double readSecondsAgo) {
    IOSDevice device;
    device.id = id;
    device.name = name;
    device.model = QStringLiteral("iPhone15,2");
    device.iosVersion = QStringLiteral("17.2");
    device.batteryPercent = percent;
    device.isCharging = false;
    device.readAt = kTabNow.addingSeconds(-readSecondsAgo);
    return device;
}

// The name doubles as the id, so two headphones in one test need different names. The levels
// differ on purpose: a ring showing 40 has picked the lower bud, not the other bud's 90 or the
// case's 15.
BTDevice headphones(const QString& name) {
    BTDevice device;
    device.id = name;
    device.name = name;
    device.kind = BTDevice::Kind::headphones;
    device.left = 40;
    device.right = 90;
    device.caseLevel = 15;
    return device;
}

TEST_F(DevicesTab, UsbRowsShowOnlyWhileTheBridgeListsNothing) {
    usb.byClass[DeviceScanner::kDeviceClasses.first()] = {
        {DeviceScanner::kAppleVendorID, QStringLiteral("iPad"), QStringLiteral("S1"), 1},
        {DeviceScanner::kAppleVendorID, QStringLiteral("iPhone"), QStringLiteral("S2"), 2}};
    // The fakes take effect at a scan. The next check makes sure both devices were found, so that
    // a missing row points to the view.
    scanner.scan();
    ASSERT_EQ(scanner.devices().size(), 2);

    auto idle = makeView(false);
    EXPECT_EQ(idle->findChildren<QWidget*>("usb-row").size(), 2);
    EXPECT_EQ(texts(*idle, "usb-note").size(), 1);
    EXPECT_TRUE(idle->findChildren<ActivitySpinner*>().isEmpty()) << "no spinner while inactive";
    EXPECT_EQ(idle->findChildren<QWidget*>("devices-placeholder").size(), 2)
        << "its 16 pt square keeps the size";
    // The view is switched on without settle(), so the spinners have to appear during this call.
    idle->setActive(true);
    EXPECT_EQ(idle->findChildren<ActivitySpinner*>().size(), 2);

    // A single device from the bridge is enough to hide both USB rows and their note.
    bridge.showDevices({phone("p", "Phone", 50, 0)});
    settle();
    EXPECT_TRUE(idle->findChildren<QWidget*>("usb-row").isEmpty())
        << "the bridge's devices hide the USB list";
    EXPECT_TRUE(texts(*idle, "usb-note").isEmpty());
    EXPECT_EQ(idle->findChildren<QWidget*>("ios-card").size(), 1);
}

// Rows still connecting turn their spinners on one shared timer, only while the tab shows.
TEST_F(DevicesTab, SpinnersTurnTogetherOnlyWhileTheTabShows) {
    usb.byClass[DeviceScanner::kDeviceClasses.first()] = {
        {DeviceScanner::kAppleVendorID, QStringLiteral("iPad"), QStringLiteral("S1"), 1},
        {DeviceScanner::kAppleVendorID, QStringLiteral("iPhone"), QStringLiteral("S2"), 2}};
    scanner.scan();
    auto view = makeView(true);
    const QList<ActivitySpinner*> spinners = view->findChildren<ActivitySpinner*>();
    ASSERT_EQ(spinners.size(), 2);
    // Being active is not enough: the timer waits until the widget is really shown.
    EXPECT_FALSE(ActivitySpinner::clockRuns()) << "built, not yet shown";

    view->show();
    EXPECT_TRUE(ActivitySpinner::clockRuns());
    for (const ActivitySpinner* spinner : spinners) EXPECT_TRUE(spinner->isTurning());
    view->hide();  // another tab, or the panel closed
    EXPECT_FALSE(ActivitySpinner::clockRuns());
    for (const ActivitySpinner* spinner : spinners) EXPECT_FALSE(spinner->isTurning());

    view->show();
    ASSERT_TRUE(ActivitySpinner::clockRuns());
    // The view is destroyed without a hide() from the test. The shared timer outlives a single
    // view, so the spinners have to release it as they go.
    view.reset();  // the rows go while shown
    EXPECT_FALSE(ActivitySpinner::clockRuns());
}

TEST_F(DevicesTab, EmptyStateAndTheListeningNotes) {
    auto view = makeView();
    EXPECT_EQ(view->findChildren<QWidget*>("devices-empty").size(), 1);
    // With no accessories there are two headers; the USB and other-accessory sections appear once
    // they have rows.
    EXPECT_EQ(texts(*view, "devices-header"), (QStringList{"iPhone & iPad", "Bluetooth"}));
    EXPECT_TRUE(view->findChildren<QWidget*>("airpods-listening-note").isEmpty()) << "listening is off";

    watch->setAirPodsNearby(true);
    settle();
    EXPECT_EQ(view->findChildren<QWidget*>("airpods-listening-note").size(), 1);
    // Losing the permission while listening is on replaces the listening note with the access
    // notice, so the two are not shown together.
    radio.setState(BluetoothRadioState::unauthorized);
    settle();
    ASSERT_FALSE(watch->listener().authorized());
    EXPECT_EQ(view->findChildren<QWidget*>("bluetooth-access-notice").size(), 1);
    EXPECT_TRUE(view->findChildren<QWidget*>("airpods-listening-note").isEmpty());
}

// The project's own trees, read as the scanner reads them.
QList<BTDevice> accessoriesOfTree(const char* tree) {
    // Goes through the real sysfs reader and device conversion instead of the fixture's
    // FakeHidBatteries, so the grouping is tested on what those two produce.
    SysfsHidBatteries batteries(sysfsTree(tree));
    return BluetoothHIDBattery::devices(BluetoothHIDBattery::scan(batteries));
}

TEST_F(DevicesTab, EachAccessoryIsListedUnderTheBusItsBatteryHangsOn) {
    // Injected before the view is built, so the first build already has the devices and no
    // settle() is needed.
    bluetooth.injectDevices(accessoriesOfTree("hid-batteries"));
    auto view = makeView();
    EXPECT_EQ(texts(*view, "devices-header"),
              (QStringList{"iPhone & iPad", "USB accessories", "Other accessories", "Bluetooth"}));
    // Each section's names, in the column's order: the headers split the rows.
    QStringList column;
    for (DeviceText* text : view->findChildren<DeviceText*>()) {
        if (text->objectName() == "devices-header" || text->objectName() == "device-name")
            column << text->text();
    }
    EXPECT_EQ(column,
              (QStringList{"iPhone & iPad", "USB accessories", "USB Keyboard", "Unifying Receiver",
                           "Other accessories", "Pen", "Bluetooth", "Desk Trackpad", "MX Master 3S"}));
}

TEST_F(DevicesTab, AMouseThatReportsOnlyALevelShowsAnApproximateFigure) {
    bluetooth.injectDevices(accessoriesOfTree("mouse-only"));
    auto view = makeView();
    EXPECT_EQ(texts(*view, "device-name"), QStringList{"Wireless Mouse M650"});
    const QList<LevelChipView*> chips = view->findChildren<LevelChipView*>();
    ASSERT_EQ(chips.size(), 1);
    // The sign before the number marks the figure as an estimate, and the tooltip below gives the
    // reason.
    EXPECT_EQ(chips[0]->accessibleName(), QString::fromUtf8("≈55%"));
    EXPECT_EQ(
        chips[0]->toolTip(),
        Qt::convertFromPlainText("Approximate: this device reports only a battery level, not a percentage.",
                                 Qt::WhiteSpaceNormal));
    const QImage picture = renderView(*view, 368, Appearance::Light);
    expectMatchesApproved(picture, "tabs/devices-level-only-mouse");
}

TEST_F(DevicesTab, TheSwitchTurnsListeningOnAndOff) {
    auto view = makeView();
    auto* toggle = view->findChild<QAbstractButton*>("airpods-switch");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    toggle->click();
    EXPECT_TRUE(watch->airPodsNearby());
    // The choice has to reach the settings as well as the running watch, or it would be lost at
    // the next start.
    EXPECT_EQ(defaults.boolean(DeviceWatch::kAirPodsNearbyKey), true);
    settle();
    // Looked up again because the rebuild may have deleted the switch that was clicked; the old
    // pointer must not be used after settle().
    toggle = view->findChild<QAbstractButton*>("airpods-switch");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(DevicesTab, AirPodsRowsAndTheWarnControlFollowTheSwitches) {
    // A name with markup in it, as any nearby radio could send. If a label or tooltip took it for
    // rich text, the tags would vanish from the text or be acted on.
    AirPodsReading forged;
    forged.name = QStringLiteral("<img src=x><b>Pods</b>");
    forged.left = 30;
    forged.caseLevel = 50;
    forged.seen = kTabNow;
    // 600 seconds before kTabNow, which gives the "10m" in the tooltip below. The bud was heard
    // just now, so its chip is not dimmed and the loop passes over it.
    forged.caseSeen = kTabNow.addingSeconds(-600);
    listen({forged});
    bluetooth.injectDevices({headphones("Buds")});
    auto view = makeView();
    ASSERT_EQ(view->findChildren<QWidget*>("airpods-row").size(), 1);
    EXPECT_EQ(view->findChildren<WarnLevelControl*>().size(), 2) << "the AirPods row and the headphones";
    // A name from the radio is drawn as it is; its case's help stays plain text.
    EXPECT_TRUE(texts(*view, "device-name").contains(forged.name));
    for (LevelChipView* chip : view->findChildren<LevelChipView*>()) {
        // Dimmed chips are the ones with an old reading, and theirs is the tooltip that tells the
        // age.
        if (!chip->chip().dimmed) continue;
        EXPECT_EQ(chip->toolTip(), Qt::convertFromPlainText("Updated 10m ago", Qt::WhiteSpaceNormal));
    }
    EXPECT_EQ(plainToolTip(forged.name).contains("<b>"), false);

    alerts.setDeviceLow(false);
    settle();
    EXPECT_TRUE(view->findChildren<WarnLevelControl*>().isEmpty()) << "device warnings off";
    // Device warnings come back on just as listening goes off, so the missing controls below are
    // due to listening alone.
    alerts.setDeviceLow(true);
    watch->setAirPodsNearby(false);
    settle();
    EXPECT_TRUE(view->findChildren<QWidget*>("airpods-row").isEmpty());
    EXPECT_TRUE(view->findChildren<WarnLevelControl*>().isEmpty())
        << "headphones carry it only while listening";
}

TEST_F(DevicesTab, WarnMenuChecksTheCurrentLevelAndStoresTheChoice) {
    bridge.showDevices({phone("p1", "Phone", 50, 0)});
    auto view = makeView();
    auto* control = view->findChild<WarnLevelControl*>();
    ASSERT_NE(control, nullptr);
    // Nothing has been stored for this phone, so 20 is the default level.
    EXPECT_EQ(control->current(), 20);
    EXPECT_EQ(control->toolTip(), Qt::convertFromPlainText("Warns at 20%", Qt::WhiteSpaceNormal));
    EXPECT_EQ(control->accessibleName(), "Warn at");
    EXPECT_EQ(control->accessibleValue(), "20%");
    QMenu* menu = control->buildMenu();
    QStringList titles, checked;
    for (QAction* action : menu->actions()) {
        // The menu's section title is a separator action as well, so it is left out of the titles
        // although it takes index 0.
        if (action->isSeparator()) continue;
        titles << action->text();
        // The current choice is marked by an icon, not by the action's checked state.
        if (!action->icon().isNull()) checked << action->text();
    }
    EXPECT_EQ(titles, (QStringList{"Never", "10%", "15%", "20%", "30%", "50%"}));
    EXPECT_EQ(checked, QStringList{"20%"});

    menu->actions().at(1)->trigger();  // "Never", after the section
    EXPECT_EQ(watch->threshold("p1"), 0);
    // "Never" is stored as 0, which is not the same as no entry: a missing one would give the
    // fallback -1 here and bring back the default of 20.
    EXPECT_EQ(DeviceWatch::readThresholds(defaults).value("p1", -1), 0);
    settle();
    // The choice leads to a rebuild, so the control and the menu it built are not used past
    // settle().
    control = view->findChild<WarnLevelControl*>();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->current(), 0);
    EXPECT_EQ(control->toolTip(), Qt::convertFromPlainText("No low-battery warning", Qt::WhiteSpaceNormal));
    EXPECT_EQ(control->accessibleValue(), "Never");

    // 25 lies between the choices 20 and 30. The menu has to leave all of them unmarked and not
    // round to the nearest.
    watch->setThreshold(25, "p1");
    view->rebuild();
    control = view->findChild<WarnLevelControl*>();
    ASSERT_NE(control, nullptr);
    QStringList marked;
    for (QAction* action : control->buildMenu()->actions()) {
        if (!action->icon().isNull()) marked << action->text();
    }
    EXPECT_TRUE(marked.isEmpty()) << "25% is no choice, so nothing is checked";
}

TEST_F(DevicesTab, TheAgeLineRedrawsOnlyWhileActive) {
    // Read 60 seconds ago. Advancing the clock by another 60 makes the age 120 seconds, which is
    // the first to show, as "2m".
    bridge.showDevices({phone("p", "Phone", 50, 60)});
    auto view = makeView(false);
    EXPECT_FALSE(view->isAgeTimerRunning());
    view->setActive(true);
    EXPECT_TRUE(view->isAgeTimerRunning());
    // A missing line and an empty one both come back as an empty string, so the check does not
    // depend on which of them the view uses.
    auto ageText = [&] {
        const QStringList lines = texts(*view, "age-line");
        return lines.isEmpty() ? QString() : lines.first();
    };
    EXPECT_EQ(ageText(), "") << "under two minutes";
    clock.advance(60);
    // Called directly in place of the timer, so the test does not have to wait in real time.
    view->refreshAges();
    EXPECT_EQ(ageText(), "Updated 2m ago");
    view->setActive(false);
    EXPECT_FALSE(view->isAgeTimerRunning());
}

// The Devices tab with a faded card, a watch, a device that does not trust this computer, two
// accessories and AirPods whose case was heard long ago.
TEST_F(DevicesTab, RendersTheTab) {
    // 2000 seconds is a little over 33 minutes, old enough for the card to fade. The watch below
    // was read 300 seconds ago and stays fresh, so the two lie on either side of the limit.
    IOSDevice stale = phone("a", "Halvard’s iPhone", 9, 2000);
    stale.healthPercent = 87;
    stale.cycleCount = 412;
    stale.fullChargemAh = 3012;
    stale.designCapacitymAh = 3279;
    stale.temperatureC = 31.5;
    stale.powerW = -2.4;
    IOSDevice watchDevice = phone("w", "Apple Watch", 15, 300);
    watchDevice.model = QStringLiteral("Watch6,1");
    watchDevice.iosVersion = QStringLiteral("10.1");
    watchDevice.pairedPhoneName = QStringLiteral("Halvard’s iPhone");
    watchDevice.isCharging = true;
    watchDevice.viaWiFi = true;
    // Has no battery level, which is why its ring below is expected without a number.
    IOSDevice untrusted = MobileDeviceBridge::untrustedPlaceholder(MobileDeviceKey{}, false);
    bridge.showDevices({stale, watchDevice, untrusted});

    BTDevice keyboard;
    keyboard.id = "k";
    keyboard.name = "Magic Keyboard";
    keyboard.kind = BTDevice::Kind::keyboard;
    keyboard.battery = 55;
    bluetooth.injectDevices({headphones("Studio Buds"), keyboard});
    // The ring takes the lower bud, 68 out of 72 and 68, and leaves out the case although its 41
    // is lower still. One charging bud is enough for the ring to count as charging.
    AirPodsReading pods;
    pods.name = "AirPods Pro";
    pods.model = AirPodsReading::kProModels[3];
    pods.left = 72;
    pods.right = 68;
    pods.leftCharging = true;
    pods.caseLevel = 41;
    pods.seen = kTabNow.addingSeconds(-30);
    pods.caseSeen = kTabNow.addingSeconds(-3600);
    listen({pods});

    // The flag is global, so its value is kept and put back at the end. It is set before the view
    // is built, and the checks in between do not return early, so a failed one still reaches the
    // line that restores it.
    const bool wasRendering = RenderFlags::assetRenderMode;
    RenderFlags::assetRenderMode = true;
    auto view = makeView();
    EXPECT_EQ(texts(*view, "devices-header").first(), "iPhone, iPad & Apple Watch");
    EXPECT_EQ(view->findChildren<QWidget*>("ios-card").size(), 3);
    for (WarnLevelControl* control : view->findChildren<WarnLevelControl*>()) {
        EXPECT_FALSE(control->isInteractive()) << "a picture shows the label alone";
        EXPECT_TRUE(control->toolTip().isEmpty());
    }
    // The rings: the faded card's is stale, the watch charges, the placeholder has no level, the
    // buds show the lower bud, and the AirPods charge by a bud (not the case).
    QList<BatteryRing> rings;
    for (DeviceRingView* ring : view->findChildren<DeviceRingView*>()) rings.append(ring->ring());
    const auto sizes = BatteryRing::kDeviceRingSizes;
    // The values are symbol, level, charging, stale and sizes, in the order of the tab: the three
    // cards, then the Bluetooth devices, then the AirPods.
    EXPECT_EQ(rings, (QList<BatteryRing>{{"iphone.gen3", 9, false, true, sizes},
                                         {"applewatch.watchface", 15, true, false, sizes},
                                         {"ipad", std::nullopt, false, false, sizes},
                                         {"headphones", 40, false, false, sizes},
                                         {"keyboard", 55, false, false, sizes},
                                         {"airpods.pro", 68, true, false, sizes}}));
    expectMatchesApproved(renderView(*view, 368, Appearance::Dark), "tabs/devices-tab");
    RenderFlags::assetRenderMode = wasRendering;
}

// Gives the first count rows of the table, so count may be 0 to 6; more would read past its end.
// The index becomes the id, which keeps the ids distinct.
QList<DevicesOverviewCard::Item> cardItems(int count) {
    const struct {
        const char* name;
        const char* symbol;
        qint64 percent;
        bool charging;
        double secondsAgo;
    } all[] = {
        {"iPhone", "iphone.gen3", 63, true, 0},         {"Apple Watch", "applewatch.watchface", 9, false, 0},
        {"AirPods Pro", "airpods.pro", 18, false, 600}, {"iPad", "ipad.gen2", 100, false, 0},
        {"Magic Mouse", "magicmouse", 35, false, 30},   {"Keyboard", "keyboard", 80, false, 30},
    };
    QList<DevicesOverviewCard::Item> items;
    for (int index = 0; index < count; ++index) {
        const auto& a = all[index];
        items.append({QString::number(index), a.name, a.symbol, a.percent, a.charging,
                      kTabNow.addingSeconds(-a.secondsAgo)});
    }
    return items;
}

TEST(DevicesOverviewCardView, SixItemsShowFourWithTheBadgeAndOneKeepsAThird) {
    Localization::setLanguage("en");
    ManualClock clock{kTabNow};
    DevicesOverviewCardView six(
        cardItems(6), [] {}, clock);
    EXPECT_EQ(six.findChildren<QWidget*>("devices-card-cell").size(), 4);
    EXPECT_TRUE(six.findChildren<QWidget*>("devices-card-filler").isEmpty());
    // Six items less the four cells drawn leaves the "+2".
    EXPECT_EQ(six.accessibleDescription(), "+2");
    const QImage sixPicture = renderView(six, 368, Appearance::Dark);

    DevicesOverviewCardView one(
        cardItems(1), [] {}, clock);
    // One cell and two fillers make up three columns, so a lone device keeps a third of the width
    // and does not stretch across the card.
    EXPECT_EQ(one.findChildren<QWidget*>("devices-card-filler").size(), 2);
    const QImage onePicture = renderView(one, 368, Appearance::Light);
    auto* cell = one.findChild<QWidget*>("devices-card-cell");
    ASSERT_NE(cell, nullptr);
    // The width is meaningful only after renderView has laid the card out at 368. The tolerance of
    // 1 allows for rounding when the row is divided by three.
    EXPECT_NEAR(cell->width(), (368 - 2 * DevicesOverviewCardView::kPadding) / 3, 1) << "a third of the row";

    // Both cards, one over the other, in one picture.
    QImage sheet(QSize(sixPicture.width(), sixPicture.height() + onePicture.height()),
                 QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in logical units, while width() and height() of an
    // image count pixels. That is why the second picture's offset is divided by the ratio: at a
    // ratio of 2, one 300 pixels high would put it at 150.
    sheet.setDevicePixelRatio(sixPicture.devicePixelRatio());
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    painter.drawImage(QPointF(0, 0), sixPicture);
    painter.drawImage(QPointF(0, sixPicture.height() / sixPicture.devicePixelRatio()), onePicture);
    // The painter has to let go of the sheet before the picture is compared.
    painter.end();
    expectMatchesApproved(sheet, "tabs/devices-card");
    Localization::setLanguage(QString());
}

TEST(DevicesOverviewCardView, CellsNameTheirDevicesAsPlainText) {
    Localization::setLanguage("en");
    ManualClock clock{kTabNow};
    QList<DevicesOverviewCard::Item> items = cardItems(1);
    items.first().name = "<b>Halvard</b>";
    DevicesOverviewCardView card(items, {}, clock);
    auto* cell = card.findChild<QWidget*>("devices-card-cell");
    ASSERT_NE(cell, nullptr);
    // A tooltip can be read as rich text, so the name is escaped there. The accessible name below
    // is plain text and keeps the characters as they are.
    EXPECT_EQ(cell->toolTip(), Qt::convertFromPlainText("<b>Halvard</b>", Qt::WhiteSpaceNormal));
    EXPECT_FALSE(cell->toolTip().contains("<b>"));
    EXPECT_EQ(cell->accessibleName(), "<b>Halvard</b>, 63%");
    Localization::setLanguage(QString());
}

TEST(DevicesOverviewCardView, AClickAnywherePostsTheDevicesTab) {
    ManualClock clock{kTabNow};
    DevicesOverviewCardView card(cardItems(2), {}, clock);
    // Rendered for the layout, not the picture: until then the filler has no real place to click
    // on.
    renderView(card, 368, Appearance::Dark);
    QStringList posted;
    // The card is the connection's context, so the lambda is disconnected with it and cannot touch
    // posted after the test.
    QObject::connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, &card,
                     [&](const QString& name, const QVariant&) { posted << name; });
    // Between the cells as well as on them: the filler column is no hole.
    auto* filler = card.findChild<QWidget*>("devices-card-filler");
    ASSERT_NE(filler, nullptr);
    // The click is sent to the card, so the filler's centre is converted to the card's
    // coordinates.
    const QPointF at = filler->mapTo(&card, QPointF(filler->rect().center()));
    ASSERT_TRUE(pressAndRelease(card, at, at));
    EXPECT_TRUE(posted.isEmpty()) << "posted once the click's event is over";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(posted, QStringList{"app.brightwell.openDevicesTab"});
}

}  // namespace
