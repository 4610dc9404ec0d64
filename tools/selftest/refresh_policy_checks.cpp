/*
 * Drives one RefreshCoordinator through closing, opening and switching tabs, and looks after the
 * steps at which timers the services hold. All steps share the same coordinator and services, so a
 * check often relies on the state the steps before it left behind, and moving one can change what
 * later ones prove. The timers are read right after a call, without running the event loop: the
 * checks show that a timer is there or running, not that it fires. Tab changes are collected by a
 * callback set halfway through.
 */
#include "battery/battery_monitor.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_scanner.h"
#include "devices/mobile_device_bridge.h"
#include "panel/popover_view.h"
#include "panel/refresh_coordinator.h"
#include "panel/refresh_tab.h"
#include "power/significant_energy.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

#include <QSet>

#include <memory>

namespace SelfTest {

namespace {

// Holds references, so allIdle() sees the services as they are at the moment of the call, and they
// must outlive this object.
struct Pollers {
    SignificantEnergy& energy;
    BluetoothScanner& bluetooth;
    DeviceScanner& usb;
    MobileDeviceBridge& bridge;

    // One remaining timer makes this false. The battery monitor's two ticks are not covered and
    // have checks of their own.
    bool allIdle() const {
        return !energy.timer() && !bluetooth.timer() && !usb.timer() && !bridge.refreshTimer();
    }
};

void markOpen(RefreshCoordinator& coordinator, RefreshTab tab) {
    coordinator.markOpened(tab);
}

// The last tab is overwritten after closing, so with `forgetLastTab` the final value set is Other,
// whatever closing did before.
void markClosed(RefreshCoordinator& coordinator, bool forgetLastTab) {
    coordinator.markClosed();
    if (forgetLastTab) coordinator.setLastTab(RefreshTab::Other);
}

// The live-power timers run only on a machine with a battery, unless "--nolivepower" is given.
bool livePowerExpected(const BatteryMonitor& monitor) {
    return monitor.hasBattery() && !BatteryMonitor::Switches::process().noLivePower;
}

QString qualifiedNames(const QList<RefreshTab>& tabs) {
    QStringList names;
    for (const RefreshTab tab : tabs) names << "Kestrin.RefreshTab." + RefreshTabs::rawValue(tab);
    return SelfTestText::list(names);
}

void tabMappings() {
    // A set drops duplicates: if two of six visual tabs shared a refresh tab, five entries would
    // remain and the check would fail.
    QSet<RefreshTab> mapped;
    for (const PopoverView::Tab tab : PopoverView::tabOrder()) mapped.insert(PopoverView::refreshTab(tab));
    check("all visual tabs have distinct repair identities", mapped.size() == 6);
    using Tab = PopoverView::Tab;
    const QList<std::pair<Tab, RefreshTab>> expected = {
        {Tab::ThisMac, RefreshTab::Mac},       {Tab::Apps, RefreshTab::Apps},
        {Tab::Devices, RefreshTab::Devices},   {Tab::History, RefreshTab::History},
        {Tab::Insights, RefreshTab::Insights}, {Tab::Charge, RefreshTab::Power}};
    // The loop below walks only the table, so the sizes are compared too; otherwise a visual tab
    // missing from the table would go unnoticed.
    bool exact = PopoverView::tabOrder().size() == expected.size();
    for (const auto& [tab, refresh] : expected) exact = exact && PopoverView::refreshTab(tab) == refresh;
    check("visual tab mappings are exact", exact);
}

}  // namespace

// The energy policy of the refresh coordinator on services of its own with real timers: nothing
// polls while the panel is closed, each tab starts what it needs and stops the rest, and tab changes
// are reported once per real change.
void testRefreshPolicy() {
    BatteryMonitor monitor;
    SignificantEnergy energy;
    BluetoothScanner bluetooth;
    DeviceScanner usb;
    // The bridge is the process's shared instance, while the other services are local and end with
    // this function.
    MobileDeviceBridge& bridge = MobileDeviceBridge::shared();
    const Pollers pollers{energy, bluetooth, usb, bridge};

    // Checked before configure(), so a timer found here could only come from constructing the
    // services.
    check("energy idle at launch", !energy.timer());
    check("bluetooth idle at launch", !bluetooth.timer());
    check("usb idle at launch", !usb.timer());

    RefreshCoordinator coordinator;
    coordinator.configure(&monitor, &energy, &bluetooth, &usb, &bridge);
    tabMappings();

    markClosed(coordinator, true);
    check("all idle while popover closed", pollers.allIdle());
    check("live power: no 1 s tick while closed", !monitor.isLivePanelTimerRunning());

    markOpen(coordinator, RefreshTab::Mac);
    check("Mac tab → energy polls", energy.timer() != nullptr);
    // Compared with the expectation instead of with true, so that a machine without a battery
    // passes when the tick is not running.
    check("live power: 1 s tick on the open Mac tab",
          monitor.isLivePanelTimerRunning() == livePowerExpected(monitor));

    coordinator.setTab(RefreshTab::Power);
    check("live power: no 1 s tick on another tab", !monitor.isLivePanelTimerRunning());
    // Ends on Mac, the tab where the tick is expected, so that the close below has a tick to stop.
    // From Power the check would pass without closing doing anything.
    for (const RefreshTab tab : {RefreshTab::Mac, RefreshTab::Apps, RefreshTab::Mac}) coordinator.setTab(tab);

    markClosed(coordinator, false);
    check("live power: tick stops when the panel closes", !monitor.isLivePanelTimerRunning());

    monitor.setMenuLive(true);
    check("menu watts: 2 s tick runs with the panel closed",
          monitor.isMenuLiveTimerRunning() == livePowerExpected(monitor));
    monitor.setMenuLive(false);
    check("menu watts: tick stops when turned off", !monitor.isMenuLiveTimerRunning());

    markOpen(coordinator, RefreshTab::Mac);
    coordinator.onTabChange = nullptr;
    check("Mac tab → bluetooth/usb idle", !bluetooth.timer() && !usb.timer());

    // Declared after the coordinator and so destroyed before it; the callback's own shared pointer
    // keeps the list alive for as long as the callback exists.
    auto reported = std::make_shared<QList<RefreshTab>>();
    coordinator.onTabChange = [reported](RefreshTab tab) { reported->append(tab); };
    // Starts with Apps because Mac is already open and would not count as a change, and ends on
    // Mac for the repetition check below.
    const QList<RefreshTab> visits = {RefreshTab::Apps,     RefreshTab::Devices, RefreshTab::History,
                                      RefreshTab::Insights, RefreshTab::Power,   RefreshTab::Mac};
    // With the coordinator's own energy rule (the Mac tab only), the Apps tab polls nothing either.
    const QList<RefreshTab> nonPolling = {RefreshTab::Apps, RefreshTab::History, RefreshTab::Insights,
                                          RefreshTab::Power};
    // Once false it stays false, as allIdle() is asked only while it is true, so one busy tab out
    // of the four fails the check after the loop.
    bool idle = true;
    for (const RefreshTab tab : visits) {
        coordinator.setTab(tab);
        if (nonPolling.contains(tab) && idle) idle = pollers.allIdle();
    }
    check("every visual tab transition is reported", *reported == visits, "got " + qualifiedNames(*reported));
    check("non-polling visual tabs remain idle", idle);

    coordinator.setTab(RefreshTab::Mac);
    check("current tab repetition is not reported", reported->size() == 6);

    coordinator.setTab(RefreshTab::Devices);
    check("Devices tab → bluetooth polls", bluetooth.timer() != nullptr);
    check("Devices tab → usb polls", usb.timer() != nullptr);
    check("Devices tab → energy stopped", !energy.timer());

    markClosed(coordinator, true);
    check("all stopped after popover closes", pollers.allIdle());

    // Counted after closing, so the comparison covers the tab selection alone.
    const qsizetype before = reported->size();
    coordinator.setTab(RefreshTab::History);
    check("closed popover tab selection is not reported", reported->size() == before);

    // Leave nothing running behind.
    energy.pause();
    bluetooth.stop();
    usb.stop();
    bridge.stopPeriodic();
}

}  // namespace SelfTest
