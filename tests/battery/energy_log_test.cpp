/*
 * Checks the text the energy log emits by swapping its output for a lambda that collects lines in
 * a list. A test sets the switch through the fixture, calls the logging functions and then
 * compares the collected lines. The lambda captures the fixture, so TearDown puts an empty output
 * in its place before the fixture goes away.
 */
#include "battery/energy_log.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

class EnergyLogTest : public ::testing::Test {
protected:
    void enable(bool on) {
        EnergyLog::overrideForTesting(on, [this](const QString& line) { lines.append(line); });
    }
    void TearDown() override { EnergyLog::overrideForTesting(false, {}); }
    QStringList lines;
};

TEST_F(EnergyLogTest, SilentWithoutTheSwitch) {
    enable(false);
    EnergyLog::batteryCadence(true);
    EnergyLog::geometry("x");
    EnergyLog::bluetoothStart();
    EnergyLog::popover(true, "mac");
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(EnergyLogTest, WritesEachEventAsOneLine) {
    enable(true);
    EnergyLog::batteryCadence(true);
    EnergyLog::batteryCadence(false);
    EnergyLog::livePower(true);
    EnergyLog::livePower(false);
    EnergyLog::menuBarWatts(true);
    EnergyLog::menuBarWatts(false);
    EnergyLog::popover(true, "mac");
    // The tab name is dropped on closing: "devices" goes in, yet the expected line says only
    // CLOSED.
    EnergyLog::popover(false, "devices");
    EnergyLog::tab("history");
    EnergyLog::geometry("x");
    EnergyLog::mobileDeviceStop();
    EnergyLog::bluetoothScan();
    const QStringList expected = {
        QString::fromUtf8("[energy] BatteryMonitor → fast 3s\n"),
        QString::fromUtf8("[energy] BatteryMonitor → idle 30s\n"),
        "[energy] live power 1s ON\n",
        "[energy] live power off\n",
        "[energy] menu-bar watts 2s ON\n",
        "[energy] menu-bar watts 2s off\n",
        "[energy] popover OPEN[mac]\n",
        "[energy] popover CLOSED\n",
        QString::fromUtf8("[energy] tab → history\n"),
        "[energy] [geometry] x\n",
        "[energy] MobileDeviceBridge.stopPeriodic\n",
        QString::fromUtf8("[energy] BluetoothScanner.scan → spawning system_profiler\n"),
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(lines[0].toUtf8().contains("\xe2\x86\x92")) << "the arrow is written in UTF-8";
}

TEST_F(EnergyLogTest, OutsideTextStaysOnItsLine) {
    enable(true);
    // The newline, the escape byte and U+2028 must each come back as U+FFFD, while the quotes and
    // the harmless rest of the escape sequence, "[2J", stay.
    EnergyLog::write(QString::fromUtf8("app \"Evil\nName\x1b[2J\" \u2028ok"));
    EXPECT_EQ(lines, QStringList{QString::fromUtf8("[energy] app \"Evil\uFFFDName\uFFFD[2J\" \uFFFDok\n")});
}

}  // namespace
