/*
 * Feeds hand-made system reports and input-device entries to the battery parsers and checks the
 * device lists that come out. testBluetoothParsers runs three groups over reports, registry
 * entries and low-energy names, while testBluetoothLevels builds its own document for unusual
 * level texts. The groups share only constant fixtures and small lookup helpers, so none depends
 * on another having run. The lookups return pointers into the list they are given, so each check
 * keeps that list in a named local for as long as it reads the result.
 */
#include "battery/apple_battery_health.h"
#include "devices/bluetooth_hid_battery.h"
#include "devices/bluetooth_scanner.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace SelfTest {

namespace {

using Kind = BTDevice::Kind;

// The pointer refers to an element of the caller's list, so it is good only while that list lives
// unchanged; passing a temporary would leave it dangling. The match is exact, and with duplicates
// the first one wins.
const BTDevice* firstNamed(const QList<BTDevice>& devices, const QString& name) {
    const auto found = std::find_if(devices.cbegin(), devices.cend(),
                                    [&name](const BTDevice& device) { return device.name == name; });
    return found == devices.cend() ? nullptr : &*found;
}

// Case-sensitive substring match, so "Mouse" finds "Magic Mouse". A null result therefore rules
// out every name that holds the word, which is what the exclusion checks rely on.
const BTDevice* firstContaining(const QList<BTDevice>& devices, const QString& word) {
    const auto found = std::find_if(devices.cbegin(), devices.cend(),
                                    [&word](const BTDevice& device) { return device.name.contains(word); });
    return found == devices.cend() ? nullptr : &*found;
}

// Tells one row from two, which firstNamed cannot do because it stops at the first match.
qsizetype countNamed(const QList<BTDevice>& devices, const QString& name) {
    return std::count_if(devices.cbegin(), devices.cend(),
                         [&name](const BTDevice& device) { return device.name == name; });
}

QStringList namesOf(const QList<BTDevice>& devices) {
    QStringList names;
    for (const BTDevice& device : devices) names << device.name;
    return names;
}

// A battery in decimal, -1 for none.
QString batteryText(const BTDevice* device) {
    // The && binds before the ?:, so a null device and a device without a battery both give -1,
    // while a real 0 prints as 0.
    return QString::number(device && device->battery ? *device->battery : -1);
}

// ["MX KEYS S 35", …]: each device's name and battery.
QString namesAndBatteries(const QList<BTDevice>& devices) {
    QStringList rows;
    for (const BTDevice& device : devices) rows << device.name + ' ' + batteryText(&device);
    return SelfTestText::quotedList(rows);
}

// Two accessories written as the system's report gives them: level texts in other digit scripts,
// a real 0 % and a level far out of range.
QByteArray otherScriptsDocument() {
    // The left level is 85 followed by a percent sign, all in Arabic-Indic characters. The case
    // level of 0 has to survive as a reading and not be taken for a missing one.
    const QJsonObject pods{{"device_minorType", "Headphones"},
                           {"device_address", "AA"},
                           {"device_batteryLevelLeft", QString::fromUtf8("\u0668\u0665\u066A")},
                           {"device_batteryLevelRight", "84 %"},
                           {"device_batteryLevelCase", "0 %"}};
    // 250 is this device's only level, so once it is rejected nothing is left to show and the
    // device is expected to vanish from the list.
    const QJsonObject oddMouse{
        {"device_minorType", "Mouse"}, {"device_address", "BB"}, {"device_batteryLevelMain", "250 %"}};
    // Both devices sit as keys of one object, whereas kReportDocument gives each device its own
    // array element, so the two fixtures cover both layouts.
    const QJsonObject connected{{"AirPods Pro", pods}, {"Odd Mouse", oddMouse}};
    const QJsonObject controller{{"device_connected", QJsonArray{connected}}};
    return QJsonDocument(QJsonObject{{"SPBluetoothDataType", QJsonArray{controller}}})
        .toJson(QJsonDocument::Compact);
}

// Three connected devices, the last without any level, so two are expected back. Neighbouring
// literals are joined by the compiler, so a break inside a name or value changes nothing in the
// text.
const QByteArray kReportDocument =
    "{\"SPBluetoothDataType\":[{\"device_connected\":[\n"
    "  {\"AirPods Pro\":{\"device_address\":\"AA-BB\",\"device_minorType\":\"Headphones\",\n"
    "    "
    "\"device_batteryLevelLeft\":\"80%\",\"device_batteryLevelRight\":\"75%\",\"device_batteryLevelCase\":"
    "\"90%\"}},\n"
    "  {\"Magic "
    "Mouse\":{\"device_address\":\"CC-DD\",\"device_minorType\":\"Mouse\",\"device_batteryLevelMain\":\"55%"
    "\"}},\n"
    "  {\"Some Speaker\":{\"device_address\":\"EE-FF\",\"device_minorType\":\"Speaker\"}}\n"
    "]}]}";

// Carries its level under a different key and has no address, so the device must be accepted on
// its name, type and that level alone.
const QByteArray kBatteryPercentDocument =
    "{\"SPBluetoothDataType\":[{\"device_connected\":[{\"Magic Mouse\":{\"device_minorType\":\"Mouse\","
    "\"device_batteryPercent\":\"72%\"}}]}]}";

// Fills the fields by position, so a change in their order in BTDevice must be followed here. The
// three trailing values stay empty: such a device has one battery and no left, right or case
// level.
BTDevice single(const QString& id, const QString& name, Kind kind, qint64 battery) {
    return BTDevice{id, name, kind, battery, std::nullopt, std::nullopt, std::nullopt};
}

void reportChecks() {
    const QList<BTDevice> parsed = BluetoothScanner::parseProfilerJSON(kReportDocument);
    check("bluetooth parse: 2 battery devices", parsed.size() == 2,
          SelfTestText::quotedList(namesOf(parsed)));
    // A missing device takes the else branch and fails under its own name, so the level checks
    // never dereference null.
    if (const BTDevice* pods = firstContaining(parsed, "AirPods")) {
        // An empty optional compares unequal to any number, so a level that was not read fails
        // here without a separate test for presence.
        check("airpods L/R/Case parsed", pods->left == 80 && pods->right == 75 && pods->caseLevel == 90);
        check("airpods kind headphones", pods->kind == Kind::headphones);
    } else {
        check("airpods present", false);
    }
    if (const BTDevice* mouse = firstContaining(parsed, "Mouse")) {
        check("mouse battery + kind", mouse->battery == 55 && mouse->kind == Kind::mouse, batteryText(mouse));
    } else {
        check("mouse present", false);
    }
    check("battery-less device excluded", !firstContaining(parsed, "Speaker"));
}

PropertyDictionary properties(const QString& key, qint64 value) {
    return {{key, PropertyValue::signedInteger(value)}};
}

// A name without a kind word: only the usage codes can tell what the device is.
bool usageCodesClassify() {
    // The same name goes into each entry and is first shown to classify as other, so the three
    // kinds that follow can only come from the page and usage pair, for example 1 and 6 for
    // keyboard.
    const QString clueless = "Desk Unit";
    const auto raw = [&clueless](qint64 page, qint64 usage) {
        return BluetoothHIDBattery::Raw{clueless, 50, "Bluetooth", false, page, usage};
    };
    return BTDevice::classify(std::nullopt, clueless) == Kind::other &&
           BluetoothHIDBattery::kind(raw(1, 6)) == Kind::keyboard &&
           BluetoothHIDBattery::kind(raw(1, 2)) == Kind::mouse &&
           BluetoothHIDBattery::kind(raw(13, 5)) == Kind::trackpad;
}

void registryChecks() {
    const BluetoothHIDBattery::Raw keys{"MX KEYS S", 35, "Bluetooth", false, 1, 6};
    // Four entries should become two devices: the built-in one drops out and the repeated keyboard
    // collapses. Its copies stand first and last, so comparing neighbours alone would not remove
    // the duplicate.
    const QList<BluetoothHIDBattery::Raw> raws = {
        keys,
        {"MX Master 4", 60, "Bluetooth", false, 1, 2},
        {"Apple Internal Keyboard / Trackpad", 88, "FIFO", true, std::nullopt, std::nullopt},
        keys};
    const QList<BTDevice> hid = BluetoothHIDBattery::devices(raws);
    // The same keyboard comes in at 40 from the first list and at 35 from the second, so the level
    // in the result shows which source won.
    const QList<BTDevice> merged =
        BluetoothHIDBattery::merge({single("p", "MX KEYS S", Kind::keyboard, 40)}, hid);

    const BTDevice* master = firstNamed(hid, "MX Master 4");
    check("hid: peripherals surface with their level", hid.size() == 2 && master && master->battery == 60,
          namesAndBatteries(hid));
    QStringList kinds;
    for (const BTDevice& device : hid) kinds << "Kestrin.BTDevice.Kind." + BTDevice::kindName(device.kind);
    const auto hasKind = [&hid](Kind kind) {
        return std::any_of(hid.cbegin(), hid.cend(),
                           [kind](const BTDevice& device) { return device.kind == kind; });
    };
    check("hid: keyboard and mouse classified", hasKind(Kind::keyboard) && hasKind(Kind::mouse),
          SelfTestText::list(kinds));
    check("hid: usage codes classify a device whose name gives no clue", usageCodesClassify());
    check("hid: falls back to the name when usage codes are absent",
          BTDevice::classify(std::nullopt, "MX KEYS S") == Kind::keyboard);
    check("hid: built-in keyboard excluded (that is the Mac's own battery)",
          !firstContaining(hid, "Internal"));
    check("hid: no duplicate row when two driver classes report one device",
          countNamed(hid, "MX KEYS S") == 1);
    // Negating the optional asks whether it is empty, not whether it is zero, so this passes only
    // if 255 gives no reading at all.
    check("hid: absurd percentage rejected",
          !BluetoothHIDBattery::percent(properties("BatteryPercent", 255)));
    // An empty optional is not equal to 0, so this separates a flat battery from a key that was
    // not read.
    check("hid: zero is a real reading, not a missing one",
          BluetoothHIDBattery::percent(properties("BatteryPercent", 0)) == 0);
    check("hid: alternate key spelling still read",
          BluetoothHIDBattery::percent(properties("BatteryLevel", 42)) == 42);

    const BTDevice* trusted = firstNamed(merged, "MX KEYS S");
    check("hid: merge keeps the trusted system_profiler value", trusted && trusted->battery == 40,
          batteryText(trusted));
    check("hid: merge still adds what only the registry knows", firstNamed(merged, "MX Master 4") != nullptr,
          SelfTestText::quotedList(namesOf(merged)));
    // The second list holds two devices and shares one with the first, so a correct merge has two
    // rows in total; the detail text shows that total on failure.
    check("hid: merge does not duplicate the shared device", countNamed(merged, "MX KEYS S") == 1,
          QString("%1 total").arg(merged.size()));
}

void lowEnergyChecks() {
    const QString mouseName = "MX Master 3S M";
    const QList<BTDevice> bleMouse = {single("ble-1", mouseName, Kind::mouse, 85)};
    check("ble: a peripheral whose name hides what it is still classifies",
          BTDevice::classify(std::nullopt, mouseName) == Kind::mouse);
    check("ble: and so does a keyboard", BTDevice::classify(std::nullopt, "MX KEYS S") == Kind::keyboard);
    check("ble: an unknown peripheral stays generic rather than guessing wrong",
          BTDevice::classify(std::nullopt, "Living Room TV") == Kind::other);

    // Only two of the part levels are set and the main battery is empty, so the merge must keep a
    // device that has no single level.
    const QList<BTDevice> pods = {
        BTDevice{"p1", "AirPods Pro 3", Kind::headphones, std::nullopt, 100, 100, std::nullopt}};
    // The outer merge adds an empty list, which must neither drop nor alter the two devices
    // already gathered.
    const QList<BTDevice> both = BluetoothHIDBattery::merge(BluetoothHIDBattery::merge(pods, bleMouse), {});
    const BTDevice* mouse = firstNamed(both, mouseName);
    check("ble: AirPods and a BLE mouse coexist", both.size() == 2 && mouse && mouse->battery == 85,
          SelfTestText::quotedList(namesOf(both)));

    const QList<BTDevice> percentKey = BluetoothScanner::parseProfilerJSON(kBatteryPercentDocument);
    // The emptiness test has to come first, because first() must not be called on an empty list.
    check("profiler: a batteryPercent key is read, not just batteryLevel",
          !percentKey.isEmpty() && percentKey.first().battery == 72, namesAndBatteries(percentKey));

    // 84 and 85 differ on purpose: equal levels would hide which source the merge had kept.
    const QList<BTDevice> seenTwice =
        BluetoothHIDBattery::merge({single("p", mouseName, Kind::mouse, 84)}, bleMouse);
    QList<std::optional<qint64>> batteries;
    for (const BTDevice& device : seenTwice) {
        if (device.name == mouseName) batteries << device.battery;
    }
    // Comparing whole lists checks number and value at once: a second row would make the list
    // longer, and the other source's level would give 85 instead of 84.
    check("ble: a device both sources see appears once, profiler's value kept",
          batteries == QList<std::optional<qint64>>{84});
}

}  // namespace

