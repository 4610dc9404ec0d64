#include "platform/panel_theme.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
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

TEST(PanelThemeTest, XfcePanelDarkModeThenXsettingsThenGtk) {
    struct Case {
        const char* name;
        const char* panel;
        const char* xsettings;
        const char* gtk;
        std::optional<bool> dark;
    };
    const Case cases[] = {
        {"panel dark mode wins over a light theme", "xfce4-panel-dark.xml", "xsettings-light.xml", "", true},
        {"dark mode off, dark GTK theme", "xfce4-panel-light.xml", "xsettings-dark.xml", "", true},
        {"dark mode off, light GTK theme", "xfce4-panel-light.xml", "xsettings-light.xml", "", false},
        {"xsettings before settings.ini", "", "xsettings-light.xml", "gtk-settings-prefer-dark.ini", false},
        {"settings.ini prefer-dark", "", "", "gtk-settings-prefer-dark.ini", true},
        {"settings.ini quoted dark name", "", "", "gtk-settings-dark-name.ini", true},
        {"settings.ini light", "", "", "gtk-settings-light.ini", false},
        {"dark mode off and nothing else: light", "xfce4-panel-light.xml", "", "", false},
        {"nothing at all", "", "", "", std::nullopt},
        {"damaged files", "", "<channel><property", "[Settings", std::nullopt},
    };
    for (const Case& c : cases) {
        const QByteArray xsettings = QByteArray(c.xsettings).startsWith('<') ? QByteArray(c.xsettings) : fixture(c.xsettings);
        const QByteArray gtk = QByteArray(c.gtk).startsWith('[') ? QByteArray(c.gtk) : fixture(c.gtk);
        EXPECT_EQ(shown(PanelTheme::xfceDark(fixture(c.panel), xsettings, gtk)), shown(c.dark)) << c.name;
    }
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

TEST(PanelThemeTest, DesktopNames) {
    using Desktop = PanelTheme::Desktop;
    EXPECT_EQ(PanelTheme::desktopOf("XFCE"), Desktop::Xfce);
    EXPECT_EQ(PanelTheme::desktopOf("LXQt"), Desktop::Lxqt);
    EXPECT_EQ(PanelTheme::desktopOf("KDE"), Desktop::Kde);
    EXPECT_EQ(PanelTheme::desktopOf("ubuntu:GNOME"), Desktop::Other);
    EXPECT_EQ(PanelTheme::desktopOf(""), Desktop::Other);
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
    QDeadlineTimer deadline(3000);
    while (changes == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
        QDeadlineTimer deadline(3000);
        while (shown(theme.prefersDark()) != expected && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
