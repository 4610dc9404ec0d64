/*
 * Checks the Power tab on two levels. The first tests call the functions of ChargeViewRules with
 * tables of inputs and need no widget. The PowerTab fixture then builds a real ChargeView on a
 * settings suite of its own, works the switches and sliders, and reads the outcome back from
 * AlertSettings, from the raw keys and from the texts shown. Notification status is simulated: a
 * test writes a status file, the simulated service answers from it and the mirror carries the
 * answer to the tab. Tests that use rows() or view call make() first, because the tab does not
 * exist before it. The last test compares rendered pictures with approved ones.
 */
#include "tabs/charge_view.h"
#include "alerts/notification_mirror.h"
#include "approved_image.h"
#include "event_wait.h"
#include "platform/defaults.h"
#include "platform/linux/linux_settings_link.h"
#include "platform/sim/sim_desktop_notifications.h"
#include "settings/alert_settings.h"
#include "tabs/charge_view_rules.h"
#include "tabs/panel_prominent_button.h"
#include "tabs/power_tab_parts.h"
#include "tabs/smart_alert_rows.h"
#include "tabs/view_render_support.h"
#include "ui/palette.h"
#include "ui/panel_slider.h"
#include "ui/panel_switch.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "test_paths.h"

namespace {

using Row = ChargeViewRules::Row;

// The threshold is stored in whole degrees Celsius whatever unit the slider shows, so a Fahrenheit
// position is converted, rounded and held within 40 to 55.
TEST(ChargeViewRules, HeatSliderInBothUnits) {
    struct Case {
        const char* name;
        bool fahrenheit;
        double slider;
        qint64 stored;
    };
    // Worked through: 130°F is 54.4°C and stores 54, 131°F is exactly 55, and 106°F is 41.1 and
    // stores 41. 90°F is 32.2°C, below the range, so it stores 40. 47.5°C rounds up to 48, which
    // tells rounding from truncation.
    const Case writes[] = {
        {"F 130", true, 130, 54},    {"F 131", true, 131, 55},        {"F 106", true, 106, 41},
        {"F 104", true, 104, 40},    {"F below range", true, 90, 40}, {"C 40", false, 40, 40},
        {"C 47", false, 47, 47},     {"C 55", false, 55, 55},         {"C above", false, 58, 55},
        {"C half", false, 47.5, 48},
    };
    for (const Case& c : writes)
        EXPECT_EQ(ChargeViewRules::heatThresholdFromSlider(c.slider, c.fahrenheit), c.stored) << c.name;

    // The Fahrenheit range is the Celsius one converted: 40 becomes 104 and 55 becomes 131. That
    // span of 27 is not a multiple of the step of 2, so counting in steps from 104 reaches 130 and
    // not 131. The top end has to stay reachable all the same, since 130 stores only 54.
    EXPECT_EQ(ChargeViewRules::heatScale(false).range, (SliderRange{40, 55}));
    EXPECT_EQ(ChargeViewRules::heatScale(false).step, 1);
    EXPECT_EQ(ChargeViewRules::heatScale(true).range, (SliderRange{104, 131}));
    EXPECT_EQ(ChargeViewRules::heatScale(true).step, 2);
    // The way back from the stored value: 45 × 9 / 5 + 32 = 113. The texts below round the
    // converted figure to a whole degree, up for 105.8 and down for 109.4.
    EXPECT_DOUBLE_EQ(ChargeViewRules::heatSliderValue(45, true), 113);
    EXPECT_DOUBLE_EQ(ChargeViewRules::heatSliderValue(45, false), 45);
    EXPECT_EQ(ChargeViewRules::heatText(45, true), "113°F");
    EXPECT_EQ(ChargeViewRules::heatText(41, true), "106°F");  // 105.8
    EXPECT_EQ(ChargeViewRules::heatText(43, true), "109°F");  // 109.4
    EXPECT_EQ(ChargeViewRules::heatText(40, false), "40°C");
    EXPECT_EQ(ChargeViewRules::heatText(55, false), "55°C");
}

// Percent sliders drop the fraction where the heat slider rounds: 79.9 stores 79. The cut is
// towards zero, so -0.7 gives 0, where rounding down would give -1.
TEST(ChargeViewRules, PercentSlidersTruncateAndTextsShowTheStoredValue) {
    EXPECT_EQ(ChargeViewRules::percentFromSlider(79.9), 79);
    EXPECT_EQ(ChargeViewRules::percentFromSlider(95), 95);
    EXPECT_EQ(ChargeViewRules::percentFromSlider(-0.7), 0);
    EXPECT_EQ(ChargeViewRules::percentText(0), "0%");
    // The sign is U+2212, the true minus, and not a hyphen. The escape takes exactly four hex
    // digits, so the 15 after it is plain text.
    EXPECT_EQ(ChargeViewRules::drainText(15), QString::fromUtf8("\u221215%"));
}

// The notice on each desktop, with and without a notification service: the sentence says which,
// and the settings link shows only where a settings page exists and could help.
TEST(ChargeViewRules, TheNotificationNoticeByServiceAndDesktop) {
    const QString off = "Notifications are off for Brightwell.";
    const QString none = "No notification service is running on this desktop.";
    struct Case {
        const char* desktop;
        QStringList installed;
        NotificationStatus status;
        QString text;
        bool link;
    };
    // The settings programs taken as installed. One XFCE case below has only GNOME's program, and
    // no link shows there: a settings program of another desktop does not count.
    const QStringList all = {"gnome-control-center", "systemsettings", "xfce4-notifyd-config"};
    const Case cases[] = {
        {"ubuntu:GNOME", all, NotificationStatus::NoService, none, false},
        {"KDE", all, NotificationStatus::NoService, none, false},
        {"XFCE", all, NotificationStatus::NoService, none, false},
        {"LXQt", all, NotificationStatus::NoService, none, false},
        {"ubuntu:GNOME", all, NotificationStatus::Denied, off, true},
        {"KDE", all, NotificationStatus::Denied, off, true},
        {"XFCE", all, NotificationStatus::Denied, off, true},
        {"XFCE", {"gnome-control-center"}, NotificationStatus::Denied, off, false},
        {"LXQt", all, NotificationStatus::Denied, off, false},
    };
    for (const Case& c : cases) {
        // The lookup of installed programs is passed in as a function, so the outcome depends on
        // the case's list and not on the machine that runs the test.
        const bool hasPage = LinuxSettingsLink::notificationSettings(c.desktop, [&](const QString& program) {
                                 return c.installed.contains(program);
                             }).has_value();
        const auto notice = ChargeViewRules::notificationNotice(true, c.status, hasPage);
        // Has to be an ASSERT: the lines below dereference the optional, which would be undefined
        // if it were empty.
        ASSERT_TRUE(notice.has_value()) << c.desktop;
        EXPECT_EQ(notice->text, c.text) << c.desktop << static_cast<int>(c.status);
        EXPECT_EQ(notice->showsSettingsLink, c.link) << c.desktop << static_cast<int>(c.status);
    }
}

// The notice needs both the option switched on and a status that stands in the way. A status not
// yet determined gives no notice, and with the option off neither Denied nor NoService does.
TEST(ChargeViewRules, DimmingNoticeAndTestCard) {
    EXPECT_DOUBLE_EQ(ChargeViewRules::cardOpacity(true), 1.0);
    EXPECT_DOUBLE_EQ(ChargeViewRules::cardOpacity(false), 0.4);

    struct Case {
        bool optionOn;
        NotificationStatus status;
        bool notice;
    };
    const Case notices[] = {
        {true, NotificationStatus::Denied, true},      {false, NotificationStatus::Denied, false},
        {false, NotificationStatus::NoService, false}, {true, NotificationStatus::NotDetermined, false},
        {true, NotificationStatus::Authorized, false},
    };
    for (const Case& c : notices)
        EXPECT_EQ(ChargeViewRules::notificationNotice(c.optionOn, c.status, true).has_value(), c.notice)
            << c.optionOn << static_cast<int>(c.status);

    // The test card is built from the target percent alone. It carries the chargeProtect kind and
    // counts as charging, but it is not sticky.
    const SmartAlert card = ChargeViewRules::testAlert(85);
    EXPECT_EQ(card.title, "85% — you’re set");
    EXPECT_EQ(card.detail, "Unplug now to protect your battery’s long-term health.");
    EXPECT_EQ(card.kind, AlertKind::chargeProtect);
    EXPECT_EQ(card.percent, 85);
    EXPECT_TRUE(card.charging);
    EXPECT_FALSE(card.sticky);
    EXPECT_FALSE(card.symbolOverride.has_value());
    // Two calls with the same percent still give different ids, so cards from repeated presses can
    // be told apart.
    EXPECT_NE(ChargeViewRules::testAlert(85).id, card.id);
}

// A Power tab on a fresh settings suite, laid out at the panel's width.
class PowerTab : public ::testing::Test {
protected:
    // Each test gets a new suite name from the counter, and the suite is emptied before use, since
    // an earlier run may have left values under the same name. The order below matters:
    // AlertSettings is built on the emptied suite, and the mirror takes a plain pointer to the
    // notifications made just before it.
    void SetUp() override {
        defaults = Defaults::suite(QStringLiteral("power-tab-%1").arg(++counter));
        defaults.removePersistentDomain();
        alerts = std::make_unique<AlertSettings>(defaults);
        notifications = std::make_unique<SimDesktopNotifications>(fixture.path());
        mirror = std::make_unique<NotificationMirror>(notifications.get());
    }
    // The view goes first. It was given plain pointers to the settings and the mirror, and its
    // callback appends to presented, which is declared after view and so would be destroyed before
    // it. The suite is cleared last, so that nothing is left stored.
    void TearDown() override {
        view.reset();
        defaults.removePersistentDomain();
    }

