#include "platform/linux/linux_settings_link.h"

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

std::optional<SettingsLink> notificationSettings(const QString& currentDesktop) {
    for (const QString& desktop : currentDesktop.split(':', Qt::SkipEmptyParts)) {
        const QString name = desktop.trimmed().toUpper();
        if (name == "GNOME") return SettingsLink{{}, "gnome-control-center", {"notifications"}};
        if (name == "KDE") return SettingsLink{{}, "systemsettings", {"kcm_notifications"}};
    }
    return std::nullopt;
}

}  // namespace LinuxSettingsLink
