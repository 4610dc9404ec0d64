#include "platform/linux/linux_settings_link.h"

namespace LinuxSettingsLink {

std::optional<SettingsLink> powerSettings(const QString& currentDesktop) {
    // The variable only picks one of these fixed commands; nothing from it reaches a command line.
    const QStringList desktops = currentDesktop.split(':', Qt::SkipEmptyParts);
    for (const QString& desktop : desktops) {
        const QString name = desktop.trimmed().toUpper();
        if (name == "GNOME") return SettingsLink{{}, "gnome-control-center", {"power"}};
        if (name == "KDE") return SettingsLink{{}, "systemsettings", {"kcm_powerdevilprofilesconfig"}};
    }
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
