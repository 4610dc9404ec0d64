/*
 * Locates the bundle folder and the helper's descriptor, and checks whether a path leads to an
 * executable within a bundle, asking the file system anew at each call.
 */
#include "platform/app_bundle.h"

#include "platform/helper_protocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace AppBundle {

QString folder() {
    const QString appDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(appDir + "/" + QString::fromUtf8(HelperInfo::launchDaemonsFolder)).isDir()) return appDir;
    return QDir::cleanPath(appDir + "/" + QStringLiteral(KESTRIN_BUNDLE_FROM_BINARY));
}

QString helperDescriptorPath(const QString& bundle) {
    return bundle + "/" + QString::fromUtf8(HelperInfo::launchDaemonsFolder) + "/" +
           QString::fromUtf8(HelperInfo::plistName);
}

bool holdsExecutable(const QString& bundle, const QString& relative) {
    if (relative.isEmpty()) return false;
    // canonicalFilePath gives an empty string for a path that does not exist, so a missing bundle
    // or target ends in false.
    QString root = QFileInfo(bundle).canonicalFilePath();
    if (root.isEmpty()) return false;
    // Without the closing slash, a bundle /opt/app would also match /opt/app-old/tool.
    if (!root.endsWith('/')) root += '/';
    // Joined as text: an absolute "BundleProgram" still names a path under the bundle.
    const QString resolved = QFileInfo(bundle + "/" + relative).canonicalFilePath();
    if (resolved.isEmpty() || !resolved.startsWith(root)) return false;
    const QFileInfo target(resolved);
    return target.isFile() && target.isExecutable();
}

}  // namespace AppBundle