// Level texts in other digit scripts and out of range, and the shared percent reader.
void testBluetoothLevels() {
    const QList<BTDevice> parsed = BluetoothScanner::parseProfilerJSON(otherScriptsDocument());
    const BTDevice* pods = firstNamed(parsed, "AirPods Pro");
    // Built before the check because the detail text is evaluated even when the device is missing;
    // the fixed text then stands in for the three levels.
    const QString levels =
        pods ? QStringList{SelfTestText::optional(pods->left), SelfTestText::optional(pods->right),
                           SelfTestText::optional(pods->caseLevel)}
                   .join(' ')
             : QString("nil nil nil");
    check("bluetooth: Arabic digits, NBSP % and a real 0% all read",
          pods && pods->left == 85 && pods->right == 84 && pods->caseLevel == 0, levels);
    check("bluetooth: an out-of-range level is rejected (no device shown)", !firstNamed(parsed, "Odd Mouse"));
    // The lower bound decides whether zero counts: "0 %" is read with a range from 0 and rejected
    // with one from 1. The last text is 98 in the Extended Arabic-Indic digits, a different block
    // from the one in otherScriptsDocument.
    check("percent text: shared parser ranges",
          percentFromDigits("0 %", 0, 100) == 0 && !percentFromDigits("0 %", 1, 100) &&
              percentFromDigits(QString::fromUtf8("\u06F9\u06F8\u066A"), 0, 100) == 98);
}

// The system's report, the input-device entries with their merge, and the name rule of LE peripherals.
void testBluetoothParsers() {
    reportChecks();
    registryChecks();
    lowEnergyChecks();
}

}  // namespace SelfTest
