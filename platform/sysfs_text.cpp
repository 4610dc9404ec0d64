#include "platform/sysfs_text.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace SysfsText {

namespace {
// The longest value read; a file that goes on (a link to an endless device) is cut there.
constexpr qint64 kLargestValueBytes = 4096;
}  // namespace

std::optional<QString> readLine(const QString& path) {
    bool isMissing = false;
    return readLine(path, isMissing);
}

std::optional<QString> readLine(const QString& path, bool& isMissing) {
    // Plain system calls: a battery reading reads a few dozen of these files, and the open, read
    // and close are all the work there is.
    const QByteArray name = QFile::encodeName(path);
    int descriptor = -1;
    do {
        descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (descriptor < 0 && errno == EINTR);
    isMissing = descriptor < 0 && errno == ENOENT;
    if (descriptor < 0) return std::nullopt;
    char buffer[kLargestValueBytes];
    ssize_t length = -1;
    do {
        length = ::read(descriptor, buffer, sizeof buffer);
    } while (length < 0 && errno == EINTR);
    ::close(descriptor);
    // A folder where a value belongs, or a driver that fails the read, gives nothing.
    if (length < 0) return std::nullopt;
    const QByteArray bytes(buffer, static_cast<qsizetype>(length));
    const qsizetype newline = bytes.indexOf('\n');
    return QString::fromUtf8(newline >= 0 ? bytes.left(newline) : bytes).trimmed();
}

std::optional<qint64> parseInteger(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<qint64> readInteger(const QString& path) {
    return parseInteger(readLine(path));
}

}  // namespace SysfsText
