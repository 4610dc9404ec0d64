/*
 * Picks the settings link for each pane from the simulated or the Linux backend, and opens links.
 * The backend is asked on every call, and the Linux side is given the current desktop's name from
 * the environment.
 */
#include "platform/settings_link.h"

#include "platform/linux/linux_settings_link.h"
#include "platform/platform.h"
#include "platform/sim/sim_settings_link.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <cstdio>

QString SettingsLink::text() const {
    if (!url.isEmpty()) return url;
    // Program "a" with arguments "b" and "c" gives "a b c". This is for display only: opening
    // passes the arguments as a list, so one containing spaces stays whole.
    return QStringList{program}.join(' ') + (arguments.isEmpty() ? QString() : ' ' + arguments.join(' '));
}

namespace Platform {

std::optional<SettingsLink> batterySettingsLink() {
    if (backend() == Backend::Sim) return SimSettingsLink::batterySettings();
    return LinuxSettingsLink::powerSettings(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

std::optional<SettingsLink> notificationSettingsLink() {
    if (backend() == Backend::Sim) return SimSettingsLink::notificationSettings();
    return LinuxSettingsLink::notificationSettings(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

std::optional<SettingsLink> bluetoothSettingsLink() {
    if (backend() == Backend::Sim) return SimSettingsLink::bluetoothPrivacy();
    return LinuxSettingsLink::bluetoothSettings(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

void openSettingsLink(const SettingsLink& link) {
    if (backend() == Backend::Sim) {
        std::fprintf(stderr, "[qa] open settings: %s\n", link.text().toUtf8().constData());
        return;
    }
    // A program is tried first; the URL is reached only without one.
    if (!link.program.isEmpty()) {
        QProcess::startDetached(link.program, link.arguments);
        return;
    }
    const QUrl url(link.url);
    // A link with neither field set ends here and opens nothing.
    if (url.isValid() && !url.isEmpty()) QDesktopServices::openUrl(url);
}

}  // namespace Platform
