/*
 * Walks the bus folder in name order and builds one entry per device folder, passing each file's
 * text through `hexIdentifier` or `nonEmpty`, so that a bad value empties its own field but does
 * not drop the device.
 */
#include "platform/linux/sysfs_usb_devices.h"

#include "platform/sysfs_text.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// A USB identifier: one to four hex digits.
std::optional<qint64> hexIdentifier(const std::optional<QString>& text) {
    // The pattern is checked first because the conversion alone would also take a sign or a "0x"
    // prefix. "046d" gives 1133.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,4}$"));
    if (!text || !hex.match(*text).hasMatch()) return std::nullopt;
    return text->toLongLong(nullptr, 16);
}

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

SysfsUsbDevices::SysfsUsbDevices(QString sysfsRoot) : root_(std::move(sysfsRoot)) {}

QList<UsbDeviceEntry> SysfsUsbDevices::attached(const QString& deviceClass) {
    if (deviceClass != kDeviceClass) return {};
    const QDir devices(root_ + QStringLiteral("/bus/usb/devices"));
    QList<UsbDeviceEntry> entries;
    for (const QString& name : devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name.contains(':')) continue;  // an interface of a device
        const QString folder = devices.filePath(name) + '/';
        // The initialisers go by position, with the product id last. Both ids have the same type,
        // so swapping them would still compile.
        entries.append(UsbDeviceEntry{hexIdentifier(SysfsText::readLine(folder + "idVendor")),
                                      nonEmpty(SysfsText::readLine(folder + "product")),
                                      nonEmpty(SysfsText::readLine(folder + "serial")),
                                      hexIdentifier(SysfsText::readLine(folder + "idProduct"))});
    }
    return entries;
}
