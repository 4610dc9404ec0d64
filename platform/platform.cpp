#include "platform/platform.h"

#include "platform/backup_status.h"
#include "platform/device_sources.h"
#include "platform/display_awake.h"
#include "platform/helper_registry.h"
#include "platform/linux/linux_application_quitter.h"
#include "platform/linux/linux_backends.h"
#include "platform/linux/linux_backup_status.h"
#include "platform/linux/linux_bluetooth_radio.h"
#include "platform/linux/linux_display_awake.h"
#include "platform/linux/linux_display_sleep.h"
#include "platform/linux/linux_helper_registry.h"
#include "platform/linux/linux_lid.h"
#include "platform/linux/linux_mobile_devices.h"
#include "platform/linux/linux_power_events.h"
#include "platform/linux/linux_power_log.h"
#include "platform/linux/linux_process_power.h"
#include "platform/linux/linux_running_apps.h"
#include "platform/linux/linux_screen_provider.h"
#include "platform/linux/portal_motion_preference.h"
#include "platform/linux/linux_smc_client.h"
#include "platform/linux/linux_sleep_lock.h"
#include "platform/linux/linux_system_facts.h"
#include "platform/linux/linux_top_process.h"
#include "platform/linux/sysfs_hid_batteries.h"
#include "platform/linux/linux_widget_center.h"
#include "platform/linux/x11_window_list.h"
#include "platform/linux/sysfs_usb_devices.h"
#include "platform/sim/sim_backends.h"
#include "platform/sim/sim_backup_status.h"
#include "platform/sim/sim_helper_registry.h"
#include "platform/sim/sim_device_sources.h"
#include "platform/sim/sim_display_sleep.h"
#include "platform/sim/sim_lid.h"
#include "platform/sim/sim_mobile_devices.h"
#include "platform/sim/sim_power_events.h"
#include "platform/sim/sim_power_log.h"
#include "platform/sim/sim_running_apps.h"
#include "platform/sim/sim_screen_provider.h"
#include "platform/sim/sim_stay_awake.h"
#include "platform/sim/sim_system_commands.h"
#include "platform/sim/sim_system_facts.h"
#include "platform/sim/sim_widget_center.h"
#include "platform/sim/sim_window_list.h"
#include "platform/system_commands.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <memory>

namespace {

struct Selection {
    Platform::Backend backend = Platform::Backend::Linux;
    QString simFolder;
};

const Selection& selection() {
    // Kept for the process, as the backends are (see below): worker threads may ask for it
    // while the process ends.
    static const Selection* const chosen = [] {
        auto* result = new Selection;
        const QString value = qEnvironmentVariable("KESTRIN_PLATFORM");
        if (value.startsWith("sim:") && value.size() > 4) {
            result->backend = Platform::Backend::Sim;
            result->simFolder = value.mid(4);
        }
        return result;
    }();
    return *chosen;
}

QString environmentOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

}  // namespace

