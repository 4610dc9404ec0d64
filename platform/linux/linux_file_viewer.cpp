/*
 * Asks the file manager over D-Bus to show a file, and falls back to opening its folder when there
 * is no bus or the call ends in an error, a time-out included.
 */
#include "platform/linux/linux_file_viewer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace LinuxFileViewer {

void reveal(const QString& path, const QDBusConnection& bus, const std::function<void(const QUrl&)>& openFolder) {
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, kShowItems);
    // The file goes only as a URI inside the message, never into a command line.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMilliseconds));
    // The lambda keeps copies because reveal() has returned by the time it runs. The watcher has
    // no parent, so it must delete itself.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, folder, openFolder] {
        if (watcher->isError()) openFolder(folder);
        watcher->deleteLater();
    });
}

void openWithDefaultApplication(const QUrl& url) {
    QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

}  // namespace LinuxFileViewer
