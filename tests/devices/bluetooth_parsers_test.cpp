/*
 * Checks the functions that turn raw battery data into BTDevice values. BluetoothScanner parses
 * the system report in one step, while BluetoothHIDBattery works in stages: scan reads registry
 * entries into Raw rows, devices filters and converts the rows, and merge joins the result to
 * another list by name. Both sources keep one rule, that a level is a whole number from 0 to 100
 * and anything else is no level. Most tests are tables whose row name or input is printed on
 * failure.
 */
#include "devices/bluetooth_hid_battery.h"
#include "devices/bluetooth_scanner.h"
#include "fake_device_sources.h"

#include "device_printers.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Kind = BTDevice::Kind;

// The rules run in a fixed order over the minor type and the name together, and the first match
// decides. Headphones beat the minor type "Keyboard", and "Watch Keyboard" with the minor type
// "Mouse" is a watch, so the watch rule comes before the keyboard and mouse rules. Moving a rule
// changes these rows.
TEST(BTDeviceKind, ClassifiesByTheFirstWordOfMinorTypeAndName) {
    struct Case {
        std::optional<QString> minorType;
        QString name;
        Kind kind;
    } const cases[] = {
        {std::nullopt, "MX Master 4", Kind::mouse},
        {std::nullopt, "MX KEYS S", Kind::keyboard},  // "keys", not a keyboard word before it
        {std::nullopt, "Living Room TV", Kind::other},
        {"Keyboard", "AirPods", Kind::headphones},  // the headphone words come first
        {"Keyboard", "Desk", Kind::keyboard},
        {"Headphones", "Anything", Kind::headphones},
        {std::nullopt, "Galaxy Buds2", Kind::headphones},
        {std::nullopt, "Forerunner Watch", Kind::watch},
        {std::nullopt, "Magic Trackpad", Kind::trackpad},
        {std::nullopt, "K380 kbd", Kind::keyboard},
        {std::nullopt, "MX Anywhere 3", Kind::mouse},
        {std::nullopt, "MX Ergo S", Kind::mouse},
        {std::nullopt, "Mxergo", Kind::other},     // "mx ergo" needs its blank
        {"Mouse", "Watch Keyboard", Kind::watch},  // the minor type is read with the name, in rule order
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BTDevice::classify(c.minorType, c.name), c.kind) << c.name.toStdString();
    }
}

// Wraps a single connected device in the smallest report the parser accepts. properties is pasted
// in as raw JSON members, so callers write their own quotes and can pass values such as 1e400 that
// a JSON builder would not produce.
QByteArray report(const QByteArray& properties, const QByteArray& name = "Dev") {
    return "{\"SPBluetoothDataType\":[{\"device_connected\":[{\"" + name + "\":{" + properties + "}}]}]}";
}

TEST(BluetoothScanner, ParsesTheSystemReport) {
    // Two devices here must not come out: the speaker is connected but has no level, and the old
    // keyboard has a level but is listed under device_not_connected.
    const QByteArray document =
        "{\"SPBluetoothDataType\":[{\"device_connected\":["
        "{\"Magic Mouse\":{\"device_address\":\"CC-DD\",\"device_minorType\":\"Mouse\","
        "\"device_batteryLevelMain\":\"55%\"}},"
        "{\"AirPods Pro\":{\"device_address\":\"AA-BB\",\"device_minorType\":\"Headphones\","
        "\"device_batteryLevelLeft\":\"80%\",\"device_batteryLevelRight\":\"75%\",\"device_"
        "batteryLevelCase\":\"90%\"}},"
        "{\"Some Speaker\":{\"device_address\":\"EE-FF\",\"device_minorType\":\"Speaker\"}}],"
        "\"device_not_connected\":[{\"Old Keyboard\":{\"device_batteryLevelMain\":\"40%\"}}]}]}";
    const QList<BTDevice> devices = BluetoothScanner::parseProfilerJSON(document);
    // The id is the name with the address appended, "Magic Mouse" and "CC-DD" giving "Magic
    // MouseCC-DD". The result is sorted by name, so the AirPods come first although the document
    // lists them second. They stay without a main level because their side and case levels are
    // enough.
    const QList<BTDevice> expected = {
        {"AirPods ProAA-BB", "AirPods Pro", Kind::headphones, std::nullopt, 80, 75, 90},
        {"Magic MouseCC-DD", "Magic Mouse", Kind::mouse, 55, std::nullopt, std::nullopt, std::nullopt}};
    EXPECT_EQ(devices, expected);
}

