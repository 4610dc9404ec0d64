/*
 * Drives the settings window through its own widgets and checks what reaches the screen, the
 * standard settings file and the autostart folder, then tests two static helpers. The window test
 * is one long path in which each step builds on the state left by the one before: footer click,
 * General tab, Wide Awake tab, General again, close. The rig's settings objects and the file check
 * share Defaults::standard(), so a value set through a widget can be read back elsewhere.
 */
#include "app/settings_window.h"
#include "panel/popover_footer.h"
#include "platform/defaults.h"
#include "power/sleep_control.h"
#include "power/wide_awake.h"
#include "settings/alert_settings.h"
#include "settings/menu_bar_settings.h"
#include "test_support.h"
#include "ui/window_count.h"
#include "windows/general_pane.h"
#include "windows/segmented_picker.h"
#include "windows/settings_blocks.h"
#include "windows/wide_awake_pane.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QStandardPaths>

namespace {

// The window on services built the way the program builds them, on the standard settings of the
// tests' scratch home.
struct StandardRig {
    MenuBarSettings settings{Defaults::standard()};
    AlertSettings alerts{Defaults::standard()};
    std::shared_ptr<MockSleepControl> control = std::make_shared<MockSleepControl>(true, false);
    WideAwake wideAwake{Defaults::standard(), [this](WideAwake::Mode) { return control; },
                        [] { return std::optional<WideAwake::Reading>(WideAwake::Reading{30.0, 80}); }};

    StandardRig() { wideAwake.canTakeUnattended = [] { return true; }; }
    MenuBarSettingsView::Services services() {
        MenuBarSettingsView::Services s = SettingsWindow::services(&settings, nullptr, &alerts, &wideAwake);
        s.playChargeAnimation = [] {};
        return s;
    }
};

QList<MenuBarSettingsView*> visibleSettingsWindows() {
    QList<MenuBarSettingsView*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The visibility check matters after close(): a closed widget can stay among the top-level
        // widgets until it is deleted, and must not be counted.
        if (auto* view = qobject_cast<MenuBarSettingsView*>(widget); view && view->isVisible()) windows.append(view);
    }
    return windows;
}

QJsonObject standardFile() {
    QFile file(Defaults::standard().filePath());
    // An unreadable file gives an empty object; the chained lookups then end in an empty string,
    // so the test fails on its expectation instead of crashing.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

TEST(SettingsWindow, TheFootersButtonOpensOneWindowAndClosingItCountsItOut) {
    StandardRig rig;
    PopoverFooter footer(false, {}, [&] { SettingsWindow::open([&] { return rig.services(); }); });
    footer.settingsButton()->click();
    footer.settingsButton()->click();
    const QList<MenuBarSettingsView*> windows = visibleSettingsWindows();
    // The second click must find the window of the first. An ASSERT, because first() below needs a
    // non-empty list.
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.first()->windowTitle(), "General");
    EXPECT_EQ(windows.first()->width(), 460);
    EXPECT_EQ(WindowCount::openWindowCount(), 1);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(windows.first()->frameGeometry().topLeft(),
              SettingsWindow::placement(screen, windows.first()->size()).topLeft())
        << "opens in the middle of the panel's screen";

    // Fahrenheit is stored at once in the standard settings file, and the Wide Awake tab reads it.
    MenuBarSettingsView* view = windows.first();
    auto* general = view->pane()->findChild<GeneralPane*>();
    ASSERT_NE(general, nullptr);
    general->unitPicker()->button(1)->click();
    EXPECT_EQ(rig.settings.tempUnit(), MenuBarSettings::TempUnit::Fahrenheit);
    EXPECT_EQ(standardFile().value("values").toObject().value("tempUnit").toObject().value("value").toString(), "fahrenheit")
        << "written to the file at once";
    Defaults::standard().setBoolean(WideAwake::kConfiguredKey, true);
    rig.wideAwake.setMode(WideAwake::Mode::automatic);
    view->selectTab(MenuBarSettingsView::Tab::wideAwake);
    auto* wideAwake = view->pane()->findChild<WideAwakePane*>();
    ASSERT_NE(wideAwake, nullptr);
    EXPECT_TRUE(wideAwake->hotLabel()->text().endsWith(QString::fromUtf8("°F"))) << wideAwake->hotLabel()->text().toStdString();

    // "Start at login" writes the desktop's autostart entry.
    view->selectTab(MenuBarSettingsView::Tab::general);
    // The pane is looked up again after the tab changes; the pointer found before the switch to
    // Wide Awake is not reused.
    general = view->pane()->findChild<GeneralPane*>();
    ASSERT_NE(general, nullptr);
    general->loginRow()->toggle()->click();
    const QString autostart =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart";
    // Any file in the folder counts, so the scratch home must start without autostart entries; the
    // second click has to leave the folder empty.
    EXPECT_FALSE(QDir(autostart).entryList(QDir::Files).isEmpty()) << autostart.toStdString();
    EXPECT_TRUE(general->loginRow()->toggle()->isChecked());
    general->loginRow()->toggle()->click();
    EXPECT_TRUE(QDir(autostart).entryList(QDir::Files).isEmpty());

    view->close();
    EXPECT_TRUE(visibleSettingsWindows().isEmpty());
    EXPECT_EQ(WindowCount::openWindowCount(), 0);
}

TEST(SettingsWindow, OpensCentredOnTheScreenAndInsideIt) {
    // Each axis is centred, then held at the screen's left or top edge. On the second screen x is
    // 1920 + (1280 - 460) / 2 = 2330 and y is 30 + (770 - 500) / 2 = 165. For the window 900 high,
    // y would be 30 + (738 - 900) / 2 = -51, so it becomes 30.
    const struct {
        const char* name;
        QRect available;
        QSize size;
        QRect expected;
    } cases[] = {
        {"centred", {0, 0, 1920, 1080}, {460, 500}, {730, 290, 460, 500}},
        {"on a second screen below a top bar", {1920, 30, 1280, 770}, {460, 500}, {2330, 165, 460, 500}},
        {"taller than the screen: its top shows", {0, 30, 1366, 738}, {460, 900}, {453, 30, 460, 900}},
        {"larger than the screen: its top left shows", {100, 0, 400, 300}, {460, 500}, {100, 0, 460, 500}},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsWindow::placement(c.available, c.size), c.expected) << c.name;
}

TEST(SettingsWindow, MakerLinksFromTheBuildSetting) {
    // Entries are split at semicolons, and title from address at the bar. "Broken" has no address,
    // the third entry no title, and the javascript address is neither http nor https; these are
    // dropped and the rest keep their order.
    const auto links = SettingsWindow::parseMakerLinks(
        "Website|https://example.org/a; Broken; |https://x.org;Script|javascript:alert(1);Blog|http://example.org/b");
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].title, "Website");
    EXPECT_EQ(links[0].address, QUrl("https://example.org/a"));
    EXPECT_EQ(links[1].title, "Blog");
}
