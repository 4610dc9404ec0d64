/*
 * Answers sysctl-style names and a few other machine questions from Linux files and clocks.
 * sysctlString and sysctlInt match a fixed set of names and pass each to a private reader; an
 * unknown name gives nothing. The three root paths are the only state, so each call opens and
 * parses its source again. Missing or malformed data gives nullopt, except that operatingSystem
 * falls back to "Linux" with an empty version and systemUptimeSeconds to 0.
 */
#include "platform/linux/linux_system_facts.h"

#include "platform/sysfs_text.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <ctime>

namespace {

// Parses a CPU list such as "0-3,8,10-11" into its CPU numbers; nothing when malformed.
std::optional<QList<int>> parseCpuList(const QString& text) {
    QList<int> cpus;
    for (const QString& part : text.trimmed().split(',', Qt::SkipEmptyParts)) {
        const QStringList bounds = part.split('-');
        bool okLow = false;
        bool okHigh = true;
        const int low = bounds.value(0).toInt(&okLow);
        const int high = bounds.size() == 2 ? bounds[1].toInt(&okHigh) : low;
        // A single number such as "8" has one bound, so high equals low; "0-3" gives 0, 1, 2 and
        // 3. One bad part rejects the whole list, and the span limit keeps a corrupt range from
        // filling memory with CPU numbers.
        if (!okLow || !okHigh || bounds.size() > 2 || high < low || high - low > 4096) return std::nullopt;
        for (int cpu = low; cpu <= high; ++cpu) cpus.append(cpu);
    }
    // An empty list file counts as malformed, so physicalCores reports nothing instead of zero
    // cores.
    if (cpus.isEmpty()) return std::nullopt;
    return cpus;
}

}  // namespace

LinuxSystemFacts::LinuxSystemFacts(QString sysfsRoot, QString procRoot, QString etcRoot)
    : sysfs_(std::move(sysfsRoot)), proc_(std::move(procRoot)), etc_(std::move(etcRoot)) {}

std::optional<QString> LinuxSystemFacts::model() const {
    if (auto product = SysfsText::readLine(sysfs_ + "/class/dmi/id/product_name")) {
        // An empty DMI name falls through to the device tree instead of being returned as the
        // model.
        if (!product->isEmpty()) return product;
    }
    // ARM boards name themselves in the device tree (NUL-terminated).
    if (auto deviceTree = SysfsText::readLine(sysfs_ + "/firmware/devicetree/base/model")) {
        QString text = *deviceTree;
        text.remove(QChar(0));
        if (!text.trimmed().isEmpty()) return text.trimmed();
    }
    return std::nullopt;
}

std::optional<QString> LinuxSystemFacts::cpuBrand() const {
    QFile file(proc_ + "/cpuinfo");
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // x86 says "model name"; some ARM kernels say "Model" or "Hardware".
    for (const char* key : {"model name", "Model", "Hardware", "cpu model"}) {
        // The keys form the outer loop, so their order is a ranking: a "model name" line anywhere
        // in the file wins over an earlier "Hardware" line.
        for (const QString& line : lines) {
            const int colon = line.indexOf(':');
            // The whole key must match, case included, so the numeric "model" line of x86 is not
            // taken for "Model".
            if (colon < 0 || line.left(colon).trimmed() != key) continue;
            const QString value = line.mid(colon + 1).simplified();
            if (!value.isEmpty()) return value;
        }
    }
    return std::nullopt;
}

// Counts distinct physical cores among the CPUs of a list file (all online CPUs, or one core type).
std::optional<qint64> LinuxSystemFacts::physicalCores(const QString& cpuListFile) const {
    auto listText = SysfsText::readLine(cpuListFile);
    if (!listText) return std::nullopt;
    auto cpus = parseCpuList(*listText);
    if (!cpus) return std::nullopt;
    // Hyperthreads of one core share a key: two CPUs with package 0 and core 3 both insert "0:3"
    // and count once. The package is part of the key because core ids repeat from one package to
    // the next.
    QSet<QString> cores;
    for (int cpu : *cpus) {
        const QString topology = sysfs_ + QString("/devices/system/cpu/cpu%1/topology/").arg(cpu);
        auto package = SysfsText::readInteger(topology + "physical_package_id");
        auto core = SysfsText::readInteger(topology + "core_id");
        // Without topology every logical CPU counts as its own core.
        cores.insert(package && core ? QString("%1:%2").arg(*package).arg(*core) : QString("cpu%1").arg(cpu));
    }
    return static_cast<qint64>(cores.size());
}