// Digits of other scripts count by their value: U+0668 and U+0665 are 8 and 5, and with the Arabic
// percent sign after them they read as 85. Nothing is rounded or clamped: 55.0 is whole and
// passes, while 42.5 and 1e-300 give no level and 101 does not become 100.
TEST(BluetoothScanner, ReadsOnlyWholeLevelsFromZeroToAHundred) {
    struct Case {
        const char* name;
        QByteArray value;
        // Empty means that the device must be missing from the result, not that it is listed
        // without a level.
        std::optional<qint64> battery;
    } const cases[] = {
        {"text", "\"72%\"", 72},
        {"text with a blank", "\"100 %\"", 100},
        {"Arabic-Indic digits", "\"\u0668\u0665\u066A\"", 85},
        {"Extended Arabic-Indic digits", "\"\u06F9\u06F8\"", 98},
        {"a real zero", "\"0 %\"", 0},
        {"number 100", "100", 100},
        {"number 0", "0", 0},
        {"number 55.0", "55.0", 55},
        {"number 101", "101", std::nullopt},
        {"number -5", "-5", std::nullopt},
        {"text 101", "\"101%\"", std::nullopt},
        {"four digits", "\"1000\"", std::nullopt},
        {"no digits", "\"full\"", std::nullopt},
        {"fraction", "42.5", std::nullopt},
        {"true is not a number", "true", std::nullopt},
        {"null", "null", std::nullopt},
        {"huge number", "1e300", std::nullopt},
        {"beyond a double", "1e400", std::nullopt},
        {"tiny fraction", "1e-300", std::nullopt},
        {"object", "{\"v\":50}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tested value is the device's only level, so refusing it leaves nothing to show and
        // the device goes.
        const QList<BTDevice> devices =
            BluetoothScanner::parseProfilerJSON(report("\"device_batteryPercent\":" + c.value));
        if (!c.battery) {
            EXPECT_TRUE(devices.isEmpty()) << "a device without a usable level is dropped";
            continue;
        }
        ASSERT_EQ(devices.size(), 1);
        EXPECT_EQ(devices[0].battery, c.battery);
    }
}

TEST(BluetoothScanner, SlotsLevelsByTheirKeys) {
    struct Case {
        QByteArray key;
        // A pointer to the member that the key must fill, so one loop can check different fields.
        // Letter case in the key does not matter, as BATTERY_LEVEL_RIGHT shows, and a key that
        // names neither a side nor the case fills the main level.
        std::optional<qint64> BTDevice::*slot;
    } const cases[] = {
        {"device_batteryLevelLeft", &BTDevice::left},      {"BATTERY_LEVEL_RIGHT", &BTDevice::right},
        {"device_batteryLevelCase", &BTDevice::caseLevel}, {"device_batteryLevelMain", &BTDevice::battery},
        {"device_batteryPercent", &BTDevice::battery},
    };
    for (const Case& c : cases) {
        const QList<BTDevice> devices =
            BluetoothScanner::parseProfilerJSON(report("\"" + c.key + "\":\"61%\""));
        ASSERT_EQ(devices.size(), 1) << c.key.toStdString();
        EXPECT_EQ(devices[0].*c.slot, 61) << c.key.toStdString();
    }
    EXPECT_TRUE(BluetoothScanner::parseProfilerJSON(report("\"device_batteryState\":\"61%\"")).isEmpty())
        << "a battery key without level or percent is ignored";
}

TEST(BluetoothScanner, IdAndKindComeFromTheirKeysOnlyWhenTheyAreTexts) {
    // Both keys hold the wrong JSON type. The number 7 is not turned into text, so the id is the
    // name alone, and the list around "Mouse" is not opened, so the name decides and gives other.
    const auto devices = BluetoothScanner::parseProfilerJSON(
        report("\"device_address\":7,\"device_minorType\":[\"Mouse\"],\"device_batteryPercent\":\"72%\"",
               "Magic Thing"));
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].id, "Magic Thing");
    EXPECT_EQ(devices[0].kind, Kind::other);
}

