/*
 * Declares the Linux implementation of SystemFacts, whose public overrides choose a source and
 * whose private const readers parse it.
 */
#pragma once

#include "platform/system_facts.h"

// System facts from DMI, the device tree, /proc/cpuinfo, the CPU topology, /proc/meminfo,
// /etc/os-release and CLOCK_BOOTTIME.
class LinuxSystemFacts final : public SystemFacts {
public:
    // procRoot has to be spelled exactly "/proc" for bootTimeSeconds to use the system clock; any
    // other spelling, even "/proc/", makes it read btime from the stat file.
    LinuxSystemFacts(QString sysfsRoot, QString procRoot, QString etcRoot);

    std::optional<QString> sysctlString(const QString& name) override;
    std::optional<qint64> sysctlInt(const QString& name) override;
    std::optional<qint64> bootTimeSeconds() override;
    OperatingSystem operatingSystem() override;
    double systemUptimeSeconds() override;

private:
    std::optional<QString> model() const;
    std::optional<QString> cpuBrand() const;
    std::optional<qint64> physicalCores(const QString& cpuListFile) const;
    std::optional<qint64> memoryBytes() const;

    QString sysfs_;
    QString proc_;
    QString etc_;
};
