// Prints what one battery reading costs on the Linux backends over a sysfs tree, beside the floor:
// the same supply files opened, read and closed with plain system calls, and the folder listed
// once. The ratio shows how much the reading adds to the file reads themselves.
// A figure for people, not a test: it asserts nothing.
//   kestrin_reading_bench [SYSFS_ROOT ...]   (default: every fixture tree of the tests with supplies)
#include "battery/battery_reader.h"
#include "platform/linux/linux_backends.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 2000;
constexpr int kWarmUpRounds = 50;
constexpr double kNanosecondsPerMillisecond = 1e6;
constexpr qint64 kNanosecondsPerSecond = 1000000000;

QStringList entriesOf(const QByteArray& folder) {
    QStringList names;
    DIR* listing = ::opendir(folder.constData());
    if (!listing) return names;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] != '.') names.append(QString::fromLocal8Bit(entry->d_name));
    }
    ::closedir(listing);
    return names;
}

// Every attribute file of every supply, as paths ready for open().
QList<QByteArray> supplyFiles(const QString& sysfsRoot) {
    QList<QByteArray> files;
    const QByteArray supplies = QFile::encodeName(sysfsRoot + "/class/power_supply");
    for (const QString& supply : entriesOf(supplies)) {
        const QByteArray folder = supplies + '/' + QFile::encodeName(supply);
        for (const QString& attribute : entriesOf(folder)) {
            const QByteArray path = folder + '/' + QFile::encodeName(attribute);
            if (QFileInfo(QFile::decodeName(path)).isFile()) files.append(path);
        }
    }
    return files;
}

// The floor: one listing and one open/read/close per file.
void plainReads(const QByteArray& supplies, const QList<QByteArray>& files) {
    DIR* listing = ::opendir(supplies.constData());
    if (listing) {
        while (::readdir(listing)) {
        }
        ::closedir(listing);
    }
    char buffer[4096];
    for (const QByteArray& path : files) {
        const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) continue;
        [[maybe_unused]] const ssize_t read = ::read(descriptor, buffer, sizeof buffer);
        ::close(descriptor);
    }
}

// The processor time of this thread: a busy machine's other work stretches the clock time of a
// file read far more than its processor time.
qint64 threadNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

template <typename Work>
double meanMilliseconds(Work work) {
    for (int i = 0; i < kWarmUpRounds; ++i) work();
    const qint64 start = threadNanoseconds();
    for (int i = 0; i < kRounds; ++i) work();
    return static_cast<double>(threadNanoseconds() - start) / kNanosecondsPerMillisecond / kRounds;
}

void measure(const QString& sysfsRoot) {
    if (!QDir(sysfsRoot).exists()) {
        std::printf("%s: no such folder\n", qPrintable(sysfsRoot));
        return;
    }
    const auto registry = LinuxBackends::batteryRegistry(sysfsRoot);
    const auto powerSources = LinuxBackends::powerSources(sysfsRoot);
    const auto lowPowerMode = LinuxBackends::lowPowerMode();
    const auto smc = LinuxBackends::smcClient(sysfsRoot);
    const BatteryReader::Backends backends{*registry, *powerSources, *lowPowerMode, *smc};
    BatteryReader::GateState gate;
    const Date now = Date::now();
    bool hasBattery = false;
    const double readingMs =
        meanMilliseconds([&] { hasBattery = BatteryReader::read(backends, gate, now).has_value(); });

    const QByteArray supplies = QFile::encodeName(sysfsRoot + "/class/power_supply");
    const QList<QByteArray> files = supplyFiles(sysfsRoot);
    const double floorMs = meanMilliseconds([&] { plainReads(supplies, files); });
    std::printf("%-16s one reading %.3f ms%s; plain reads of its %lld files %.3f ms; ratio %.1fx\n",
                qPrintable(QDir(sysfsRoot).dirName()), readingMs, hasBattery ? "" : " (no battery)",
                static_cast<long long>(files.size()), floorMs, floorMs > 0 ? readingMs / floorMs : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    // Only the files count here: no daemon is asked, as on a machine without UPower.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kestrin-reading-bench");
    QCoreApplication app(argc, argv);
    QStringList roots = app.arguments().mid(1);
    if (roots.isEmpty()) {
        const QDir fixtures(QStringLiteral(KESTRIN_SYSFS_FIXTURES));
        for (const QString& tree : fixtures.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (QDir(fixtures.filePath(tree) + "/class/power_supply").exists()) roots.append(fixtures.filePath(tree));
        }
    }
    std::printf("mean processor time of %d readings per tree, system bus absent\n", kRounds);
    for (const QString& root : roots) measure(root);
    return 0;
}
