#include "platform/linux/linux_helper_registry.h"

#include "platform/helper_protocol.h"

#include <QFileInfo>
#include <QStringList>

namespace {

const QString kMaskTarget = QStringLiteral("/dev/null");

// A unit linked to /dev/null in a configuration folder is masked: it cannot start, whatever
// wants it.
bool isMasked(const QString& folder, const QString& unit) {
    const QFileInfo entry(folder + "/" + unit);
    return entry.isSymLink() && entry.symLinkTarget() == kMaskTarget;
}

}  // namespace

LinuxHelperRegistry::LinuxHelperRegistry(QString configHome, QString etcRoot)
    : configHome_(std::move(configHome)), etcRoot_(std::move(etcRoot)) {}

HelperRegistration LinuxHelperRegistry::registration() {
    const QString unit = QString::fromUtf8(HelperInfo::socketUnitName);
    const QStringList folders = {configHome_ + "/systemd/user", etcRoot_ + "/systemd/user"};
    for (const QString& folder : folders) {
        if (isMasked(folder, unit)) return HelperRegistration::NotRegistered;
    }
    for (const QString& folder : folders) {
        // exists() follows the link: one left behind by a removed unit does not count.
        if (QFileInfo::exists(folder + "/sockets.target.wants/" + unit)) return HelperRegistration::Enabled;
    }
    return HelperRegistration::NotRegistered;
}