namespace Platform {

Backend backend() {
    return selection().backend;
}
QString simFolder() {
    return selection().simFolder;
}
QString sysfsRoot() {
    return environmentOr("KESTRIN_SYSFS_ROOT", "/sys");
}
QString procRoot() {
    return environmentOr("KESTRIN_PROC_ROOT", "/proc");
}
QString etcRoot() {
    return environmentOr("KESTRIN_ETC_ROOT", "/etc");
}

Facilities facilities() {
    if (backend() == Backend::Sim) return {};
    return {LinuxSmcClient::hasDriver(sysfsRoot()), false, false};
}

SystemFacts& systemFacts() {
    static SystemFacts* const facts =
        backend() == Backend::Sim
            ? static_cast<SystemFacts*>(new SimSystemFacts(simFolder()))
            : static_cast<SystemFacts*>(new LinuxSystemFacts(sysfsRoot(), procRoot(), etcRoot()));
    return *facts;
}

SystemCommands& systemCommands() {
    static SystemCommands* const commands =
        backend() == Backend::Sim ? static_cast<SystemCommands*>(new SimSystemCommands(simFolder()))
                                  : static_cast<SystemCommands*>(new ChildProcessCommands);
    return *commands;
}

// Each backend object is made once, on first use, and lives for the process: it is never
// destroyed, not even by the exit's static destructors, because worker threads that outlive them
// (the serial queues of the shared services) may still be calling it while the process ends. The
// backends are safe to call from any thread: they keep no state between calls (except the
// running-applications sampler, which keeps its previous sample, and the quit, which may end
// simulated applications: both are called from the main thread only).
#define KESTRIN_BACKEND(Type, accessor, linuxMake, simMake)                                         \
    Type& accessor() {                                                                              \
        static Type* const instance = (backend() == Backend::Sim ? simMake : linuxMake).release(); \
        return *instance;                                                                           \
    }

KESTRIN_BACKEND(BatteryRegistry, batteryRegistry, LinuxBackends::batteryRegistry(sysfsRoot()),
                SimBackends::batteryRegistry(simFolder()))
KESTRIN_BACKEND(PowerSources, powerSources, LinuxBackends::powerSources(sysfsRoot()),
                SimBackends::powerSources(simFolder()))
KESTRIN_BACKEND(LowPowerMode, lowPowerMode, LinuxBackends::lowPowerMode(),
                SimBackends::lowPowerMode(simFolder()))
KESTRIN_BACKEND(SmcClient, smcClient, LinuxBackends::smcClient(sysfsRoot()),
                SimBackends::smcClient(simFolder()))
KESTRIN_BACKEND(PortRegistry, portRegistry, LinuxBackends::portRegistry(sysfsRoot()),
                SimBackends::portRegistry(simFolder()))
namespace {
// The top-level windows of this display (linux: the X server's window manager; sim:
// "windows.json"), for the backends that tell applications by their windows.
KESTRIN_BACKEND(WindowList, windowList, std::unique_ptr<WindowList>(new X11WindowList),
                std::unique_ptr<WindowList>(new SimWindowList(simFolder())))
}  // namespace
KESTRIN_BACKEND(RunningApps, runningApps,
                std::unique_ptr<RunningApps>(new LinuxRunningApps(procRoot(), sysfsRoot(), windowList())),
                std::unique_ptr<RunningApps>(new SimRunningApps(simFolder())))
KESTRIN_BACKEND(TopProcess, topProcess, std::unique_ptr<TopProcess>(new LinuxTopProcess(procRoot())),
                std::unique_ptr<TopProcess>(new SimTopProcess(simFolder())))
KESTRIN_BACKEND(HelperRegistry, helperRegistry,
                std::unique_ptr<HelperRegistry>(new LinuxHelperRegistry(
                    QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), etcRoot())),
                std::unique_ptr<HelperRegistry>(new SimHelperRegistry(simFolder())))
KESTRIN_BACKEND(ProcessPower, processPower, std::unique_ptr<ProcessPower>(new LinuxProcessPower(procRoot())),
                std::unique_ptr<ProcessPower>(new SimProcessPower(simFolder())))
KESTRIN_BACKEND(ProcessOwners, processOwners, std::unique_ptr<ProcessOwners>(new LinuxProcessOwners(procRoot(), windowList())),
                std::unique_ptr<ProcessOwners>(new SimProcessOwners(simFolder())))
// The simulated quit ends applications in the simulated list.
KESTRIN_BACKEND(ApplicationQuitter, applicationQuitter,
                std::unique_ptr<ApplicationQuitter>(new LinuxApplicationQuitter(procRoot())),
                std::unique_ptr<ApplicationQuitter>(
                    new SimApplicationQuitter(simFolder(), static_cast<SimRunningApps&>(runningApps()))))
KESTRIN_BACKEND(BluetoothReport, bluetoothReport, std::unique_ptr<BluetoothReport>(new LinuxBluetoothReport),
                SimDeviceSources::bluetoothReport(simFolder()))
KESTRIN_BACKEND(HidBatteries, hidBatteries, std::unique_ptr<HidBatteries>(new SysfsHidBatteries(sysfsRoot())),
                SimDeviceSources::hidBatteries(simFolder()))
KESTRIN_BACKEND(UsbDevices, usbDevices, std::unique_ptr<UsbDevices>(new SysfsUsbDevices(sysfsRoot())),
                SimDeviceSources::usbDevices(simFolder()))
KESTRIN_BACKEND(BackupStatus, backupStatus, std::unique_ptr<BackupStatus>(new LinuxBackupStatus),
                std::unique_ptr<BackupStatus>(new SimBackupStatus(systemCommands())))

#undef KESTRIN_BACKEND

// The link to iOS devices is never freed: the library's event thread calls into it until the
// process ends.
MobileDevices& mobileDevices() {
    static MobileDevices* const devices =
        backend() == Backend::Sim
            ? static_cast<MobileDevices*>(new SimMobileDevices(simFolder()))
            : new LinuxMobileDevices(ImobiledeviceLibrary::load(ImobiledeviceLibrary::deviceLibraryName(),
                                                                ImobiledeviceLibrary::plistLibraryName()),
                                     LinuxMobileDevices::standardDaemonSocket());
    return *devices;
}