TEST(BluetoothScanner, AnythingButAReportGivesNothing) {
    // The documents go wrong at different depths: no data, no JSON, the wrong root, a missing key,
    // then containers or entries of the wrong type. Each one has to give an empty list and not a
    // crash or a half-read device.
    const std::optional<QByteArray> documents[] = {
        std::nullopt,
        QByteArray(),
        "not json",
        "[1, 2]",
        "{\"other\":[]}",
        "{\"SPBluetoothDataType\":{}}",
        "{\"SPBluetoothDataType\":[{\"device_connected\":[]}, 3]}",  // not an array of objects
        "{\"SPBluetoothDataType\":[{\"device_connected\":{\"A\":{\"device_batteryPercent\":50}}}]}",
        "{\"SPBluetoothDataType\":[{\"device_connected\":[{\"A\":\"50%\"}]}]}",
    };
    for (const auto& document : documents) {
        EXPECT_TRUE(BluetoothScanner::parseProfilerJSON(document).isEmpty())
            << (document ? document->toStdString() : "none");
    }
}

PropertyDictionary dictionary(std::initializer_list<std::pair<const QString, PropertyValue>> entries) {
    return PropertyDictionary(entries);
}

// The keys are tried in the function's own order, so BatteryPercent beats BatteryLevel however the
// entries are written. An unusable value does not end the search: 150 under BatteryPercent is
// passed over and 42 under BatteryLevel is taken. Whole reals count, so 60.0 gives 60, while
// texts, Booleans, fractions, NaN and infinity do not.
TEST(BluetoothHIDBattery, PercentIsTheFirstKeyWithAWholeLevel) {
    using V = PropertyValue;
    struct Case {
        const char* name;
        PropertyDictionary properties;
        std::optional<qint64> percent;
    } const cases[] = {
        {"150 moves on to the next key",
         dictionary({{"BatteryPercent", V::signedInteger(150)}, {"BatteryLevel", V::signedInteger(42)}}), 42},
        {"zero is a level", dictionary({{"BatteryPercent", V::signedInteger(0)}}), 0},
        {"255 is no level", dictionary({{"BatteryPercent", V::unsignedInteger(255)}}), std::nullopt},
        {"only 101", dictionary({{"BatteryPercentage", V::signedInteger(101)}}), std::nullopt},
        {"negative", dictionary({{"DeviceBatteryLevel", V::signedInteger(-1)}}), std::nullopt},
        {"text is not a number",
         dictionary({{"BatteryPercent", V::text("50")}, {"BatteryLevel", V::real(60)}}), 60},
        {"a Boolean is not a number", dictionary({{"BatteryPercent", V::boolean(true)}}), std::nullopt},
        {"a fraction", dictionary({{"BatteryPercent", V::real(42.5)}}), std::nullopt},
        {"not finite",
         dictionary({{"BatteryPercent", V::real(std::numeric_limits<double>::quiet_NaN())},
                     {"BatteryLevel", V::real(std::numeric_limits<double>::infinity())}}),
         std::nullopt},
        {"key order, not dictionary order",
         dictionary({{"BatteryLevel", V::signedInteger(30)}, {"BatteryPercent", V::signedInteger(70)}}), 70},
        {"none of the keys", dictionary({{"Battery", V::signedInteger(50)}}), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BluetoothHIDBattery::percent(c.properties), c.percent) << c.name;
    }
}

