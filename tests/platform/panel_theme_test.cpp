#include "platform/panel_theme.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "event_wait.h"
#include "test_paths.h"

#include <cstdio>

namespace {

QByteArray fixture(const char* name) {
    if (*name == '\0') return {};
    QFile file(testpaths::fixtures() + "/panel_theme/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing fixture");
}

std::string shown(std::optional<bool> dark) {
    return dark ? (*dark ? "dark" : "light") : "unknown";
}

// A home of its own with Xfce's channel files (by channel name) and GTK's settings.ini, read with
// the fixtures' theme folders and, where given, a system configuration folder.
class XfceHome {
public:
    void write(const QString& relative, const QByteArray& text) {
        const QString path = home_.filePath(QStringLiteral("config/") + relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    void channel(const QString& name, const QByteArray& xml) {
        if (!xml.isEmpty()) write("xfce4/xfconf/xfce-perchannel-xml/" + name + ".xml", xml);
    }
    PanelTheme::Folders folders(const QStringList& configDirs = {}) const {
        return {home_.path(), home_.filePath("config"), configDirs,
                {home_.filePath("data"), testpaths::fixtures() + "/panel_theme"}};
    }
    std::string dark(const QStringList& configDirs = {}) const {
        PanelTheme theme(PanelTheme::Desktop::Xfce, folders(configDirs), QDBusConnection(QStringLiteral("no-bus")));
        return shown(theme.prefersDark());
    }

private:
    QTemporaryDir home_;
};

QByteArray xsettingsNaming(const QString& theme) {
    return "<channel name=\"xsettings\" version=\"1.0\"><property name=\"Net\" type=\"empty\">"
           "<property name=\"ThemeName\" type=\"string\" value=\"" + theme.toUtf8() + "\"/></property></channel>";
}

// The panel's dark mode asks GTK for the theme's dark variant: only a theme that has one turns
// dark (a built-in one, a folder with gtk-dark.css); GTK draws the others as they are, and a theme
// it cannot find in its light default. A dark theme is dark either way.
TEST(PanelThemeTest, XfceDarkModeTakesEffectOnlyWithADarkVariant) {
    struct Case {
        const char* theme;
        const char* darkModeOn;
        const char* darkModeOff;
    };
    const Case cases[] = {
        {"Adwaita", "dark", "light"},        // built in, with a dark variant
        {"Shaded", "dark", "light"},         // a folder with gtk-3.0/gtk-dark.css
        {"Plain", "light", "light"},         // a folder without
        {"NotInstalled", "light", "light"},  // GTK falls back to its light default
        {"Midnight-dark", "dark", "dark"},   // a dark theme
    };
    for (const Case& c : cases) {
        for (const bool on : {true, false}) {
            XfceHome home;
            home.channel("xfce4-panel", fixture(on ? "xfce4-panel-dark.xml" : "xfce4-panel-light.xml"));
            home.channel("xsettings", xsettingsNaming(c.theme));
            EXPECT_EQ(home.dark(), on ? c.darkModeOn : c.darkModeOff) << c.theme << (on ? " dark mode on" : " off");
        }
    }
}

// Without xsettings' theme, settings.ini's; without the panel's switch, settings.ini's prefer-dark.
TEST(PanelThemeTest, XfceFallsBackToGtksSettings) {
    struct Case {
        const char* name;
        const char* panel;
        const char* xsettings;
        const char* gtk;
        std::optional<bool> dark;
    };
    const Case cases[] = {
        {"dark GTK theme, dark mode off", "xfce4-panel-light.xml", "xsettings-dark.xml", "", true},
        {"light GTK theme, dark mode off", "xfce4-panel-light.xml", "xsettings-light.xml", "", false},
        {"xsettings' theme before settings.ini's", "", "xsettings-light.xml", "gtk-settings-dark-name.ini", false},
        {"settings.ini prefer-dark on Adwaita", "", "", "gtk-settings-prefer-dark.ini", true},
        {"the panel's switch before prefer-dark", "xfce4-panel-light.xml", "", "gtk-settings-prefer-dark.ini", false},
        {"settings.ini quoted dark name", "", "", "gtk-settings-dark-name.ini", true},
        {"settings.ini light", "", "", "gtk-settings-light.ini", false},
        {"dark mode and no theme named: GTK's Adwaita", "xfce4-panel-dark.xml", "", "", true},
        {"dark mode off and nothing else: light", "xfce4-panel-light.xml", "", "", false},
        {"nothing at all", "", "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        XfceHome home;
        home.channel("xfce4-panel", fixture(c.panel));
        home.channel("xsettings", fixture(c.xsettings));
        if (*c.gtk != '\0') home.write("gtk-3.0/settings.ini", fixture(c.gtk));
        EXPECT_EQ(home.dark(), shown(c.dark)) << c.name;
    }
    XfceHome damaged;
    damaged.channel("xsettings", "<channel><property");
    damaged.write("gtk-3.0/settings.ini", "[Settings");
    EXPECT_EQ(damaged.dark(), "unknown") << "damaged files";
}

// A new user's panel, before xfconfd has written a file of theirs: the system's channels and the
// panel's stock configuration (dark mode on, the theme "Xfce" that is installed nowhere) draw a
// light panel; the user's own files, once there, come first.
TEST(PanelThemeTest, XfceReadsTheSystemDefaultsAsXfconfdDoes) {
    const QStringList stock{QStringLiteral("/nonexistent"), testpaths::fixtures() + "/panel_theme/stock-xdg"};
    XfceHome home;
    EXPECT_EQ(home.dark(), "unknown") << "no system folder: nothing says";
    EXPECT_EQ(home.dark(stock), "light") << "the stock panel";
    home.channel("xsettings", xsettingsNaming("Shaded"));
    EXPECT_EQ(home.dark(stock), "dark") << "the user's theme, with a dark variant, and the stock dark mode";
    home.channel("xfce4-panel", fixture("xfce4-panel-light.xml"));
    EXPECT_EQ(home.dark(stock), "light") << "the user's panel channel replaces the stock configuration";
}

TEST(PanelThemeTest, LxqtByThePanelStyleSheetThenTheName) {
    struct Case {
        const char* name;
        const char* conf;
        const char* sheet;
        std::optional<bool> dark;
    };
    const Case cases[] = {
        {"dark hex background", "lxqt-silver.conf", "lxqt-panel-dark.qss", true},
        {"light gradient's first stop", "lxqt-light.conf", "lxqt-panel-gradient-light.qss", false},
        {"light rgba background", "lxqt-silver.conf", "lxqt-panel-rgba-light.qss", false},
        {"no sheet: a dark name", "lxqt-named-dark.conf", "", true},
        {"no sheet: a light name", "lxqt-light.conf", "", false},
        {"no sheet, a name that says nothing", "lxqt-silver.conf", "", std::nullopt},
        {"no lxqt.conf", "", "lxqt-panel-dark.qss", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(PanelTheme::lxqtDark(fixture(c.conf), fixture(c.sheet))), shown(c.dark)) << c.name;
    EXPECT_EQ(PanelTheme::lxqtPanelSheetDark("LXQtPanel #BackgroundWidget { background: palette(text); }"), true);
}

TEST(PanelThemeTest, KdeByTheWindowBackground) {
    EXPECT_EQ(PanelTheme::kdeDark(fixture("kdeglobals-light")), false) << "the button colours do not count";
    EXPECT_EQ(PanelTheme::kdeDark(fixture("kdeglobals-dark")), true);
    EXPECT_EQ(PanelTheme::kdeDark(fixture("kdeglobals-no-colors")), std::nullopt);
    EXPECT_EQ(PanelTheme::kdeDark("[Colors:Window]\nBackgroundNormal=banana\n"), std::nullopt);
}

// The desktop by its session's names, and what its panel is in a home whose files say nothing:
// GNOME Shell's bar is dark whatever the light or dark preference; the sessions that name GNOME
// after another shell have that shell's panel.
TEST(PanelThemeTest, DesktopNames) {
    using Desktop = PanelTheme::Desktop;
    struct Case {
        const char* names;
        Desktop desktop;
        std::optional<bool> dark;
    };
    const Case cases[] = {
        {"XFCE", Desktop::Xfce, std::nullopt},
        {"LXQt", Desktop::Lxqt, std::nullopt},
        {"KDE", Desktop::Kde, std::nullopt},
        {"GNOME", Desktop::GnomeShell, true},
        {"ubuntu:GNOME", Desktop::GnomeShell, true},
        {"GNOME-Classic:GNOME", Desktop::Other, std::nullopt},
        {"GNOME-Flashback:GNOME", Desktop::Other, std::nullopt},
        {"Budgie:GNOME", Desktop::Other, std::nullopt},
        {"X-Cinnamon", Desktop::Other, std::nullopt},
        {"", Desktop::Other, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelTheme::desktopOf(c.names), c.desktop) << c.names;
        QTemporaryDir home;
        const PanelTheme theme(PanelTheme::desktopOf(c.names), home.path(), {});
        EXPECT_EQ(shown(theme.prefersDark()), shown(c.dark)) << c.names;
    }
    EXPECT_TRUE(PanelTheme::isDarkThemeName("Greybird-Dark"));
    EXPECT_FALSE(PanelTheme::isDarkThemeName("Darkish"));
}

TEST(PanelThemeTest, FollowsAChangedFile) {
    QTemporaryDir home;
    const QString folder = home.filePath("xfce4/xfconf/xfce-perchannel-xml");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [&](const char* name) {
        QFile file(folder + "/xfce4-panel.xml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(fixture(name));
    };
    write("xfce4-panel-light.xml");
    PanelTheme theme(PanelTheme::Desktop::Xfce, home.path(), {});
    EXPECT_EQ(theme.prefersDark(), false);
    int changes = 0;
    QObject::connect(&theme, &PanelTheme::changed, [&] { ++changes; });
    // Saved as xfconf does: a new file moved over the old one.
    QFile::remove(folder + "/xfce4-panel.xml");
    write("xfce4-panel-dark.xml");
    waitFor([&] { return changes > 0; });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(theme.prefersDark(), true);
}

// Each way a tool saves lxqt.conf, one after another, so each step starts from the watches the
// one before it left.
TEST(PanelThemeTest, FollowsLxqtConfHoweverItIsSaved) {
    QTemporaryDir home;
    const QString folder = home.filePath("lxqt");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/lxqt.conf";
    const auto inPlace = [&](const char* name) {
        QFile file(path);  // the same file, truncated: nothing changes in its folder
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(fixture(name));
    };
    const auto replaced = [&](const char* name) {
        QFile file(folder + "/lxqt.conf.new");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(fixture(name));
        file.close();
        ASSERT_EQ(std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()), 0);
    };
    inPlace("lxqt-light.conf");
    PanelTheme theme(PanelTheme::Desktop::Lxqt, home.path(), {});
    ASSERT_EQ(shown(theme.prefersDark()), "light");
    const auto becomes = [&](const std::string& expected) {
        waitFor([&] { return shown(theme.prefersDark()) == expected; });
        return shown(theme.prefersDark());
    };
    inPlace("lxqt-named-dark.conf");
    EXPECT_EQ(becomes("dark"), "dark") << "rewritten in place";
    replaced("lxqt-light.conf");
    EXPECT_EQ(becomes("light"), "light") << "replaced";
    inPlace("lxqt-named-dark.conf");
    EXPECT_EQ(becomes("dark"), "dark") << "rewritten in place after a replacement";
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(becomes("unknown"), "unknown") << "deleted";
    inPlace("lxqt-light.conf");
    EXPECT_EQ(becomes("light"), "light") << "made anew";
    inPlace("lxqt-named-dark.conf");
    EXPECT_EQ(becomes("dark"), "dark") << "rewritten in place after being made anew";
}

}  // namespace
