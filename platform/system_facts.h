#pragma once

#include <QString>

#include <optional>

// Facts about the machine, asked for by the names of the system-control values a Mac has
// ("hw.model", "machdep.cpu.brand_string", "hw.physicalcpu", "hw.perflevel0.physicalcpu",
// "hw.perflevel1.physicalcpu", "hw.memsize"). Each backend answers the names it has a source for.
class SystemFacts {
public:
    struct OperatingSystem {
        QString name;     // "macOS", or the Linux distribution's name
        QString version;  // "14.5.0", or the distribution's version
        bool read = false;  // the name is the system's own, not the fallback
    };

    virtual ~SystemFacts() = default;
    virtual std::optional<QString> sysctlString(const QString& name) = 0;
    virtual std::optional<qint64> sysctlInt(const QString& name) = 0;
    // Seconds since 1970 at which the system started; nothing when unknown.
    virtual std::optional<qint64> bootTimeSeconds() = 0;
    virtual OperatingSystem operatingSystem() = 0;
    // Seconds since the system started, from a monotonic source.
    virtual double systemUptimeSeconds() = 0;
};
