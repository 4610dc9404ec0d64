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

// The container serves only when it is the user's own folder, reached without a link in its place
// and under a parent no other user can write; one open to others is made private (0700) first, and
// another user's is never used. The snapshot is never written or read through a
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
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (descriptor_ >= 0) ::close(descriptor_);
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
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

// Whether another user could remove or rename the user's entries in the folder open as `folder`:
// a folder of someone other than the user or root, or one that others (or a group not the user's
// own) may write, unless it is sticky (as /tmp is: there only an entry's owner moves it). Such a
// folder could swap the container for a link or a folder of its own.
bool isWritableByOthers(int folder) {
    struct stat status {};
    if (::fstat(folder, &status) != 0) return true;
    if (status.st_uid != ::geteuid() && status.st_uid != 0) return true;
    if ((status.st_mode & S_ISVTX) != 0) return false;
    if ((status.st_mode & S_IWOTH) != 0) return true;
    return (status.st_mode & S_IWGRP) != 0 && status.st_gid != ::getegid();
}

// The container, opened, when it is this user's own; made private (mode 0700) when it was looser.
// Anyone else's folder, or one that cannot be made private, is refused: another user could place a
// link or a file of their own in it. The last step is never taken through a link (a link planted
// in its place would hand its target to the chmod and the write), and a parent another user can
// write is refused, as its entry could be swapped at any time. With `make`, a missing container is
// made first, with mode 0700, under the parent already opened (its parents as usual).
Descriptor openContainer(const QString& folder, bool make) {
    const QFileInfo info(folder);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty()) return Descriptor();
    const QString parentPath = info.absolutePath();
    if (make && !QFileInfo(parentPath).isDir() && !QDir().mkpath(parentPath)) return Descriptor();
    const Descriptor parent(::open(QFile::encodeName(parentPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.isOpen() || isWritableByOthers(parent.get())) return Descriptor();
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    Descriptor container(::openat(parent.get(), name.constData(), kFlags));
    if (!container.isOpen() && errno == ENOENT && make) {
        if (::mkdirat(parent.get(), name.constData(), kPrivateFolderMode) != 0 && errno != EEXIST) return Descriptor();
        container = Descriptor(::openat(parent.get(), name.constData(), kFlags));
    }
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
