#include "platform/quarantine.h"

#include <QFile>
#include <QFileInfo>

QString quarantineCorruptFile(const QString& path, Date now) {
    const QFileInfo info(path);
    const QString stamp = now.iso8601().replace(':', '-');
    const QString aside = info.absolutePath() + "/" + info.completeBaseName() + ".corrupt-" + stamp + ".json";
    QFile::rename(path, aside);
    return aside;
}
