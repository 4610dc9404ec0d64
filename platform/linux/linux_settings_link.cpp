#include "platform/linux/linux_settings_link.h"

#include <QStandardPaths>

namespace LinuxSettingsLink {

namespace {

// The first of GNOME and KDE named in the list, upper-cased; empty for neither.
QString knownDesktop(const QString& currentDesktop) {
    const QStringList desktops = currentDesktop.split(':', Qt::SkipEmptyParts);
    for (const QString& desktop : desktops) {
        const QString name = desktop.trimmed().toUpper();
        if (name == "GNOME" || name == "KDE") return name;
    }
    return {};
}

}  // namespace

// The variable only picks one of these fixed commands; nothing from it reaches a command line.
std::optional<SettingsLink> powerSettings(const QString& currentDesktop) {
    const QString desktop = knownDesktop(currentDesktop);
    if (desktop == "GNOME") return SettingsLink{{}, "gnome-control-center", {"power"}};
    if (desktop == "KDE") return SettingsLink{{}, "systemsettings", {"kcm_powerdevilprofilesconfig"}};
    return std::nullopt;
}

std::optional<SettingsLink> bluetoothSettings(const QString& currentDesktop) {
    const QString desktop = knownDesktop(currentDesktop);
    if (desktop == "GNOME") return SettingsLink{{}, "gnome-control-center", {"bluetooth"}};
    if (desktop == "KDE") return SettingsLink{{}, "systemsettings", {"kcm_bluetooth"}};
    return std::nullopt;
}

bool isInstalled(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

std::optional<SettingsLink> notificationSettings(const QString& currentDesktop,
                                                 const std::function<bool(const QString&)>& installed) {
    for (const QString& desktop : currentDesktop.split(':', Qt::SkipEmptyParts)) {
        const QString name = desktop.trimmed().toUpper();
        std::optional<SettingsLink> link;
        if (name == "GNOME") link = SettingsLink{{}, "gnome-control-center", {"notifications"}};
        if (name == "KDE") link = SettingsLink{{}, "systemsettings", {"kcm_notifications"}};
        // Xfce's notification daemon brings its own settings program; other daemons have none.
        if (name == "XFCE") link = SettingsLink{{}, "xfce4-notifyd-config", {}};
        if (link) return installed(link->program) ? link : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace LinuxSettingsLink
