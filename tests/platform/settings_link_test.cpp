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
        EXPECT_EQ(link ? std::optional<QString>(link->text()) : std::nullopt, c.text) << c.desktop;
        if (link) {
            EXPECT_TRUE(link->url.isEmpty()) << c.desktop;
        }
    }
}

TEST(SettingsLinkTest, NotificationsPaneByDesktop) {
    struct Case {
        const char* desktop;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"ubuntu:GNOME", "gnome-control-center notifications"},
        {"KDE", "systemsettings kcm_notifications"},
        {"XFCE", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto link = LinuxSettingsLink::notificationSettings(c.desktop);
        EXPECT_EQ(link ? std::optional<QString>(link->text()) : std::nullopt, c.text) << c.desktop;
    }
}

TEST(SettingsLinkTest, SimulatedMacOpensTheBatteryPane) {
    const SettingsLink link = SimSettingsLink::batterySettings();
    EXPECT_EQ(link.text(), "x-apple.systempreferences:com.apple.Battery-Settings.extension");
    EXPECT_TRUE(link.program.isEmpty());
}

}  // namespace
