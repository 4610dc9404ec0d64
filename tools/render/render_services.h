#pragma once

#include "battery/battery_snapshot.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class BatteryMonitor;
class BluetoothScanner;
class KeepAwake;
class MockSleepControl;
class SignificantEnergy;
class SleepDrainDetective;
class WideAwake;

// The services a render command hands its view, made for that one render. They read what the user
// has recorded but never write it: the stores are built on copies of the user's store files in a
// scratch folder of their own (removed when the services go), so whatever a store does while it
// loads or records (a new reading, a damaged file set aside, a daily prune) happens to the copies.
// The stay-awake modes run on a simulated sleep switch and never on the user's settings. Nothing
// is started beyond what each service's constructor starts, and the main loop does not run while
// a render draws, so no timer fires. Each service is made on first use.
class RenderServices {
public:
    // The suite the lid-closed mode keeps its settings in while a render shows it running.
    static constexpr const char* kWideAwakeSuite = "bwl.render.wideawake";
    // What the lid-closed mode's safety rules read while a render shows it: 30 °C and 80 %.
    static constexpr double kWideAwakeTemperatureC = 30;
    static constexpr qint64 kWideAwakePercent = 80;

    RenderServices();
    ~RenderServices();
    RenderServices(const RenderServices&) = delete;
    RenderServices& operator=(const RenderServices&) = delete;

    // A new monitor (it reads the battery once) on copies of the user's health history, heat log
    // and charge timeline. It listens to no power events. With `demo` (at the first call) the
    // demonstration battery is the only one it knows, whatever this machine has: it reads and
    // shows `demo`, frozen, also on a machine without a battery.
    BatteryMonitor& monitor(const std::optional<BatterySnapshot>& demo = std::nullopt);
    // The display-awake mode, off. Started, it holds the display awake until the process ends.
    KeepAwake& keepAwake();
    // The lid-closed mode on a simulated sleep switch that changes nothing on the machine, with
    // the user's settings read from a copy in the suite "bwl.render.wideawake": it never writes
    // the standard settings and never runs the launch recovery of a leaked armed flag. With
    // `running` the suite is emptied instead (the standard thresholds), and the mode is set up
    // for asking each time and started untimed, as a session running with its lid closed.
    WideAwake& wideAwake(bool running = false);
    // The sleep-drain records, on a copy of the user's file.
    SleepDrainDetective& sleepDrain();
    // The energy sampler, not sampling, with no entries.
    SignificantEnergy& energy();
    // The Bluetooth scanner, not scanning.
    BluetoothScanner& bluetooth();

    // Where a store of the user's named `fileName` ("sleepdrain.json") is copied for this render;
    // the copy is made at the first call. A missing or unreadable file gives a path where none is.
    QString storeCopy(const QString& fileName);

private:
    QTemporaryDir copies_;
    std::unique_ptr<BatteryMonitor> monitor_;
    std::unique_ptr<KeepAwake> keepAwake_;
    std::shared_ptr<MockSleepControl> sleepSwitch_;
    std::unique_ptr<WideAwake> wideAwake_;
    std::unique_ptr<SleepDrainDetective> sleepDrain_;
    std::unique_ptr<SignificantEnergy> energy_;
    std::unique_ptr<BluetoothScanner> bluetooth_;
};
