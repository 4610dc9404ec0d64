#include "widgetdata/widget_snapshot_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

// The container serves only when it is the user's own folder; one open to others is made private
// (0700) first, and another user's is never used. The snapshot is never written or read through a
// link placed under its name: it is written to a new file renamed over the name (a link there is
// replaced, its target left alone), and only a regular file of the user's own is read.
namespace {

// Larger than any snapshot the application writes, so a foreign file is never read whole.
constexpr qint64 kLargestFileBytes = 1 << 20;
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr int kTemporaryNameAttempts = 16;

std::optional<QString> containerFolder() {
    if (qEnvironmentVariableIsSet("KESTRIN_GROUP_DIR")) {
        const QString chosen = qEnvironmentVariable("KESTRIN_GROUP_DIR");
        if (chosen.isEmpty() || !QDir::isAbsolutePath(chosen)) return std::nullopt;
        return QDir::cleanPath(chosen);
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return std::nullopt;
    return QDir::cleanPath(data + QStringLiteral("/Kestrin/group"));
}

// One open descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }

    int get() const { return descriptor_; }
    bool isOpen() const { return descriptor_ >= 0; }
    // Closes it, telling whether the close succeeded (a delayed write error shows there).
    bool close() { return ::close(std::exchange(descriptor_, -1)) == 0; }

private:
    int descriptor_;
};

// The container, opened, when it is this user's own; made private (mode 0700) when it was looser.
// Anyone else's folder, or one that cannot be made private, is refused: another user could place a
// link or a file of their own in it. With `make`, a missing container is made first, with mode 0700
// (its parents as usual).
Descriptor openContainer(const QString& folder, bool make) {
    if (make && !QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(QFileInfo(folder).absolutePath())) return Descriptor();
        if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) return Descriptor();
    }
    Descriptor container(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!container.isOpen()) return Descriptor();
    struct stat status {};
    if (::fstat(container.get(), &status) != 0 || status.st_uid != ::geteuid()) return Descriptor();
    if ((status.st_mode & 07777) != kPrivateFolderMode && ::fchmod(container.get(), kPrivateFolderMode) != 0)
        return Descriptor();
    return container;
}

bool writeAll(int descriptor, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::write(descriptor, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (count < 0 && errno == EINTR) continue;
        // A write cut short (a full disk) is the failure it is.
        if (count <= 0) return false;
        written += count;
    }
    return true;
}

// Writes `bytes` to a new file in the container and renames it over the snapshot's name: a link of
// that name is replaced, never followed, and a reader sees the old file or the new one.
bool replaceSnapshot(int container, const QByteArray& bytes) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const QByteArray temporary = QByteArray(".") + WidgetSnapshotFile::kFileName + '.' +
                                     QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        Descriptor file(::openat(container, temporary.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
        if (!file.isOpen()) {
            if (errno == EEXIST) continue;
            return false;
        }
        const bool written = writeAll(file.get(), bytes) && ::fsync(file.get()) == 0 && file.close();
        if (written && ::renameat(container, temporary.constData(), container, WidgetSnapshotFile::kFileName) == 0)
            return true;
        ::unlinkat(container, temporary.constData(), 0);
        return false;
    }
    return false;
}

}  // namespace

namespace WidgetSnapshotFile {

std::optional<QString> fileURL() {
    const std::optional<QString> folder = containerFolder();
    if (!folder) return std::nullopt;
    return *folder + QLatin1Char('/') + QLatin1String(kFileName);
}

bool write(const WidgetSnapshot& snapshot) {
    const std::optional<QString> folder = containerFolder();
    if (!folder) return false;
    const Descriptor container = openContainer(*folder, true);
    if (!container.isOpen()) return false;
    return replaceSnapshot(container.get(), snapshot.toJson());
}

std::optional<WidgetSnapshot> read() {
    const std::optional<QString> folder = containerFolder();
    if (!folder) return std::nullopt;
    const Descriptor container = openContainer(*folder, false);
    if (!container.isOpen()) return std::nullopt;
    // Never through a link, never waiting on a FIFO: a regular file of this user's only.
    Descriptor file(::openat(container.get(), kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) return std::nullopt;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        status.st_size > kLargestFileBytes)
        return std::nullopt;
    // The file may grow after its size was asked: read one byte past the limit and refuse what reaches it.
    QByteArray bytes(kLargestFileBytes + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(file.get(), bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::nullopt;
        if (count == 0) break;
        filled += count;
    }
    if (filled > kLargestFileBytes) return std::nullopt;
    bytes.truncate(filled);
    return WidgetSnapshot::fromJson(bytes);
}

}  // namespace WidgetSnapshotFile