// The defaults describe an external Bluetooth device at 50% without usage codes, so each test
// states only what it varies. percent comes last here but second in Raw.
BluetoothHIDBattery::Raw raw(const QString& product, std::optional<qint64> page = std::nullopt,
                             std::optional<qint64> usage = std::nullopt, qint64 percent = 50) {
    return {product, percent, "Bluetooth", false, page, usage};
}

// Page and usage count only as a pair: 1/6 and 1/7 are keyboards, 1/2 is a mouse and 13/5 a
// trackpad. "Speaker" alone classifies as other, so in those rows the kind can only come from the
// codes. Usage 6 without a page is not enough and leaves the decision to the name.
TEST(BluetoothHIDBattery, KindFromUsageCodesElseFromTheName) {
    struct Case {
        BluetoothHIDBattery::Raw raw;
        Kind kind;
    } const cases[] = {
        {raw("Speaker", 1, 6), Kind::keyboard},
        {raw("Speaker", 1, 7), Kind::keyboard},
        {raw("Speaker", 1, 2), Kind::mouse},
        {raw("Speaker", 13, 5), Kind::trackpad},
        {raw("Speaker"), Kind::other},
        {raw("MX Master 4"), Kind::mouse},
        {raw("MX Master 4", 1, 6), Kind::keyboard},  // the codes win over the name
        {raw("MX Master 4", 12, 1), Kind::mouse},    // unknown codes fall back to the name
        {raw("Speaker", std::nullopt, 6), Kind::other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BluetoothHIDBattery::kind(c.raw), c.kind) << c.raw.product.toStdString();
    }
}

TEST(BluetoothHIDBattery, DevicesLeaveOutBuiltInOnesAndRepeats) {
    // Only the flag marks this row as built in; its transport and codes are those of a keyboard
    // that would be kept.
    BluetoothHIDBattery::Raw builtIn = raw("Magic Keyboard", 1, 6);
    builtIn.builtIn = true;
    // The transport is compared without regard to letter case, and FIFO marks a device inside the
    // computer even when builtIn is false.
    BluetoothHIDBattery::Raw fifo = raw("Bus Device");
    fifo.transport = "fIfO";
    // Seven rows leave three. The second "mx keys s" repeats an earlier name in other letters, so
    // the first row and its 35% stay. The Apple Internal row is dropped for its name alone, and
    // the last row stays because 0 is a level.
    const QList<BluetoothHIDBattery::Raw> raws = {raw("MX KEYS S", 1, 6, 35),
                                                  builtIn,
                                                  fifo,
                                                  raw("Apple Internal Keyboard / Trackpad"),
                                                  raw("mx keys s", 1, 6, 20),
                                                  raw("MX Master 4", 1, 2, 60),
                                                  raw("Mouse", std::nullopt, std::nullopt, 0)};
    // The id is "hid-" and the name in lower case, which keeps it the same when the spelling's
    // case changes. The devices keep the order of the rows; sorting is left to merge.
    const QList<BTDevice> expected = {
        {"hid-mx keys s", "MX KEYS S", Kind::keyboard, 35, std::nullopt, std::nullopt, std::nullopt},
        {"hid-mx master 4", "MX Master 4", Kind::mouse, 60, std::nullopt, std::nullopt, std::nullopt},
        {"hid-mouse", "Mouse", Kind::mouse, 0, std::nullopt, std::nullopt, std::nullopt}};
    EXPECT_EQ(BluetoothHIDBattery::devices(raws), expected);
}

// Takes the kind from the name, as happens for rows without usage codes. Inputs and expected
// results are built by the same helper, so the merge cases differ only in id, name and level.
BTDevice hidAccessory(const QString& id, const QString& name, qint64 battery) {
    return BTDevice{id,           name,        BTDevice::classify(std::nullopt, name), battery, std::nullopt,
                    std::nullopt, std::nullopt};
}