    // Builds and shows the tab, replacing one made earlier, so pointers to controls of the
    // previous tab are dead after this call. Settings and status a test wants in place from the
    // start must be written before it. With active false, the master switch dims the card without
    // an animation.
    ChargeView& make(bool active = false) {
        view = std::make_unique<ChargeView>(alerts.get(), mirror.get(), nullptr, active, Palette::brandGreen);
        view->setPresent([this](const SmartAlert& card) { presented.append(card); });
        // The widget goes through show and hide as usual, and its children count as visible, but
        // no window appears on the desktop.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(kWidth, view->heightForWidth(kWidth));
        view->show();
        // show() may leave layout requests queued. Delivering them now gives the sliders their
        // real widths, which pressAtEnd() needs to find their ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return *view;
    }
    SmartAlertRows& rows() { return *view->rows(); }
    // Finds the label by its object name and dereferences it unchecked, so renaming that object in
    // the tab breaks the tests that read the notice.
    QString noticeText() { return rows().findChild<PowerTextLabel*>("notifications-notice-text")->text(); }
    // Replaces the status the simulated service reports, by writing into the folder it was given
    // in SetUp(). Opening for writing empties the old file, and the QFile destructor flushes and
    // closes it before the function returns. The tab learns of the change when it next asks, which
    // the tests bring about by hiding and showing it.
    void writeStatus(const char* status) {
        QFile file(fixture.filePath("notifications.json"));
        // ASSERT_TRUE leaves only this helper, not the test that called it, and works here because
        // the return type is void.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("{\"status\": \"") + status + "\"}");
    }
    // A press at the far left or right of a slider, as the pointer would make it.
    static void pressAtEnd(PanelSlider* slider, bool right) {
        // The last pixel inside the widget is width - 1: for a slider 200 wide, x is 199. Half the
        // height keeps the press on the middle line.
        const QPointF at(right ? slider->width() - 1 : 0, slider->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &press);
        // The last button argument lists the buttons still held. After the release of the left one
        // there are none, hence NoButton here against LeftButton in the press.
        QMouseEvent release(QEvent::MouseButtonRelease, at, slider->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &release);
    }

