#include "platform/sysfs_text.h"

#include <QFile>

namespace SysfsText {

std::optional<QString> readLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    constexpr qint64 kLargestValueBytes = 4096;
    const QByteArray bytes = file.read(kLargestValueBytes);
    if (bytes.isNull()) return std::nullopt;
    const int newline = bytes.indexOf('\n');
    return QString::fromUtf8(newline >= 0 ? bytes.left(newline) : bytes).trimmed();
}

std::optional<qint64> readInteger(const QString& path) {
    auto text = readLine(path);
    if (!text || text->isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace SysfsText