std::optional<qint64> LinuxSystemFacts::memoryBytes() const {
    QFile file(proc_ + "/meminfo");
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (!line.startsWith("MemTotal:")) continue;
        const QStringList fields = line.mid(9).simplified().split(' ');
        bool ok = false;
        const qint64 kilobytes = fields.value(0).toLongLong(&ok);
        // "MemTotal: 16384 kB" splits into "16384" and "kB" and gives 16777216 bytes. Another unit
        // or a count of zero is refused, since the factor 1024 would not fit it.
        if (!ok || kilobytes <= 0 || fields.value(1) != "kB") return std::nullopt;
        return kilobytes * 1024;
    }
    return std::nullopt;
}

std::optional<QString> LinuxSystemFacts::sysctlString(const QString& name) {
    if (name == "hw.model") return model();
    if (name == "machdep.cpu.brand_string") return cpuBrand();
    return std::nullopt;
}

std::optional<qint64> LinuxSystemFacts::sysctlInt(const QString& name) {
    const QString cpuRoot = sysfs_ + "/devices/system/cpu/online";
    if (name == "hw.physicalcpu") return physicalCores(cpuRoot);
    // Hybrid processors list their performance and efficiency CPUs separately.
    if (name == "hw.perflevel0.physicalcpu") return physicalCores(sysfs_ + "/devices/cpu_core/cpus");
    if (name == "hw.perflevel1.physicalcpu") return physicalCores(sysfs_ + "/devices/cpu_atom/cpus");
    if (name == "hw.memsize") return memoryBytes();
    return std::nullopt;
}

std::optional<qint64> LinuxSystemFacts::bootTimeSeconds() {
    // A moved /proc root means a test tree: take its btime rather than this machine's clock.
    if (proc_ != "/proc") {
        QFile file(proc_ + "/stat");
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
            if (!line.startsWith("btime ")) continue;
            bool ok = false;
            const qint64 seconds = line.mid(6).trimmed().toLongLong(&ok);
            if (ok) return seconds;
        }
        return std::nullopt;
    }
    timespec boot{};
    if (clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return std::nullopt;
    // Wall clock minus time since boot: at 1700000000 with 5000 seconds since boot the answer is
    // 1699995000. CLOCK_BOOTTIME also counts suspended time, so sleeping does not move the result.
    // Both values are cut to whole seconds, so two calls can differ by one.
    return static_cast<qint64>(std::time(nullptr)) - static_cast<qint64>(boot.tv_sec);
}

SystemFacts::OperatingSystem LinuxSystemFacts::operatingSystem() {
    OperatingSystem system{"Linux", ""};
    QFile file(etc_ + "/os-release");
    if (!file.open(QIODevice::ReadOnly)) return system;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        const int equals = line.indexOf('=');
        if (equals <= 0) continue;
        QString value = line.mid(equals + 1).trimmed();
        // The size test keeps a lone quote character out, because chopped(1) must not be called on
        // the empty text that mid(1) would leave.
        if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')))
            value = value.mid(1).chopped(1);
        const QString key = line.left(equals).trimmed();
        // An empty NAME keeps the "Linux" fallback. Only a name marks the result as read; a
        // VERSION_ID alone does not.
        if (key == "NAME" && !value.isEmpty()) {
            system.name = value;
            system.read = true;
        }
        if (key == "VERSION_ID") system.version = value;
    }
    return system;
}

double LinuxSystemFacts::systemUptimeSeconds() {
    timespec boot{};
    if (clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return 0;
    // The nanoseconds add the fraction: 12 s and 500000000 ns give 12.5.
    return static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9;
}
