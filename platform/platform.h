#pragma once

#include <QString>

#include <memory>

class ApplicationQuitter;
class BackupStatus;
class BatteryRegistry;
class BluetoothAdvertisements;
class BluetoothBatteryPeripherals;
class BluetoothReport;
class DisplayAwake;
class DisplaySleep;
class HelperRegistry;
class HidBatteries;
class Lid;
class LowPowerMode;
class MobileDevices;
class PowerEvents;
class PowerLog;
class PortRegistry;
class PowerSources;
class ProcessOwners;
class ProcessPower;
class MotionPreference;
class RunningApps;
class ScreenProvider;
class SleepLock;
class SmcClient;
class SystemCommands;
class SystemFacts;
class TopProcess;
class UsbDevices;
class WidgetCenter;

// Picks the backends once per process: KESTRIN_PLATFORM=sim:<folder> selects the simulated
// backends on that fixture folder; anything else selects the linux ones, whose roots can be moved
// with KESTRIN_SYSFS_ROOT (default /sys) and KESTRIN_PROC_ROOT (default /proc).
namespace Platform {

enum class Backend { Linux, Sim };

Backend backend();
QString simFolder();  // empty on linux
QString sysfsRoot();
QString procRoot();
QString etcRoot();  // KESTRIN_ETC_ROOT (default /etc), for os-release

// Facilities only some machines have at all. The simulated Mac has every one; on Linux the
// controller is there with the applesmc driver, and there is never battery lifetime data nor a
// system capacity figure. A missing facility is no failure (one that is there and fails is).
struct Facilities {
    bool smcController = true;
    bool lifetimeData = true;
    bool systemCapacityFigure = true;
};
Facilities facilities();

SystemFacts& systemFacts();
SystemCommands& systemCommands();
BatteryRegistry& batteryRegistry();
PowerSources& powerSources();
LowPowerMode& lowPowerMode();
SmcClient& smcClient();
PortRegistry& portRegistry();
RunningApps& runningApps();
TopProcess& topProcess();
// Whether the helper service is registered (linux: its socket unit enabled for the user).
HelperRegistry& helperRegistry();
// The busiest processes and whose they are (for the energy card); the polite quit.
ProcessPower& processPower();
ProcessOwners& processOwners();
ApplicationQuitter& applicationQuitter();
// The backup service's status document (linux: never one).
BackupStatus& backupStatus();
// The user's other devices: the Bluetooth report and input-device batteries (any thread), USB
// devices (main thread).
BluetoothReport& bluetoothReport();
HidBatteries& hidBatteries();
UsbDevices& usbDevices();
// iOS devices: libimobiledevice on linux, "ios.json" of the fixture on sim.
MobileDevices& mobileDevices();
// The Bluetooth radio, one per process, on the main thread.
BluetoothAdvertisements& bluetoothAdvertisements();
BluetoothBatteryPeripherals& bluetoothBatteryPeripherals();
// Event sources are made per owner (each subscribes on its own), on the main thread.
std::unique_ptr<PowerEvents> makePowerEvents();
std::unique_ptr<Lid> makeLid();
// Staying awake: the process-wide lid-closed sleep lock (any thread) and display hold (main thread).
SleepLock& sleepLock();
DisplayAwake& displayAwake();
// The record of what went on around the system's sleeps (any thread).
PowerLog& powerLog();
// The screens and Reduce Motion (main thread, once the application exists; sim: "screens.json").
ScreenProvider& screenProvider();
MotionPreference& motionPreference();
// Whether the main display sleeps (linux: the session's screen saver is active); main thread.
DisplaySleep& displaySleep();
// The desktop widgets' host (linux: the widget program on the session bus); main thread.
WidgetCenter& widgetCenter();

}  // namespace Platform
