#pragma once

#include "battery/battery_snapshot.h"

#include <QString>

#include <functional>
#include <optional>

// The scenarios of the self-test, one function each, grouped by area in their own files.
namespace SelfTest {

void testBatteryReader();
void testPowerFlow();
void testSystemInfo();
void testLifetimeStats();
void testAppleHealthParse();
void testHistoryStore();
void testTimelineStore();

// The health history checks on one battery reading from `readBattery` (none: the checks that need
// a reading fail with "no snapshot").
void historyStoreChecks(const std::function<std::optional<BatterySnapshot>()>& readBattery);

void testCoachAndHeatLog();

void testReportCardExport();
// What writes the report card for a reading and a product name, giving the file.
using ReportCardExporter = std::function<std::optional<QString>(const BatterySnapshot&, const QString&)>;
// The export check on one reading (none: "report card export" fails) through `exporter`.
void reportCardExportChecks(const std::optional<BatterySnapshot>& reading, const ReportCardExporter& exporter);
void testHealthForecast();
void testCapacityWarning();
void testChargeHoldHint();

void testMenuBarMetrics();
void testInsideGauge();
void testMenuBarWatts();
void testHelperBundle();
// The helper bundle checks on the bundle folder `bundle`.
void helperBundleChecks(const QString& bundle);
void testStatusItem();
void testRefreshPolicy();
void testStatusItemStress();
void testStablePanelLaunch();
void testStablePanelTallestTab();

void testSMCConnection();
void testLivePower();
void testBreathingGlow();

void testLocalizations();

// The what's-new rule, the running version's notes and their window, the showcase's height rule.
void testWhatsNewRules();
void testWhatsNew();
// The star prompt's rule, the release notes' star banner and its marking of the round, and the star
// request's window.
void testStarPrompt();

void testDevicesOverview();
void testBluetoothLevels();
void testBluetoothParsers();
void testUSBScan();
void testDeviceLinger();
void testDeviceStaleness();
void testDevices0329();
// The device warnings of the alert engine and the controls they are set with: the second half of
// testDevices0329.
void devicePillChecks();
void testChargeAnimation();
void testLiveIOSDeviceRead();

void testPopoverFittingSize();
void testStablePanelPolicy();
void testTabPickerGeometry();
void testPanelSwitchRender();

void testKeepAwake();
void testWideAwake();
void testProcessEnergy();
void testOpenApps();
void testDurationFormat();
void testSnapshotHealth();
void testBackupWideAwake();
void testChargeLimitWithoutHelper();
void testKeepAwakePillRender();

void testSleepDrain();
void testSmartAlerts();
void testStickyLowBattery();
void testNotchIsland();
void testCometPalettes();

}  // namespace SelfTest
