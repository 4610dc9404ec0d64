/*
 * Reads files with outside names without ever waiting on them, and decodes pictures from the bytes
 * so read. read() checks the file type both by name and on the open descriptor, then reads up to a
 * limit. image() builds on it, so the picture decoder works on memory and never opens the path
 * itself.
 */
#include "platform/outside_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace OutsideFile {

namespace {

constexpr qint64 kLargestImageBytes = 8 << 20;

}  // namespace

// A file longer than the limit is cut without notice, so a caller that must know asks for one byte
// more. A limit of 0 gives an empty array for a readable file, not nothing.
std::optional<QByteArray> read(const QString& path, qint64 limit) {
    if (limit < 0) return std::nullopt;
    const QByteArray name = QFile::encodeName(path);
    // Asked before opening, so nothing else (a device, whose open may act) is opened at all.
    struct stat named {};
    if (::stat(name.constData(), &named) != 0 || !S_ISREG(named.st_mode)) return std::nullopt;
    // Without waiting even if the name was replaced since: a FIFO then opens at once and is refused.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(descriptor);
        return std::nullopt;
    }
    QByteArray bytes;
    constexpr qint64 kChunk = 64 * 1024;
    for (;;) {
        // The array holds exactly the bytes read so far at the top of each round. With a limit of
        // 100000 the first round asks for 65536 bytes and, if it gets them, the next for 34464.
        const qint64 room = limit - bytes.size();
        if (room <= 0) break;
        const qsizetype start = bytes.size();
        const qint64 wanted = std::min(room, kChunk);
        bytes.resize(start + wanted);
        const ssize_t count = ::read(descriptor, bytes.data() + start, static_cast<size_t>(wanted));
        if (count < 0 && errno == EINTR) {
            // An interrupted read delivered nothing, so the space made for it is taken back before
            // trying again.
            bytes.resize(start);
            continue;
        }
        if (count < 0) {
            ::close(descriptor);
            return std::nullopt;
        }
        // A read may deliver less than was asked for; the unused rest is cut off, and a count of 0
        // means the end of the file.
        bytes.resize(start + count);
        if (count == 0) break;
    }
    ::close(descriptor);
    return bytes;
}

QImage image(const QString& path, int largestSide) {
    // The extra byte tells a file that is too large from one of exactly 8 MiB, so an oversized
    // picture is refused and not decoded from a cut copy.
    const std::optional<QByteArray> bytes = read(path, kLargestImageBytes + 1);
    if (!bytes || bytes->size() > kLargestImageBytes || largestSide <= 0) return {};
    QBuffer buffer;
    buffer.setData(*bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    const QSize natural = reader.size();
    // A drawing is scaled up as well as down, while other pictures are only scaled down. With a
    // side of 256, a 64x32 drawing becomes 256x128 but a 64x32 bitmap keeps its size.
    const bool drawing = reader.format().startsWith("svg");
    if (natural.isValid() && (drawing || natural.width() > largestSide || natural.height() > largestSide))
        reader.setScaledSize(natural.scaled(largestSide, largestSide, Qt::KeepAspectRatio));
    return reader.read();
}

}  // namespace OutsideFile
