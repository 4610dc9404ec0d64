#include "widgetdata/widget_snapshot_file.h"

#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Larger than any snapshot the application writes, so a foreign file is never read whole.
constexpr qint64 kLargestFileBytes = 1 << 20;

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

// The container is private to this user: made with mode 0700 (its parents as usual).
bool makeContainer(const QString& folder) {
    if (QFileInfo(folder).isDir()) return true;
    const QFileInfo info(folder);
    if (!QDir().mkpath(info.absolutePath())) return false;
    return QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

namespace WidgetSnapshotFile {

std::optional<QString> fileURL() {
    const std::optional<QString> folder = containerFolder();
    if (!folder) return std::nullopt;
    return *folder + QLatin1Char('/') + QLatin1String(kFileName);
}

bool write(const WidgetSnapshot& snapshot) {
    const std::optional<QString> path = fileURL();
    if (!path) return false;
    if (!makeContainer(QFileInfo(*path).absolutePath())) return false;
    return AtomicFile::write(*path, snapshot.toJson());
}

std::optional<WidgetSnapshot> read() {
    const std::optional<QString> path = fileURL();
    if (!path) return std::nullopt;
    QFile file(*path);
    if (!QFileInfo(file).isFile() || file.size() > kLargestFileBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file may grow after its size was asked: read one byte past the limit and refuse what reaches it.
    const QByteArray bytes = file.read(kLargestFileBytes + 1);
    if (bytes.size() > kLargestFileBytes) return std::nullopt;
    return WidgetSnapshot::fromJson(bytes);
}

}  // namespace WidgetSnapshotFile
