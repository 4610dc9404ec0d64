#include "platform/linux/sysfs_hid_batteries.h"

#include "platform/sysfs_text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <climits>

namespace {

const QString kFirstRegistryClass = QStringLiteral("AppleDeviceManagementHIDEventService");
const QString kDeviceScope = QStringLiteral("Device");

// The kernel writes each word of a bitmap as one unsigned long.
constexpr int kBitsPerWord = int(sizeof(unsigned long) * CHAR_BIT);

// Input event codes (linux/input-event-codes.h).
constexpr int kRelX = 0x00;
constexpr int kRelY = 0x01;
constexpr int kAbsX = 0x00;
constexpr int kAbsY = 0x01;
constexpr int kToolFinger = 0x145;
constexpr int kLetterKeys[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,   // A to M
                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};  // N to Z

// The HID bus numbers at the start of a HID node's name ("0005:046D:B023.0004").
const QString kBluetoothBus = QStringLiteral("0005");
const QString kUsbBus = QStringLiteral("0003");

// What one input device is, by its capabilities.
enum class InputClass { pointer, keyboard, touchpad };

struct UsageCodes {
    qint64 page;
    qint64 usage;
};

UsageCodes codesOf(InputClass inputClass) {
    switch (inputClass) {
        case InputClass::pointer:
            return {1, 2};
        case InputClass::keyboard:
            return {1, 6};
        case InputClass::touchpad:
            break;
    }
    return {13, 5};
}

bool has(const QList<bool>& bits, int code) {
    return code < bits.size() && bits.at(code);
}

QList<bool> capability(const QString& input, const char* name) {
    const auto text = SysfsText::readLine(input + "/capabilities/" + QLatin1String(name));
    if (!text) return {};
    return SysfsHidBatteries::capabilityBits(*text).value_or(QList<bool>{});
}

// The classes of one input device; a device may be several at once.
QSet<InputClass> classesOf(const QString& input) {
    const QList<bool> rel = capability(input, "rel");
    const QList<bool> key = capability(input, "key");
    const QList<bool> abs = capability(input, "abs");
    QSet<InputClass> classes;
    if (has(rel, kRelX) && has(rel, kRelY)) classes.insert(InputClass::pointer);
    if (std::all_of(std::begin(kLetterKeys), std::end(kLetterKeys), [&](int code) { return has(key, code); }))
        classes.insert(InputClass::keyboard);
    if (has(abs, kAbsX) && has(abs, kAbsY) && has(key, kToolFinger)) classes.insert(InputClass::touchpad);
    return classes;
}

// The one class of a HID node's input devices; none when they are of several, or of none (input
// devices of no class, such as media keys, do not count).
std::optional<InputClass> nodeClass(const QString& node) {
    const QDir inputs(node + QStringLiteral("/input"));
    QSet<InputClass> classes;
    for (const QString& input : inputs.entryList({QStringLiteral("input*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        classes |= classesOf(inputs.filePath(input));
    if (classes.size() != 1) return std::nullopt;
    return *classes.cbegin();
}

// The battery's figure: its percent, else the level word the kernel gives instead.
std::optional<PropertyDictionary> batteryOf(const QString& supply) {
    if (const auto capacity = SysfsText::readInteger(supply + "/capacity"))
        return PropertyDictionary{{"BatteryPercent", PropertyValue::signedInteger(*capacity)}};
    const auto level = SysfsText::readLine(supply + "/capacity_level");
    if (!level || level->isEmpty()) return std::nullopt;
    return PropertyDictionary{{"BatteryLevelWord", PropertyValue::text(*level)}};
}

std::optional<PropertyDictionary> entryOf(const QString& supply) {
    if (SysfsText::readLine(supply + "/scope") != kDeviceScope) return std::nullopt;
    auto entry = batteryOf(supply);
    if (!entry) return std::nullopt;
    (*entry)["Built-In"] = PropertyValue::boolean(false);
    if (const auto model = SysfsText::readLine(supply + "/model_name"); model && !model->isEmpty())
        (*entry)["Product"] = PropertyValue::text(*model);
    const QFileInfo node(QFileInfo(supply + "/device").canonicalFilePath());
    if (node.fileName().isEmpty()) return entry;
    if (const auto transport = SysfsHidBatteries::transportOfPath(node.filePath()))
        (*entry)["Transport"] = PropertyValue::text(*transport);
    if (const auto inputClass = nodeClass(node.filePath())) {
        const UsageCodes codes = codesOf(*inputClass);
        (*entry)["PrimaryUsagePage"] = PropertyValue::signedInteger(codes.page);
        (*entry)["PrimaryUsage"] = PropertyValue::signedInteger(codes.usage);
    }
    return entry;
}

}  // namespace

SysfsHidBatteries::SysfsHidBatteries(QString sysfsRoot) : root_(std::move(sysfsRoot)) {}

std::vector<PropertyDictionary> SysfsHidBatteries::entries(const QString& registryClass) {
    // Each supply is listed under the first class only, as one accessory.
    if (registryClass != kFirstRegistryClass) return {};
    const QDir supplies(root_ + QStringLiteral("/class/power_supply"));
    std::vector<PropertyDictionary> entries;
    for (const QString& name : supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (auto entry = entryOf(supplies.filePath(name))) entries.push_back(std::move(*entry));
    }
    return entries;
}

std::optional<QString> SysfsHidBatteries::transportOfPath(const QString& devicePath) {
    static const QRegularExpression hidNode(
        QStringLiteral("^([0-9A-Fa-f]{4}):[0-9A-Fa-f]{4}:[0-9A-Fa-f]{4}\\."));
    // A USB device's folder ("1-3", "1-3.2") or a Bluetooth controller's ("hci0").
    static const QRegularExpression usbDevice(QStringLiteral("^usb\\d+$|^\\d+-\\d+(\\.\\d+)*$"));
    static const QRegularExpression bluetoothController(QStringLiteral("^hci\\d+$"));
    // The nearest part decides: a HID node's bus, then the device it hangs on.
    const QStringList parts = devicePath.split('/', Qt::SkipEmptyParts);
    for (auto part = parts.crbegin(); part != parts.crend(); ++part) {
        if (const auto match = hidNode.match(*part); match.hasMatch()) {
            if (match.captured(1) == kBluetoothBus) return QStringLiteral("Bluetooth");
            if (match.captured(1) == kUsbBus) return QStringLiteral("USB");
            return std::nullopt;
        }
        if (bluetoothController.match(*part).hasMatch()) return QStringLiteral("Bluetooth");
        if (usbDevice.match(*part).hasMatch()) return QStringLiteral("USB");
    }
    return std::nullopt;
}

std::optional<QList<bool>> SysfsHidBatteries::capabilityBits(const QString& text) {
    static const QRegularExpression word(QStringLiteral("^[0-9A-Fa-f]{1,%1}$").arg(kBitsPerWord / 4));
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) return std::nullopt;
    QList<bool> bits;
    // The last word holds the lowest bits.
    for (auto it = words.crbegin(); it != words.crend(); ++it) {
        if (!word.match(*it).hasMatch()) return std::nullopt;
        const quint64 value = it->toULongLong(nullptr, 16);
        for (int bit = 0; bit < kBitsPerWord; ++bit) bits.append((value >> bit) & 1);
    }
    return bits;
}
