#include "platform/quarantine.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

// Tries the set-aside names in turn with `place`; a name that is taken is worth another try, any
// other failure repeats itself.
std::optional<QString> placeAside(const QString& path, Date now, const std::function<bool(const QString&)>& place) {
    const QFileInfo info(path);
    const QString stamp = now.iso8601().replace(':', '-');
    const QString stem = info.absolutePath() + "/" + info.completeBaseName() + ".corrupt-" + stamp;
    for (int attempt = 1; attempt <= kQuarantineNameAttempts; ++attempt) {
        const QString aside = stem + (attempt == 1 ? QString() : QString("-%1").arg(attempt)) + ".json";
        if (place(aside)) return aside;
        if (!QFileInfo::exists(aside)) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> quarantineCorruptFile(const QString& path, Date now) {
    // QFile::rename never replaces an existing file.
    return placeAside(path, now, [&](const QString& aside) { return QFile::rename(path, aside); });
}

std::optional<QString> setAsideCorruptCopy(const QString& path, const QByteArray& bytes, Date now) {
    return placeAside(path, now, [&](const QString& aside) {
        QFile copy(aside);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
        if (copy.write(bytes) == bytes.size() && copy.flush()) return true;
        // A copy cut short is no copy; closing it first, since a failed flush keeps QFile from
        // removing an open file.
        copy.close();
        QFile::remove(aside);
        // Gone again, so no other name is tried: it would fail alike.
        return false;
    });
}
