/*
 * Produces the two command-line reports on Bluetooth batteries. A run reads its sources in turn,
 * turns each record into one line through a formatter, and hands the lines to a transcript that
 * prints them as they come and writes the file at the end. LE answers arrive through the event
 * loop, so the waits spin a nested loop; a plain sleep would block the delivery of those answers.
 * The overloads that take only an output path supply the platform's sources and call the others.
 */
#include "devices/bluetooth_diagnostics.h"

#include "devices/bluetooth_le_battery.h"
#include "devices/bluetooth_scanner.h"
#include "platform/bluetooth_radio.h"
#include "platform/device_sources.h"
#include "platform/platform.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSaveFile>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace BluetoothDiagnostics {

namespace {

constexpr int kUnavailableStatus = 1;
constexpr double kMillisecondsPerSecond = 1000;
const QString kDash = QStringLiteral(" \u2014 ");

// A missing value prints as "-", which keeps "no reading" apart from a real 0. The registry line
// also passes usage codes through here, so the value is not always a percent.
QString percentText(const std::optional<qint64>& percent) {
    return percent ? QString::number(*percent) : QStringLiteral("-");
}

QString kindText(BTDevice::Kind kind) {
    return '[' + BTDevice::kindName(kind) + ']';
}

// Runs the main loop for one slice.
void runLoopForSlice() {
    QEventLoop loop;
    // 0.25 s times 1000 gives a 250 ms timer. With `loop` as its context object, the timer cannot
    // fire into a loop that is already destroyed.
    QTimer::singleShot(int(std::lround(kSliceSeconds * kMillisecondsPerSecond)), &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the main loop in slices until `seconds` have passed or `stop` holds after a slice.
void waitInSlices(double seconds, const std::function<bool()>& stop) {
    // The deadline is checked only between slices, so a wait can overrun by about one slice. With
    // 0 seconds no slice runs and `stop` is never asked.
    const QDeadlineTimer deadline(qint64(std::lround(seconds * kMillisecondsPerSecond)), Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        runLoopForSlice();
        // An empty function tests false, so a caller that passes `{}` gets the full wait.
        if (stop && stop()) return;
    }
}

void logSection(Transcript& transcript, const QString& title, const QStringList& items) {
    // The count is in the heading, so an empty section still shows as "(0):" instead of vanishing.
    transcript.log(title + " (" + QString::number(items.size()) + "):");
    for (const QString& item : items) transcript.log(item);
}

template <typename Item, typename Format>
QStringList linesOf(const QList<Item>& items, Format format) {
    QStringList lines;
    for (const Item& item : items) lines << format(item);
    return lines;
}

}  // namespace

Transcript::Transcript(std::optional<QString> outPath, Print print)
    : outPath_(std::move(outPath)), print_(std::move(print)) {}

Transcript::Print Transcript::standardOutput() {
    return [](const QString& line) {
        std::fputs((line + '\n').toUtf8().constData(), stdout);
        // Output sent to a pipe or file is usually buffered in blocks; without the flush the lines
        // would appear late during the long waits.
        std::fflush(stdout);
    };
}

void Transcript::log(const QString& line) {
    print_(line);
    lines_.append(line);
}

void Transcript::write() const {
    if (!outPath_) return;
    // QSaveFile collects the text in a temporary file. Until commit() succeeds, a file already at
    // the path keeps its old content.
    QSaveFile file(*outPath_);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(lines_.join('\n').toUtf8());
    file.commit();
}

QString profilerLine(const BTDevice& device) {
    return "  " + device.name + kDash + percentText(device.battery) + "% L" + percentText(device.left) + " R" +
           percentText(device.right) + " case " + percentText(device.caseLevel) + ' ' + kindText(device.kind);
}

QString registryLine(const BluetoothHIDBattery::Raw& raw) {
    // "~" marks a figure that stands for a level word. The word "Unknown" has no figure, so its
    // row reads "~-%".
    return "  " + raw.product + kDash + (raw.approximate ? "~" : "") + percentText(raw.percent) +
           "% transport=" + raw.transport.value_or(QStringLiteral("-")) +
           " builtIn=" + (raw.builtIn ? "true" : "false") + " usage=" + percentText(raw.usagePage) + '/' +
           percentText(raw.usage);
}

QString deviceLine(const BTDevice& device) {
    return "  " + device.name + kDash + percentText(device.battery) + "% " + kindText(device.kind);
}

QString mergedLine(const BTDevice& device) {
    return "  " + device.name + kDash + percentText(device.battery) + "% L" + percentText(device.left) + " R" +
           percentText(device.right) + ' ' + kindText(device.kind);
}

int runLE(Transcript& transcript, BluetoothLEBattery& le, double waitSeconds) {
    le.start();
    transcript.log(QStringLiteral("waiting for CoreBluetooth\u2026"));
    bool unavailable = false;
    // Being available does not end the wait: a run that reads always waits the whole time.
    waitInSlices(waitSeconds, [&] { return unavailable = le.available() == false; });
    // A state still unknown is not equal to false, so a silent radio uses up the whole wait and is
    // then logged as "unknown" with status 0. Only a definite false leads here.
    if (unavailable) {
        transcript.log(QStringLiteral("Bluetooth OFF or NOT AUTHORISED"));
        transcript.write();
        return kUnavailableStatus;
    }
    const std::optional<bool> available = le.available();
    transcript.log("authorised: " + (available ? QString(*available ? "true" : "false") : QString("unknown")));
    const QList<BTDevice> devices = le.devices();
    logSection(transcript, QStringLiteral("BLE peripherals with a battery service"), linesOf(devices, deviceLine));
    if (devices.isEmpty()) transcript.log(QStringLiteral("  (none \u2014 CoreBluetooth returned nothing readable)"));
    transcript.write();
    return 0;
}

int runLE(const std::optional<QString>& outPath) {
    Transcript transcript(outPath);
    BluetoothLEBattery le;
    return runLE(transcript, le);
}

int runFull(Transcript& transcript, const FullSources& sources, double leWaitSeconds) {
    const QList<BTDevice> profiler =
        BluetoothScanner::parseProfilerJSON(sources.report.document(BluetoothScanner::kReportTimeLimitSeconds));
    logSection(transcript, QStringLiteral("system_profiler"), linesOf(profiler, profilerLine));

    // The raw rows are listed before filtering, so comparing this section with the next shows
    // which entries `devices` dropped.
    const QList<BluetoothHIDBattery::Raw> rows = BluetoothHIDBattery::scan(sources.hid);
    logSection(transcript, QStringLiteral("IOKit registry rows"), linesOf(rows, registryLine));
    const QList<BTDevice> hid = BluetoothHIDBattery::devices(rows);
    logSection(transcript, QStringLiteral("IOKit after filtering"), linesOf(hid, deviceLine));

    BluetoothLEBattery le(sources.le);
    le.start();
    // There is no stop condition here: even with the radio off the run waits, then goes on to the
    // merge with whatever LE records exist.
    waitInSlices(leWaitSeconds, {});
    const QList<BTDevice> gatt = le.devices();
    logSection(transcript, QStringLiteral("CoreBluetooth GATT"), linesOf(gatt, deviceLine));

    // This is the same merge the scanner uses. For a shared name the report's record beats the LE
    // one, and both beat the registry's.
    const QList<BTDevice> merged = BluetoothScanner::merged(profiler, gatt, hid);
    logSection(transcript, QStringLiteral("MERGED \u2014 what the Devices tab shows"), linesOf(merged, mergedLine));
    transcript.write();
    return 0;
}

int runFull(const std::optional<QString>& outPath) {
    Transcript transcript(outPath);
    return runFull(transcript, FullSources{Platform::bluetoothReport(), Platform::hidBatteries(),
                                           Platform::bluetoothBatteryPeripherals()});
}

}  // namespace BluetoothDiagnostics
