#pragma once

#include "devices/bluetooth_hid_battery.h"
#include "devices/bt_device.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class BluetoothBatteryPeripherals;
class BluetoothLEBattery;
class BluetoothReport;
class HidBatteries;

// The two Bluetooth diagnostics of the command line: "--btle" reads the LE batteries alone,
// "--bluetooth" every source and their merge. Each prints its lines as it goes and can keep them
// as a transcript file. They wait by running the main loop in short slices, so the radio's answers
// and the services' timers keep running. Main thread.
namespace BluetoothDiagnostics {

// How long "--btle" waits for the LE batteries, and "--bluetooth" for its LE section.
constexpr double kLEWaitSeconds = 12;
constexpr double kFullLEWaitSeconds = 8;
// The main loop runs in slices this long between two looks at the radio.
constexpr double kSliceSeconds = 0.25;

// The lines of one run: each printed at once and kept; with an output path, written there as a
// whole, joined by line feeds without a final one, replacing the file atomically (a failed write
// is ignored).
class Transcript {
public:
    using Print = std::function<void(const QString& line)>;

    explicit Transcript(std::optional<QString> outPath, Print print = standardOutput());

    void log(const QString& line);
    const QStringList& lines() const { return lines_; }
    void write() const;

    // Prints a line and a line feed to standard output.
    static Print standardOutput();

private:
    std::optional<QString> outPath_;
    Print print_;
    QStringList lines_;
};

// One device as the report's section lists it: "  Desk Mouse — 64% L- R- case - [mouse]".
QString profilerLine(const BTDevice& device);
// One input-device entry as read: "  MX Keys — 35% transport=Bluetooth builtIn=false usage=1/6".
QString registryLine(const BluetoothHIDBattery::Raw& raw);
// One device with its single battery: "  MX Keys — 35% [keyboard]".
QString deviceLine(const BTDevice& device);
// One device of the merged list, without its case: "  AirPods — -% L80 R75 [headphones]".
QString mergedLine(const BTDevice& device);

// "--btle": starts `le`, waits 12 s (ending early with status 1 once the radio says it is off,
// unsupported or not authorised), then lists the LE batteries; status 0.
int runLE(Transcript& transcript, BluetoothLEBattery& le, double waitSeconds = kLEWaitSeconds);
int runLE(const std::optional<QString>& outPath);  // on the platform's radio

// "--bluetooth": the report, the input-device rows and their accessories, the LE batteries after
// an 8 s wait, and the merged list; status 0.
struct FullSources {
    BluetoothReport& report;
    HidBatteries& hid;
    BluetoothBatteryPeripherals& le;
};
int runFull(Transcript& transcript, const FullSources& sources, double leWaitSeconds = kFullLEWaitSeconds);
int runFull(const std::optional<QString>& outPath);  // on the platform's sources

}  // namespace BluetoothDiagnostics