namespace {
// Never freed, like the locks below: a sleep's analysis may still be reading it as the process ends.
LinuxPowerLog& linuxPowerLog() {
    static LinuxPowerLog* const log =
        new LinuxPowerLog(systemCommands(), procRoot(), static_cast<quint32>(QCoreApplication::applicationPid()));
    return *log;
}
}  // namespace

// The radio's objects live on the main thread and are never freed: their D-Bus matches and
// pending calls end with the process, not in the middle of its static destruction.
namespace {
SimBluetoothRadio& simBluetoothRadio() {
    static SimBluetoothRadio* const radio = new SimBluetoothRadio(simFolder());
    return *radio;
}
}  // namespace

BluetoothAdvertisements& bluetoothAdvertisements() {
    static BluetoothAdvertisements* const radio =
        backend() == Backend::Sim ? static_cast<BluetoothAdvertisements*>(&simBluetoothRadio())
                                  : new LinuxBluetoothAdvertisements(QDBusConnection::systemBus());
    return *radio;
}

BluetoothBatteryPeripherals& bluetoothBatteryPeripherals() {
    static BluetoothBatteryPeripherals* const peripherals =
        backend() == Backend::Sim ? &simBluetoothRadio().peripherals()
                                  : new LinuxBluetoothBatteryPeripherals(QDBusConnection::systemBus());
    return *peripherals;
}

std::unique_ptr<PowerEvents> makePowerEvents() {
    if (backend() == Backend::Sim) return std::make_unique<SimPowerEvents>(simFolder());
    // What held sleep back at each announcement goes into the power log, with our own display hold.
    return std::make_unique<LinuxPowerEvents>([](Date at, const QList<LogindInhibitor::Lock>& held) {
        const DisplayAwake& display = displayAwake();
        linuxPowerLog().noteSleep(at, held, display.isHeld() ? std::optional(display.reason()) : std::nullopt);
    });
}

PowerLog& powerLog() {
    if (backend() == Backend::Sim) {
        static SimPowerLog* const simLog = new SimPowerLog(systemCommands(), simFolder());
        return *simLog;
    }
    return linuxPowerLog();
}

std::unique_ptr<Lid> makeLid() {
    if (backend() == Backend::Sim) return std::make_unique<SimLid>(simFolder());
    return std::make_unique<LinuxLid>();
}

// The holders of what keeps the machine awake are never freed: their locks end with the process,
// not in the middle of its static destruction.
SleepLock& sleepLock() {
    static SleepLock* const lock = backend() == Backend::Sim ? static_cast<SleepLock*>(new SimSleepLock(simFolder()))
                                                             : new LinuxSleepLock;
    return *lock;
}

DisplayAwake& displayAwake() {
    static DisplayAwake* const display =
        backend() == Backend::Sim ? static_cast<DisplayAwake*>(new SimDisplayAwake) : new LinuxDisplayAwake;
    return *display;
}

// The screens and the motion preference live on the main thread for the whole run; their signal
// connections end with the process.
ScreenProvider& screenProvider() {
    static ScreenProvider* const provider =
        backend() == Backend::Sim
            ? static_cast<ScreenProvider*>(new SimScreenProvider(simFolder(), std::make_unique<LinuxScreenProvider>()))
            : new LinuxScreenProvider;
    return *provider;
}

MotionPreference& motionPreference() {
    static MotionPreference* const preference =
        backend() == Backend::Sim ? static_cast<MotionPreference*>(new SimMotionPreference(simFolder()))
                                  : new PortalMotionPreference(QDBusConnection::sessionBus());
    return *preference;
}

// Both follow the session bus from their first use on the main thread and are never freed.
DisplaySleep& displaySleep() {
    static DisplaySleep* const display =
        backend() == Backend::Sim ? static_cast<DisplaySleep*>(new SimDisplaySleep(simFolder()))
                                  : new LinuxDisplaySleep(QDBusConnection::sessionBus());
    return *display;
}

WidgetCenter& widgetCenter() {
    static WidgetCenter* const center =
        backend() == Backend::Sim ? static_cast<WidgetCenter*>(new SimWidgetCenter(simFolder()))
                                  : new LinuxWidgetCenter(QDBusConnection::sessionBus());
    return *center;
}

}  // namespace Platform
