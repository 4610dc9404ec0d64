/*
 * Checks the text the Bluetooth diagnostics print, from single formatted lines up to whole runLE
 * and runFull sessions. Fake sources stand in for the system report, the registry and the radio,
 * and a Transcript with a recording sink collects the lines, so a test compares the complete
 * output in order. The return code is checked as well: 1 when the radio is refused, off or
 * unsupported, and 0 otherwise, even when nothing could be read.
 */
#include "devices/bluetooth_diagnostics.h"
#include "fake_device_sources.h"

#include "devices/bluetooth_le_battery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace BluetoothDiagnostics {
namespace {

using Kind = BTDevice::Kind;

// A transcript that keeps its printed lines.
struct Capture {
    QStringList printed;
    Transcript transcript;

    // The sink captures this, so a Capture has to stay where it was built; a copy would go on
    // writing to the first object's list. printed is declared before transcript, so it exists
    // before the sink can run and outlives it.
    explicit Capture(std::optional<QString> outPath = std::nullopt)
        : transcript(std::move(outPath), [this](const QString& line) { printed << line; }) {}
};

// An empty level prints as a lone dash, and the main level keeps its percent sign as "-%". A level
// of 0 is a real value and prints as "0%". The three device formatters differ in width:
// profilerLine shows both sides and the case, mergedLine drops the case, and deviceLine has the
// main level alone.
TEST(BluetoothDiagnostics, LinesOfEachSection) {
    const BTDevice mouse{"m", "Desk Mouse", Kind::mouse, 64, {}, {}, {}};
    const BTDevice pods{"p", "AirPods", Kind::headphones, {}, 80, 75, 90};
    const struct {
        QString line;
        QString expected;
    } cases[] = {
        {profilerLine(mouse), "  Desk Mouse — 64% L- R- case - [mouse]"},
        {profilerLine(pods), "  AirPods — -% L80 R75 case 90 [headphones]"},
        {registryLine({"MX Keys", 35, "Bluetooth", false, 1, 6}),
         "  MX Keys — 35% transport=Bluetooth builtIn=false usage=1/6"},
        {registryLine({"Internal", 0, std::nullopt, true, std::nullopt, std::nullopt}),
         "  Internal — 0% transport=- builtIn=true usage=-/-"},
        {deviceLine(mouse), "  Desk Mouse — 64% [mouse]"},
        {deviceLine(pods), "  AirPods — -% [headphones]"},
        {mergedLine(pods), "  AirPods — -% L80 R75 [headphones]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.line, c.expected);
}

TEST(BluetoothDiagnostics, TranscriptFileHoldsThePrintedLinesWithoutAFinalNewline) {
    QTemporaryDir folder;
    const QString path = folder.filePath("t.txt");
    Capture capture(path);
    capture.transcript.log("one");
    capture.transcript.log("two — ü");
    capture.transcript.write();
    EXPECT_EQ(capture.printed, (QStringList{"one", "two — ü"}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing bytes pins both the UTF-8 encoding and the separators: two lines give one newline
    // between them and none after the second.
    EXPECT_EQ(file.readAll(), QString("one\ntwo — ü").toUtf8());

    // A folder where the file should go: the write fails and is ignored.
    Capture blocked(folder.path());
    blocked.transcript.log("line");
    blocked.transcript.write();
    // write has to return normally and leave the folder in place, not replace it with a file.
    EXPECT_TRUE(QFileInfo(folder.path()).isDir());
}

TEST(BluetoothDiagnostics, LEEndsAtOnceWhenTheRadioIsRefusedOrOff) {
    for (const BluetoothRadioState state : {BluetoothRadioState::unauthorized, BluetoothRadioState::poweredOff,
                                            BluetoothRadioState::unsupported}) {
        FakeBatteryPeripherals radio;
        radio.setState(state);
        BluetoothLEBattery le(radio);
        Capture capture;
        QElapsedTimer elapsed;
        elapsed.start();
        // The last argument is left at its default here, and the run must still end within 2000 ms
        // with code 1.
        EXPECT_EQ(runLE(capture.transcript, le), 1);
        EXPECT_LT(elapsed.elapsed(), 2000) << "ends at the first look after the radio's report";
        // All three states share this one message, so the output does not tell a missing radio
        // from a refused one.
        EXPECT_EQ(capture.printed, (QStringList{"waiting for CoreBluetooth…", "Bluetooth OFF or NOT AUTHORISED"}));
    }
}

TEST(BluetoothDiagnostics, LEListsWhatItReadOrSaysNothingWasReadable) {
    FakeBatteryPeripherals radio;
    radio.setState(BluetoothRadioState::poweredOn);
    // The value is one raw byte, 77, which is the percent itself. The peripheral has no minor
    // type, so the keyboard kind in the output comes from the word "Keys" in its name.
    radio.connected = {BatteryPeripheral{"AA", "Travel Keys", QByteArray(1, 77)}};
    BluetoothLEBattery le(radio);
    Capture capture;
    EXPECT_EQ(runLE(capture.transcript, le, 0.5), 0);
    EXPECT_EQ(capture.printed, (QStringList{"waiting for CoreBluetooth…", "authorised: true",
                                            "BLE peripherals with a battery service (1):",
                                            "  Travel Keys — 77% [keyboard]"}));

    // An unknown state is not a refusal: the run gives up waiting, reports no peripherals and
    // returns 0. mid(1) below skips the waiting line that the other runs already check.
    FakeBatteryPeripherals silent;  // never reports a state
    BluetoothLEBattery unknown(silent);
    Capture none;
    EXPECT_EQ(runLE(none.transcript, unknown, 0.5), 0);
    EXPECT_EQ(none.printed.mid(1), (QStringList{"authorised: unknown", "BLE peripherals with a battery service (0):",
                                                "  (none — CoreBluetooth returned nothing readable)"}));
}

TEST(BluetoothDiagnostics, FullListsEverySourceAndTheMerge) {
    FakeBluetoothReport report;
    report.answer = R"({"SPBluetoothDataType":[{"device_connected":[
        {"Desk Mouse":{"device_minorType":"Mouse","device_batteryLevelMain":"64%"}}]}]})";
    FakeHidBatteries hid;
    // "desk mouse" repeats the report's device in other letters and with 60 instead of 64, so the
    // merge has to choose. "Internal Keyboard" has neither a Built-In flag nor a transport, so its
    // name is what the filter has to go by.
    hid.byClass[BluetoothHIDBattery::registryClasses.first()] = {
        {{"Product", PropertyValue::text("desk mouse")}, {"BatteryPercent", PropertyValue::signedInteger(60)}},
        {{"Product", PropertyValue::text("Internal Keyboard")}, {"BatteryPercent", PropertyValue::signedInteger(9)}}};
    FakeBatteryPeripherals radio;
    radio.setState(BluetoothRadioState::poweredOn);
    radio.connected = {BatteryPeripheral{"AA", "Pen", QByteArray(1, 30)}};
    Capture capture;
    EXPECT_EQ(runFull(capture.transcript, FullSources{report, hid, radio}, 0.5), 0);
    // One reported device, one filtered registry row and one radio peripheral merge to two,
    // because both spellings of the mouse are one device. The report's spelling and its 64% win
    // over the registry's 60%.
    EXPECT_EQ(capture.printed, (QStringList{
                                   "system_profiler (1):",
                                   "  Desk Mouse — 64% L- R- case - [mouse]",
                                   "IOKit registry rows (2):",
                                   "  desk mouse — 60% transport=- builtIn=false usage=-/-",
                                   "  Internal Keyboard — 9% transport=- builtIn=false usage=-/-",
                                   "IOKit after filtering (1):",
                                   "  desk mouse — 60% [mouse]",
                                   "CoreBluetooth GATT (1):",
                                   "  Pen — 30% [other]",
                                   "MERGED — what the Devices tab shows (2):",
                                   "  Desk Mouse — 64% L- R- [mouse]",
                                   "  Pen — 30% L- R- [other]",
                               }));
}

}  // namespace
}  // namespace BluetoothDiagnostics
