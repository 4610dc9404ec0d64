#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Files named from outside the program: by another process (its environment, a desktop entry it
// launched from) or by the environment's folders. Such a name may lead to a FIFO, whose open blocks
// until someone writes, or to a device; so a file is opened only when it is a regular file, and
// without waiting: a name that leads anywhere else reads as no file. Links are followed (installed
// desktop entries are often links), since only what they lead to is read.
namespace OutsideFile {

// At most `limit` bytes from the start of the regular file at `path`; nothing when it is not a
// regular file or cannot be read.
std::optional<QByteArray> read(const QString& path, qint64 limit);

// The picture in the regular file at `path` (any format the image readers know, of at most
// 8 MiB), its longer side at most `largestSide` pixels; a drawing (SVG) is rendered at that
// size. A null image when there is none.
QImage image(const QString& path, int largestSide);

}  // namespace OutsideFile