// The report (or the LE client) merged with the input devices: a name the first list has keeps
// its device, whatever its letters' case; the rest are added; all are sorted by name.
TEST(BluetoothHIDBattery, MergeKeepsTheFirstListsNamesAddsTheRestAndSorts) {
    // Names are matched without regard to case but sorted with it: "MX KEYS S" comes before "Magic
    // Mouse" because a capital X sorts before a small a. Only names from the first list block an
    // addition, so two new devices called "Desk" both stay, and their ids o3 and o4 settle the
    // order.
    const struct {
        const char* name;
        QList<BTDevice> base;
        QList<BTDevice> other;
        QList<BTDevice> merged;
    } cases[] = {
        {"the first list's device keeps its name",
         {hidAccessory("r", "MX Master 4", 50)},
         {hidAccessory("h", "mx master 4", 49), hidAccessory("k", "Keys", 90)},
         {hidAccessory("k", "Keys", 90), hidAccessory("r", "MX Master 4", 50)}},
        {"two new devices of one name both stay, in id order",
         {hidAccessory("b", "Magic Mouse", 55)},
         {hidAccessory("o1", "magic mouse", 20), hidAccessory("o2", "MX KEYS S", 35),
          hidAccessory("o3", "Desk", 10), hidAccessory("o4", "Desk", 11)},
         {hidAccessory("o3", "Desk", 10), hidAccessory("o4", "Desk", 11), hidAccessory("o2", "MX KEYS S", 35),
          hidAccessory("b", "Magic Mouse", 55)}},
        {"only new names",
         {},
         {hidAccessory("z", "Zed", 1), hidAccessory("a", "Ann", 2)},
         {hidAccessory("a", "Ann", 2), hidAccessory("z", "Zed", 1)}},
        {"nothing", {}, {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(BluetoothHIDBattery::merge(c.base, c.other), c.merged) << c.name;
}

}  // namespace

TEST(BluetoothHIDBattery, ScanReadsEveryClassInOrderWithANameAndAPercent) {
    using Raw = BluetoothHIDBattery::Raw;
    const auto text = PropertyValue::text;
    const auto number = PropertyValue::signedInteger;
    FakeHidBatteries source;
    // The usage codes are given as a real and an unsigned number on purpose; both have to come out
    // as the plain integers 1 and 6.
    source.byClass["IOAppleBluetoothHIDDriver"] = {
        {{"Product", text("MX Keys")}, {"BatteryLevel", number(35)}, {"Transport", text("Bluetooth")},
         {"PrimaryUsagePage", PropertyValue::real(1)}, {"PrimaryUsage", PropertyValue::unsignedInteger(6)}},
    };
    // The name is taken from Product, DeviceName or BD_ADDR. Optional properties of the wrong kind
    // count as missing, so the numeric Transport gives none and the text "yes" does not set
    // builtIn. The last three rows are left out, for an empty product, a numeric product and a
    // level of 101.
    source.byClass["AppleDeviceManagementHIDEventService"] = {
        {{"Product", text("Mouse")}, {"BatteryPercent", number(60)}, {"Built-In", PropertyValue::boolean(true)}},
        {{"DeviceName", text("Named")}, {"BatteryPercent", number(10)}, {"Transport", number(5)}},
        {{"BD_ADDR", text("aa-bb")}, {"BatteryPercent", number(20)}, {"Built-In", text("yes")}},
        {{"Product", text("")}, {"DeviceName", text("Empty product")}, {"BatteryPercent", number(30)}},
        {{"Product", number(7)}, {"BatteryPercent", number(30)}},
        {{"Product", text("No level")}, {"BatteryPercent", number(101)}},
    };
    // The rows of AppleDeviceManagementHIDEventService come first although the test filled that
    // class second: the scanner's own class order decides.
    const QList<Raw> expected = {
        {"Mouse", 60, std::nullopt, true, std::nullopt, std::nullopt},
        {"Named", 10, std::nullopt, false, std::nullopt, std::nullopt},
        {"aa-bb", 20, std::nullopt, false, std::nullopt, std::nullopt},
        {"MX Keys", 35, "Bluetooth", false, 1, 6},
    };
    EXPECT_EQ(BluetoothHIDBattery::scan(source), expected)
        << "an empty product does not fall back; a name or level of another kind skips the entry";
}

// A supply that reports only a level word gets the figure desktop power tools show for it, marked
// approximate; "Unknown" is listed without a figure; any other word leaves the entry out.
TEST(BluetoothHIDBattery, ALevelWordStandsForAnApproximateFigure) {
    const struct {
        const char* word;
        std::optional<qint64> percent;
        // Kept apart from percent because an empty percent has two meanings: "Unknown" gives a
        // device without a figure, and "Bogus" gives no device at all.
        bool listed;
    } cases[] = {
        {"Critical", 5, true},
        {"Low", 10, true},
        {"Normal", 55, true},
        {"High", 70, true},
        {"Full", 100, true},
        {"Unknown", std::nullopt, true},
        {"Bogus", std::nullopt, false},
    };
    for (const auto& c : cases) {
        FakeHidBatteries source;
        source.byClass["AppleDeviceManagementHIDEventService"] = {
            {{"Product", PropertyValue::text("Wireless Mouse")},
             {"BatteryLevelWord", PropertyValue::text(c.word)},
             {"Transport", PropertyValue::text("USB")}}};
        // Runs both stages, because the approximate mark has to survive the step from Raw to
        // BTDevice.
        const QList<BTDevice> devices = BluetoothHIDBattery::devices(BluetoothHIDBattery::scan(source));
        ASSERT_EQ(devices.size(), c.listed ? 1 : 0) << c.word;
        // Without a device there is no element 0 for the checks below to read.
        if (!c.listed) continue;
        EXPECT_EQ(devices[0].battery, c.percent) << c.word;
        // The mark goes with a figure, so "Unknown", which has none, is not approximate.
        EXPECT_EQ(devices[0].batteryApproximate, c.percent.has_value()) << c.word;
        EXPECT_EQ(devices[0].bus, BTDevice::Bus::usb) << c.word;
    }
    // A percent beside a level word wins, and is exact.
    FakeHidBatteries both;
    both.byClass["AppleDeviceManagementHIDEventService"] = {
        {{"Product", PropertyValue::text("Keys")},
         {"BatteryPercent", PropertyValue::signedInteger(42)},
         {"BatteryLevelWord", PropertyValue::text("Low")}}};
    const QList<BTDevice> exact = BluetoothHIDBattery::devices(BluetoothHIDBattery::scan(both));
    ASSERT_EQ(exact.size(), 1);
    EXPECT_EQ(exact[0].battery, 42);
    // The exact 42 must not inherit the mark from the word "Low", which would have stood for 10.
    EXPECT_FALSE(exact[0].batteryApproximate);
}

TEST(BluetoothHIDBattery, EachDeviceIsOnTheBusOfItsTransport) {
    const struct {
        std::optional<QString> transport;
        BTDevice::Bus bus;
    } cases[] = {
        {"Bluetooth", BTDevice::Bus::bluetooth},
        {"bluetooth", BTDevice::Bus::bluetooth},
        {"USB", BTDevice::Bus::usb},
        {"usb", BTDevice::Bus::usb},
        {"I2C", BTDevice::Bus::other},
        {std::nullopt, BTDevice::Bus::other},
    };
    // Letter case is ignored, and a transport that is missing or not recognised gives other
    // instead of a guess.
    for (const auto& c : cases) {
        EXPECT_EQ(BluetoothHIDBattery::busOf(c.transport), c.bus)
            << c.transport.value_or("none").toStdString();
        // Replaces the helper's default "Bluetooth", so the second check shows that devices
        // applies the same rule as busOf. It also shows that a row with no transport is kept,
        // since first needs a device in the list.
        BluetoothHIDBattery::Raw one = raw("Keys");
        one.transport = c.transport;
        EXPECT_EQ(BluetoothHIDBattery::devices({one}).first().bus, c.bus);
    }
}
