#include "platform/file_viewer.h"

#include "platform/linux/linux_file_viewer.h"
#include "platform/platform.h"

#include <QDBusConnection>
#include <QUrl>

#include <cstdio>

namespace Platform {

void revealInFileViewer(const QString& path) {
    if (backend() == Backend::Sim) {
        // The simulated machine has no file manager of its own: the request is only noted.
        const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
        std::fprintf(stderr, "[qa] reveal %s\n", uri.constData());
        return;
    }
    LinuxFileViewer::reveal(path, QDBusConnection::sessionBus(), LinuxFileViewer::openWithDefaultApplication);
}

}  // namespace Platform