    static constexpr int kWidth = 400;
    // Shared by the tests of this fixture and counted up in SetUp(). It is static because
    // googletest builds a new fixture object for each test, which would set a plain member back to
    // 0.
    static inline int counter = 0;
    QTemporaryDir fixture;
    // A starting value only; SetUp() replaces it with the numbered suite before anything is
    // stored.
    Defaults defaults = Defaults::suite("power-tab");
    // Members are destroyed in reverse order, so each object below goes before those above that it
    // was handed a pointer to: the view before the mirror, the mirror before the notifications.
    std::unique_ptr<AlertSettings> alerts;
    std::unique_ptr<SimDesktopNotifications> notifications;
    std::unique_ptr<NotificationMirror> mirror;
    std::unique_ptr<ChargeView> view;
    // Cards the tab handed to its present callback, oldest first.
    QList<SmartAlert> presented;
};

// Fixes the defaults a new user sees. The suite is empty, so each value checked here comes from
// the fallbacks in the settings and not from a stored key.
TEST_F(PowerTab, AFreshStoreOpensTheBlocksOfTheRowsThatAreOn) {
    make();
    struct Case {
        Row row;
        bool on;
        const char* value;
    };
    // A null value means that the row's value text is not checked. The capacity row is off yet
    // still expects 80%: its block is hidden, but the label in it is filled all the same.
    const Case cases[] = {
        {Row::chargeProtect, true, "80%"},
        {Row::lowPredictive, true, "20%"},
        {Row::heat, true, "45°C"},
        {Row::sleepDrain, true, "\u221215%"},
        {Row::capacityWarning, false, "80%"},
        {Row::deviceLow, true, nullptr},
        {Row::fullyCharged, false, nullptr},
    };
    for (const Case& c : cases) {
        const int index = static_cast<int>(c.row);
        EXPECT_EQ(rows().rowSwitch(c.row)->isChecked(), c.on) << index;
        // Not every row has a block that opens beneath its switch; fullyCharged has none, as
        // checked after the loop. isVisibleTo() asks whether the block would show if the rows did,
        // so the answer does not hang on the window's own state.
        if (rows().block(c.row)) {
            EXPECT_EQ(rows().block(c.row)->isVisibleTo(&rows()), c.on) << index;
        }
        if (c.value) {
            EXPECT_EQ(rows().valueText(c.row)->text(), QString::fromUtf8(c.value)) << index;
        }
    }
    EXPECT_EQ(rows().block(Row::fullyCharged), nullptr);
    EXPECT_TRUE(rows().stickyLowSwitch()->isChecked());
    EXPECT_FALSE(rows().notificationCenterSwitch()->isChecked());
    EXPECT_TRUE(rows().deviceStickySwitch()->isChecked());
    EXPECT_FALSE(rows().notificationsOffNotice()->isVisibleTo(&rows()));
    EXPECT_TRUE(view->masterSwitch()->isChecked());
}

// Follows a change from the control to the setting, the stored key and the text. The far ends of
// the target slider store 95 and 50, the limits of its range.
TEST_F(PowerTab, SwitchesAndSlidersWriteTheirSettings) {
    make();
    rows().rowSwitch(Row::capacityWarning)->click();
    EXPECT_TRUE(alerts->capacityWarning());
    EXPECT_TRUE(rows().block(Row::capacityWarning)->isVisibleTo(&rows()));
    EXPECT_EQ(rows().valueText(Row::capacityWarning)->text(), "80%");
    rows().rowSwitch(Row::capacityWarning)->click();
    EXPECT_FALSE(rows().block(Row::capacityWarning)->isVisibleTo(&rows()));
    // Switching the warning off hides its block but leaves the limit alone, so it is still there
    // when the warning is switched on again.
    EXPECT_EQ(alerts->capacityWarningLimit(), 80);

    PanelSlider* target = rows().slider(Row::chargeProtect);
    // Without a layout the width could be 0 and the press on the right would land at x = -1,
    // outside the slider.
    ASSERT_GT(target->width(), 0);
    pressAtEnd(target, true);
    EXPECT_EQ(alerts->chargeTarget(), 95);
    EXPECT_EQ(defaults.integer("alertChargeTarget"), 95);
    EXPECT_EQ(rows().valueText(Row::chargeProtect)->text(), "95%");
    pressAtEnd(target, false);
    EXPECT_EQ(alerts->chargeTarget(), 50);

    // A value stored out of the slider's range is shown as it is.
    alerts->setLowThreshold(0);
    EXPECT_EQ(rows().valueText(Row::lowPredictive)->text(), "0%");

    rows().stickyLowSwitch()->click();
    EXPECT_FALSE(alerts->stickyLow());
    rows().rowSwitch(Row::fullyCharged)->click();
    EXPECT_TRUE(alerts->fullyCharged());
}

// Every setting the Power tab binds: what the user does to its control is stored under the
// setting's key, the control shows what was stored, and a change of the setting elsewhere shows.
TEST_F(PowerTab, EveryBindingStoresTheUsersChangeAndFollowsTheSetting) {
    using Control = std::function<QWidget*(SmartAlertRows&)>;
    // Controls are named by functions and not by pointers, because each case below builds a new
    // tab and its controls do not exist yet when the table is made.
    const auto row = [](Row r) -> Control { return [r](SmartAlertRows& rows) { return rows.rowSwitch(r); }; };
    const auto sliderOf = [](Row r) -> Control {
        return [r](SmartAlertRows& rows) { return rows.slider(r); };
    };
    // The casts are unchecked, so a case must pair flip and isOn with a switch, and toTheRight and
    // at with a slider.
    const auto flip = [](QWidget* control) { static_cast<PanelSwitch*>(control)->click(); };
    const auto toTheRight = [](QWidget* control) { pressAtEnd(static_cast<PanelSlider*>(control), true); };
    const auto isOn = [](bool on) {
        return [on](QWidget* control) { return static_cast<PanelSwitch*>(control)->isChecked() == on; };
    };
    const auto at = [](double value) {
        return [value](QWidget* control) { return static_cast<PanelSlider*>(control)->value() == value; };
    };
    // One binding, in the order the loop runs it: find the control, use it as the user would,
    // compare the stored key, check the control, change the setting in code, then check the
    // control again.
    struct Case {
        const char* name;
        Control control;
        std::function<void(QWidget*)> use;
        const char* key;
        QVariant stored;
        std::function<bool(QWidget*)> afterUse;
        std::function<void(AlertSettings&)> change;  // the setting changed elsewhere
        std::function<bool(QWidget*)> shows;
    };
    // Switch cases expect the opposite of the default, since one click flips it. Slider cases
    // expect the top of the range, as the press lands at the far right. The later change picks
    // another value each time, 60 after 95 for the target, so a control that failed to follow
    // would still show the old one.
    const Case cases[] = {
        {"unplug reminder", row(Row::chargeProtect), flip, "alertChargeProtect", false, isOn(false),
         [](AlertSettings& a) { a.setChargeProtect(true); }, isOn(true)},
        {"low warning", row(Row::lowPredictive), flip, "alertLowPredictive", false, isOn(false),
         [](AlertSettings& a) { a.setLowPredictive(true); }, isOn(true)},
        {"overheating", row(Row::heat), flip, "alertHeat", false, isOn(false),
         [](AlertSettings& a) { a.setHeat(true); }, isOn(true)},
        {"sleep drain", row(Row::sleepDrain), flip, "alertSleepDrain", false, isOn(false),
         [](AlertSettings& a) { a.setSleepDrain(true); }, isOn(true)},
        {"capacity warning", row(Row::capacityWarning), flip, "alertCapacityWarning", true, isOn(true),
         [](AlertSettings& a) { a.setCapacityWarning(false); }, isOn(false)},
        {"device low", row(Row::deviceLow), flip, "alertDeviceLow", false, isOn(false),
         [](AlertSettings& a) { a.setDeviceLow(true); }, isOn(true)},
        {"fully charged", row(Row::fullyCharged), flip, "alertFullyCharged", true, isOn(true),
         [](AlertSettings& a) { a.setFullyCharged(false); }, isOn(false)},
        {"sticky low", [](SmartAlertRows& r) { return r.stickyLowSwitch(); }, flip, "alertStickyLow", false,
         isOn(false), [](AlertSettings& a) { a.setStickyLow(true); }, isOn(true)},
        {"desktop copy", [](SmartAlertRows& r) { return r.notificationCenterSwitch(); }, flip,
         "alertLowNotificationCenter", true, isOn(true),
         [](AlertSettings& a) { a.setLowNotificationCenter(false); }, isOn(false)},
        {"device sticky", [](SmartAlertRows& r) { return r.deviceStickySwitch(); }, flip, "alertDeviceSticky",
         false, isOn(false), [](AlertSettings& a) { a.setDeviceSticky(true); }, isOn(true)},
        {"target", sliderOf(Row::chargeProtect), toTheRight, "alertChargeTarget", qint64(95), at(95),
         [](AlertSettings& a) { a.setChargeTarget(60); }, at(60)},
        {"warn at", sliderOf(Row::lowPredictive), toTheRight, "alertLowThreshold", qint64(40), at(40),
         [](AlertSettings& a) { a.setLowThreshold(15); }, at(15)},
        {"heat at", sliderOf(Row::heat), toTheRight, "alertHeatThresholdC", qint64(55), at(55),
         [](AlertSettings& a) { a.setHeatThresholdC(42); }, at(42)},
        {"drain at", sliderOf(Row::sleepDrain), toTheRight, "alertSleepDrainThreshold", qint64(40), at(40),
         [](AlertSettings& a) { a.setSleepDrainThreshold(10); }, at(10)},
        {"capacity at", sliderOf(Row::capacityWarning), toTheRight, "alertCapacityWarningLimit", qint64(90),
         at(90), [](AlertSettings& a) { a.setCapacityWarningLimit(70); }, at(70)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty suite, so a value stored by the case before cannot pass
        // for this one's. The capacity warning is then switched on, except in its own case, where
        // the click has to find it off to turn it on.
        defaults.removePersistentDomain();
        alerts = std::make_unique<AlertSettings>(defaults);
        // The capacity limit's slider shows only while its warning is on.
        if (c.key != QStringLiteral("alertCapacityWarning")) alerts->setCapacityWarning(true);
        make();
        QWidget* control = c.control(rows());
        ASSERT_NE(control, nullptr);
        c.use(control);
        // The fallback for a missing key is chosen to fail the comparison: the opposite of the
        // expected value for a switch, -1 for a slider. If false is expected and nothing was
        // stored, value_or() gives true. With the plain default of false, a switch that stored
        // nothing would pass.
        const QVariant stored =
            c.stored.typeId() == QMetaType::Bool
                ? QVariant::fromValue(defaults.boolean(c.key).value_or(!c.stored.toBool()))
                : QVariant::fromValue(defaults.integer(c.key).value_or(-1));
        EXPECT_EQ(stored, c.stored);
        EXPECT_TRUE(c.afterUse(control)) << "the control shows what was stored";
        c.change(*alerts);
        // No events are processed between the change and this check, so the control has to follow
        // within the setter's call.
        EXPECT_TRUE(c.shows(c.control(rows()))) << "the control follows the setting";
    }
}

// The unit changes how the threshold is shown and not what is stored. The default of 45 shows as
// 113°F, and the ends at 131 and 104 store 55 and 40 in Celsius.
TEST_F(PowerTab, HeatSliderFollowsTheUnitWhenShownAgain) {
    defaults.setText("tempUnit", "fahrenheit");
    make();
    EXPECT_TRUE(rows().heatInFahrenheit());
    EXPECT_EQ(rows().valueText(Row::heat)->text(), "113°F");
    EXPECT_EQ(rows().slider(Row::heat)->range(), (SliderRange{104, 131}));
    pressAtEnd(rows().slider(Row::heat), true);
    EXPECT_EQ(alerts->heatThresholdC(), 55);
    pressAtEnd(rows().slider(Row::heat), false);
    EXPECT_EQ(alerts->heatThresholdC(), 40);

    defaults.setText("tempUnit", "celsius");
    // The unit is written straight to the store, and the tab is hidden and shown before the
    // checks, because showing it is the moment at which it must take up the new unit. The stored
    // 40 then reads as 40°C.
    view->hide();
    view->show();
    EXPECT_FALSE(rows().heatInFahrenheit());
    EXPECT_EQ(rows().slider(Row::heat)->range(), (SliderRange{40, 55}));
    EXPECT_EQ(rows().valueText(Row::heat)->text(), "40°C");
}

// Goes through the master switch twice: off in an inactive tab, where the card has its final look
// at once, and on again in an active one, where the change is animated.
TEST_F(PowerTab, TheMasterSwitchDimsAndDisablesOnlyTheAlertCard) {
    make(false);
    view->masterSwitch()->click();
    EXPECT_FALSE(alerts->enabled());
    // Not shown in an open panel: no animation.
    EXPECT_FALSE(view->isDimming());
    EXPECT_DOUBLE_EQ(view->alertCardOpacity(), 0.4);
    EXPECT_FALSE(rows().rowSwitch(Row::heat)->isEnabledTo(view.get()) && view->alertCard()->isEnabled());
    // The slider was not disabled itself; in Qt a child of a disabled widget counts as disabled
    // too. The test button and the master switch must stay out of that, or the alerts could not be
    // switched on again from here.
    EXPECT_FALSE(rows().slider(Row::chargeProtect)->isEnabled());
    EXPECT_TRUE(view->testButton()->isEnabled());
    EXPECT_TRUE(view->masterSwitch()->isEnabled());

    view->setActive(true);
    view->masterSwitch()->click();
    EXPECT_TRUE(view->isDimming());
    // The animation needs the event loop, so the final opacity is read only after waiting for it
    // to end.
    ASSERT_TRUE(waitFor([&] { return !view->isDimming(); }));
    EXPECT_DOUBLE_EQ(view->alertCardOpacity(), 1.0);
    EXPECT_TRUE(rows().slider(Row::chargeProtect)->isEnabled());
    // Switching all alerts off and on leaves the single settings as they were, here the default
    // target of 80.
    EXPECT_EQ(alerts->chargeTarget(), 80);
}

// The test card must come even with the alerts and the reminder off, and it shows the stored
// target, 85. Three quick clicks give three cards; none is dropped or merged with another.
TEST_F(PowerTab, TestButtonQueuesTheTargetsCardWhateverTheSettings) {
    alerts->setChargeTarget(85);
    alerts->setEnabled(false);
    alerts->setChargeProtect(false);
    make();
    for (int i = 0; i < 3; ++i) view->testButton()->click();
    ASSERT_EQ(presented.size(), 3);
    EXPECT_EQ(presented.at(0).title, "85% — you’re set");
    EXPECT_NE(presented.at(0).id, presented.at(1).id);
}

// make() passes null where the tab would get its source of readings, so the charger card falls
// back to its texts and plug symbol for no charger.
TEST_F(PowerTab, ChargerCardWithoutAReading) {
    make();
    EXPECT_FALSE(view->chargerLine().connected);
    EXPECT_EQ(view->chargerLineView()->line().title, "No charger connected");
    EXPECT_EQ(view->chargerLineView()->line().detail,
              "Plug in to see charging speed and estimated time to full.");
    EXPECT_EQ(view->plug()->name(), "powerplug");
}

// Takes one tab through the statuses in turn. The notice depends on the option and on the last
// status the mirror received, so a change of either has to update it.
TEST_F(PowerTab, NotificationsOffNoticeFollowsTheOptionAndTheStatus) {
    writeStatus("notDetermined");
    make();
    rows().notificationCenterSwitch()->click();
    EXPECT_TRUE(alerts->lowNotificationCenter());
    EXPECT_TRUE(mirror->isActive());
    // Delivers what is already queued before the check that the notice stays hidden, so that an
    // answer waiting in the queue is taken into account.
    QCoreApplication::processEvents();
    EXPECT_FALSE(rows().notificationsOffNotice()->isVisibleTo(&rows()));

    writeStatus("denied");
    view->hide();
    view->show();  // the low-battery group comes on screen again and asks
    // The answer arrives some time after the tab has asked, hence the wait. It is an ASSERT
    // because the notice checked next would otherwise still reflect the old status.
    ASSERT_TRUE(waitFor([&] { return mirror->status() == NotificationStatus::Denied; }));
    EXPECT_TRUE(rows().notificationsOffNotice()->isVisibleTo(&rows()));

    EXPECT_EQ(noticeText(), "Notifications are off for Brightwell.");

    writeStatus("noService");
    view->hide();
    view->show();
    ASSERT_TRUE(waitFor([&] { return mirror->status() == NotificationStatus::NoService; }));
    EXPECT_TRUE(rows().notificationsOffNotice()->isVisibleTo(&rows()));
    EXPECT_EQ(noticeText(), "No notification service is running on this desktop.");
    EXPECT_FALSE(rows().findChild<QWidget*>("open-notification-settings")->isVisibleTo(&rows()))
        << "no settings page starts a service";

    // The status is still noService here, so it is the option alone that takes the notice away.
    rows().notificationCenterSwitch()->click();
    EXPECT_FALSE(rows().notificationsOffNotice()->isVisibleTo(&rows()));
}

// Renders the tab light, dark and dimmed. The comparison with the approved picture decides the
// test; the PNG files in the build folder are extra output for looking at.
TEST_F(PowerTab, Pictures) {
    const QString folder = testpaths::buildDir() + "/renders";
    QDir().mkpath(folder);
    struct Case {
        const char* name;
        Appearance appearance;
        bool alertsOn;
    };
    const Case cases[] = {
        {"power-light", Appearance::Light, true},
        {"power-dark", Appearance::Dark, true},
        {"power-dimmed", Appearance::Light, false},
    };
    for (const Case& c : cases) {
        // Set before the tab is built, so the dimmed case starts out dimmed and no animation can
        // be caught halfway in the picture.
        alerts->setEnabled(c.alertsOn);
        ChargeView tab(alerts.get(), mirror.get(), nullptr, false, Palette::brandGreen);
        const QImage framed = renderView(tab, kWidth, c.appearance);
        expectMatchesApproved(framed, QStringLiteral("tabs/%1").arg(QLatin1String(c.name)));
        // The tab alone, 400 points wide at twice the scale, over the panel's backdrop.
        const QImage shot = renderToImage(&tab, 2);
        QImage picture(shot.size(), QImage::Format_ARGB32_Premultiplied);
        // With a ratio of 2 the painter works in points, so the 400 points of the tab cover 800
        // pixels, the width checked below.
        picture.setDevicePixelRatio(2);
        // Fills the whole image first, so that transparent parts of the tab show the panel's
        // colour in the saved file.
        picture.fill(c.appearance == Appearance::Dark ? QColor(40, 42, 48) : QColor(236, 236, 240));
        QPainter painter(&picture);
        painter.drawImage(QPoint(0, 0), shot);
        // The painter has to let go of the image before it is saved.
        painter.end();
        EXPECT_EQ(picture.width(), kWidth * 2) << c.name;
        EXPECT_TRUE(picture.save(folder + "/" + c.name + ".png")) << c.name;
    }
}

}  // namespace
