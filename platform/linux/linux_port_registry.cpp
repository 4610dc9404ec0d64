/*
 * Builds the list of USB-C port services from the folders under class/typec, reading them anew at
 * each request. Port numbers are collected and sorted first, then each port's partner folder and
 * power role decide its properties and its power-source feature.
 */
#include "platform/linux/linux_port_registry.h"

#include "platform/sysfs_text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kUsbCClass = QStringLiteral("AppleHPMInterfaceType10");
const QString kPowerSourceFeature = QStringLiteral("IOPortFeaturePowerSource");

// The registry numbers ports from 1, the kernel from 0.
constexpr qint64 kFirstPortNumber = 1;

// Port folders in numeric order (port10 after port9).
std::vector<int> portIndexes(const QDir& typec) {
    // The anchors keep out siblings such as "port0-partner", which would otherwise list port 0
    // twice.
    static const QRegularExpression portName(QStringLiteral("^port(\\d+)$"));
    std::vector<int> indexes;
    for (const QString& name : typec.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto match = portName.match(name);
        bool ok = false;
        const int index = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        // Digits too large for an int leave ok false, and that folder is skipped.
        if (ok) indexes.push_back(index);
    }
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

}  // namespace

LinuxPortRegistry::LinuxPortRegistry(QString sysfsRoot)
    : typecFolder_(std::move(sysfsRoot) + "/class/typec") {}

std::optional<std::vector<PortRegistry::Service>> LinuxPortRegistry::services(const QString& registryClass) {
    std::vector<Service> services;
    // Another class gets an empty list, not an empty optional; so does a machine without the typec
    // folder.
    if (registryClass != kUsbCClass) return services;
    const QDir typec(typecFolder_);
    for (const int index : portIndexes(typec)) {
        const QString port = QStringLiteral("port%1").arg(index);
        const bool isConnected = QFileInfo(typec.filePath(port + "-partner")).isDir();
        // The role in use is the bracketed one: "source [sink]".
        const auto powerRole = SysfsText::readLine(typec.filePath(port + "/power_role"));
        // An unreadable role counts as not sink, so the port is still listed, but without the
        // feature.
        const bool isSink = powerRole && powerRole->contains(QStringLiteral("[sink]"));

        Service service;
        service.properties["PortNumber"] = PropertyValue::signedInteger(index + kFirstPortNumber);
        service.properties["ConnectionActive"] = PropertyValue::boolean(isConnected);
        // For example, port0 with a partner and "source [sink]" becomes number 1, active, with the
        // feature; with "[source] sink" it is active without it.
        if (isConnected && isSink) service.descendantClasses.append(kPowerSourceFeature);
        services.push_back(std::move(service));
    }
    return services;
}
