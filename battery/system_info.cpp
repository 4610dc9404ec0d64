/*
 * Turns raw system facts into the short texts shown to the user, with a dash where a fact is
 * missing. Functions without parameters fetch the facts and pass them to rules that work on given
 * values alone, so the rules can be run with any input.
 */
#include "battery/system_info.h"

#include "battery/rounding.h"
#include "platform/localization.h"
#include "platform/platform.h"
#include "platform/system_facts.h"

#include <ctime>

namespace SystemInfo {

namespace {
constexpr double kBytesPerGigabyte = 1024.0 * 1024.0 * 1024.0;
constexpr qint64 kSecondsPerMinute = 60;
constexpr qint64 kSecondsPerHour = 3600;
constexpr qint64 kSecondsPerDay = 86400;
const QString kDash = QString::fromUtf8("—");
}  // namespace

std::optional<QString> sysctlString(const QString& name) {
    return Platform::systemFacts().sysctlString(name);
}

std::optional<qint64> sysctlInt(const QString& name) {
    return Platform::systemFacts().sysctlInt(name);
}

std::optional<qint64> uptimeFromBoot(std::optional<qint64> bootSeconds, qint64 nowSeconds) {
    // A boot time below 1 counts as unknown. An uptime below 1 does too, as when the clock was set
    // back behind the boot time; uptimeText() then uses the system's own counter.
    if (!bootSeconds || *bootSeconds < 1) return std::nullopt;
    const qint64 uptime = nowSeconds - *bootSeconds;
    if (uptime < 1) return std::nullopt;
    return uptime;
}

std::optional<qint64> bootUptimeSeconds() {
    return uptimeFromBoot(Platform::systemFacts().bootTimeSeconds(), static_cast<qint64>(std::time(nullptr)));
}

QString coresText(std::optional<qint64> performance, std::optional<qint64> efficiency,
                  std::optional<qint64> physical) {
    // Both counts are needed for the split form: 8 and 4 give "12-core (8P + 4E)". With just one
    // of them, the physical count is used.
    if (performance && efficiency) {
        return localized("%lld-core (%lldP + %lldE)", {*performance + *efficiency, *performance, *efficiency});
    }
    if (physical) return localized("%lld-core", {*physical});
    return kDash;
}

QString memoryText(std::optional<qint64> bytes) {
    if (!bytes || *bytes < 1) return kDash;
    // 17179869184 bytes divided by 1024^3 give "16 GB"; 15.4 would round to "15 GB".
    return QString("%1 GB").arg(roundHalfAwayFromZero(static_cast<double>(*bytes) / kBytesPerGigabyte));
}

QString uptimeText(qint64 seconds) {
    // % and / bind equally, from left to right: 273900 s is 3 days with 14700 s left, and 14700 /
    // 3600 gives "3d 4h".
    if (seconds >= kSecondsPerDay)
        return localized("%lldd %lldh",
                         {seconds / kSecondsPerDay, seconds % kSecondsPerDay / kSecondsPerHour});
    if (seconds < kSecondsPerHour) return localized("%lldm", {seconds / kSecondsPerMinute});
    return localized("%lldh %lldm",
                     {seconds / kSecondsPerHour, seconds % kSecondsPerHour / kSecondsPerMinute});
}

QString model() {
    // The first call fixes the value for the whole process, and that includes the dash when the
    // lookup found nothing.
    static const QString value = sysctlString("hw.model").value_or(kDash);
    return value;
}

QString chip() {
    static const QString value = sysctlString("machdep.cpu.brand_string").value_or(kDash);
    return value;
}

QString cores() {
    static const QString value =
        coresText(sysctlInt("hw.perflevel0.physicalcpu"), sysctlInt("hw.perflevel1.physicalcpu"),
                  sysctlInt("hw.physicalcpu"));
    return value;
}

QString memory() {
    static const QString value = memoryText(sysctlInt("hw.memsize"));
    return value;
}

QString macOSVersion() {
    const SystemFacts::OperatingSystem system = Platform::systemFacts().operatingSystem();
    return system.version.isEmpty() ? system.name : system.name + " " + system.version;
}

QString uptimeText() {
    const auto fromBoot = bootUptimeSeconds();
    const qint64 seconds =
        fromBoot ? *fromBoot : static_cast<qint64>(Platform::systemFacts().systemUptimeSeconds());
    return uptimeText(seconds);
}

}  // namespace SystemInfo
