/*
 * Supplies the runner with its scenarios, each a name paired with the function to call.
 * runScenarios() walks the list from top to bottom, so the order of the rows is the order of the
 * run and of the results in the report. A name is a plain string beside its function and nothing
 * ties the two together, so a rename has to change both. A new scenario needs a declaration in
 * scenarios.h and a row here; without the row it compiles but this list does not run it.
 */
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

namespace SelfTest {

// The fixed order of the run. A slot stays empty until every check its scenario records can pass
// on a correct program.
const QList<Scenario>& scenarios() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid. Building it only stores the functions and calls none of them. A row with an empty
    // function is allowed: the runner passes over it and no check is recorded. The slot count
    // given in self_test.h has to follow when a row is added or removed.
    static const QList<Scenario> list = {
        {"testBatteryReader", testBatteryReader},
        {"testPowerFlow", testPowerFlow},
        {"testSystemInfo", testSystemInfo},
        {"testCoachAndHeatLog", testCoachAndHeatLog},
        {"testDevicesOverview", testDevicesOverview},
        {"testHealthForecast", testHealthForecast},
        {"testCapacityWarning", testCapacityWarning},
        {"testMenuBarMetrics", testMenuBarMetrics},
        {"testInsideGauge", testInsideGauge},
        {"testBluetoothLevels", testBluetoothLevels},
        {"testChargeHoldHint", testChargeHoldHint},
        {"testBackupWideAwake", testBackupWideAwake},
        {"testBluetoothParsers", testBluetoothParsers},
        {"testProcessEnergy", testProcessEnergy},
        {"testReportCardExport", testReportCardExport},
        {"testLifetimeStats", testLifetimeStats},
        {"testHistoryStore", testHistoryStore},
        {"testUSBScan", testUSBScan},
        {"testDeviceLinger", testDeviceLinger},
        {"testDeviceStaleness", testDeviceStaleness},
        {"testTimelineStore", testTimelineStore},
        {"testSMCConnection", testSMCConnection},
        {"testLivePower", testLivePower},
        {"testBreathingGlow", testBreathingGlow},
        {"testChargeAnimation", testChargeAnimation},
        {"testMenuBarWatts", testMenuBarWatts},
        {"testChargeLimitWithoutHelper", testChargeLimitWithoutHelper},
        {"testHelperBundle", testHelperBundle},
        {"testPopoverFittingSize", testPopoverFittingSize},
        {"testStatusItem", testStatusItem},
        {"testStablePanelPolicy", testStablePanelPolicy},
        {"testTabPickerGeometry", testTabPickerGeometry},
        {"testStatusItemStress", testStatusItemStress},
        {"testStablePanelLaunch", testStablePanelLaunch},
        {"testStablePanelTallestTab", testStablePanelTallestTab},
        {"testWhatsNew", testWhatsNew},
        {"testLocalizations", testLocalizations},
        {"testRefreshPolicy", testRefreshPolicy},
        {"testSmartAlerts", testSmartAlerts},
        {"testStickyLowBattery", testStickyLowBattery},
        {"testDevices0329", testDevices0329},
        {"testNotchIsland", testNotchIsland},
        {"testPanelSwitchRender", testPanelSwitchRender},
        {"testKeepAwakePillRender", testKeepAwakePillRender},
        {"testStarPrompt", testStarPrompt},
        {"testAppleHealthParse", testAppleHealthParse},
        {"testKeepAwake", testKeepAwake},
        {"testWideAwake", testWideAwake},
        {"testCometPalettes", testCometPalettes},
        {"testSleepDrain", testSleepDrain},
        {"testOpenApps", testOpenApps},
        {"testDurationFormat", testDurationFormat},
        {"testSnapshotHealth", testSnapshotHealth},
        {"testLiveIOSDeviceRead", testLiveIOSDeviceRead},
    };
    return list;
}

}  // namespace SelfTest
