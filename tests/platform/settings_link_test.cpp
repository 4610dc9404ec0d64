/*
 * Checks which settings pane is offered for a desktop name, on Linux and on the simulated Mac. On
 * Linux a known desktop gives a program with arguments and an unknown one gives no link; the
 * simulated Mac gives a URL instead. Both kinds are compared through the link's text form, so the
 * tables hold the complete command or address.
 */
#include "platform/linux/linux_settings_link.h"
#include "platform/sim/sim_settings_link.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsLinkTest, PowerPaneByDesktop) {
    struct Case {
        const char* desktop;
        std::optional<QString> text;
    };
    // The desktop value can be a colon-separated list, and one entry that matches, in either case,
    // is enough. An entry must match as a whole: GNOME-Flashback is not GNOME, and text added
    // after KDE makes it unknown.
    const Case cases[] = {
        {"GNOME", "gnome-control-center power"},
        {"ubuntu:GNOME", "gnome-control-center power"},
        {"gnome", "gnome-control-center power"},
        {"KDE", "systemsettings kcm_powerdevilprofilesconfig"},
        {"XFCE", std::nullopt},
        {"GNOME-Flashback:Unity", std::nullopt},
        {"", std::nullopt},
        {"KDE; rm -rf /", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto link = LinuxSettingsLink::powerSettings(c.desktop);
        // With no link the expected text is nullopt, so one comparison covers both the missing
        // link and the wrong command.
        EXPECT_EQ(link ? std::optional<QString>(link->text()) : std::nullopt, c.text) << c.desktop;
        if (link) {
            EXPECT_TRUE(link->url.isEmpty()) << c.desktop;
        }
    }
}

TEST(SettingsLinkTest, NotificationsPaneByDesktopWhereItsProgramIsInstalled) {
    struct Case {
        const char* desktop;
        QStringList installed;
        std::optional<QString> text;
    };
    const QStringList all = {"gnome-control-center", "systemsettings", "xfce4-notifyd-config"};
    // A link needs both a known desktop and its own program. XFCE with just the GNOME program
    // installed gets none, and LXQt gets none although all three programs are there.
    const Case cases[] = {
        {"ubuntu:GNOME", all, "gnome-control-center notifications"},
        {"KDE", all, "systemsettings kcm_notifications"},
        {"XFCE", all, "xfce4-notifyd-config"},
        {"XFCE", {"gnome-control-center"}, std::nullopt},
        {"GNOME", {}, std::nullopt},
        {"LXQt", all, std::nullopt},
        {"", all, std::nullopt},
    };
    for (const Case& c : cases) {
        // The lookup is passed in, so the result depends on the row and not on what the test
        // machine has installed.
        const auto link = LinuxSettingsLink::notificationSettings(
            c.desktop, [&](const QString& program) { return c.installed.contains(program); });
        EXPECT_EQ(link ? std::optional<QString>(link->text()) : std::nullopt, c.text) << c.desktop;
    }
    // These two use the real lookup, with a shell command expected on a Linux system and a name
    // that should not exist.
    EXPECT_TRUE(LinuxSettingsLink::isInstalled("sh"));
    EXPECT_FALSE(LinuxSettingsLink::isInstalled("kestrin-no-such-program"));
}

TEST(SettingsLinkTest, BluetoothPaneByDesktop) {
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"GNOME", "gnome-control-center bluetooth"},
        {"ubuntu:GNOME", "gnome-control-center bluetooth"},
        {"KDE", "systemsettings kcm_bluetooth"},
        {"XFCE", std::nullopt},
        {"", std::nullopt},
        {"GNOME bluetooth; reboot", std::nullopt},
    };
    for (const auto& [desktop, text] : cases) {
        const auto link = LinuxSettingsLink::bluetoothSettings(desktop);
        EXPECT_EQ(link ? std::optional<QString>(link->text()) : std::nullopt, text) << desktop;
        // A program and its fixed arguments, one word each: nothing for a shell to read.
        if (link) {
            EXPECT_EQ(link->arguments.size(), 1) << desktop;
        }
    }
    EXPECT_EQ(SimSettingsLink::bluetoothPrivacy().text(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_Bluetooth");
}

TEST(SettingsLinkTest, SimulatedMacOpensTheBatteryPane) {
    const SettingsLink link = SimSettingsLink::batterySettings();
    EXPECT_EQ(link.text(), "x-apple.systempreferences:com.apple.Battery-Settings.extension");
    // With no program set, the text above comes from the URL.
    EXPECT_TRUE(link.program.isEmpty());
}

}  // namespace
