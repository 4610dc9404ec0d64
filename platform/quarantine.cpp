#include "platform/quarantine.h"

#include <QFile>
#include <QFileInfo>

std::optional<QString> quarantineCorruptFile(const QString& path, Date now) {
    const QFileInfo info(path);
    const QString stamp = now.iso8601().replace(':', '-');
    const QString stem = info.absolutePath() + "/" + info.completeBaseName() + ".corrupt-" + stamp;
    for (int attempt = 1; attempt <= kQuarantineNameAttempts; ++attempt) {
        const QString aside = stem + (attempt == 1 ? QString() : QString("-%1").arg(attempt)) + ".json";
        // QFile::rename never replaces an existing file.
        if (QFile::rename(path, aside)) return aside;
        // Only a taken name is worth another try; any other failure repeats itself.
        if (!QFileInfo::exists(aside)) return std::nullopt;
    }
    return std::nullopt;
}
