#pragma once

#include "ui/dynamic_color.h"
#include "ui/window_count.h"
#include "windows/settings_rules.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AlertSettings;
class BatteryMonitor;
class MenuBarSettings;
class WideAwake;
class QAbstractButton;
class QVBoxLayout;

// The settings window: five tabs (General, Status Area, Animation, Wide Awake, About) in a toolbar
// row, the window titled after the selected tab, each pane 460 wide and as tall as its content,
// always drawn dark. Every control sets a property of a service, which stores it; the view stores
// nothing. With a preview pane it is that pane alone, padded 20, for the render command: it then
// counts no window and replays nothing.
class MenuBarSettingsView : public QWidget {
    Q_OBJECT

public:
    enum class PreviewPane { menuBar, about, general, wideAwake, animation };
    enum class Tab { general, menuBar, animation, wideAwake, about };

    struct LanguageChoice {
        QString rawValue;  // "system", "en", "de", "zh-Hans", "ko", "fr"
        QString name;      // its own name; only "System" is translated
    };
    struct MakerLink {
        QString title;
        QUrl address;
    };

    // What the view reads and sets. The four services are required; every hook has a harmless
    // default where one is left empty.
    struct Services {
        QPointer<MenuBarSettings> settings;
        QPointer<BatteryMonitor> monitor;
        QPointer<AlertSettings> alerts;
        QPointer<WideAwake> wideAwake;
        // The language picker: its choices in order, the one in effect when the view is made, and
        // the store of a new choice (taking effect at the next start).
        QList<LanguageChoice> languages;
        QString initialLanguage = QStringLiteral("system");
        std::function<void(const QString& rawValue)> applyLanguage;
        // The login item: its status read afresh, and the change (false when it failed).
        std::function<bool()> readLoginEnabled;
        std::function<bool(bool)> setLoginEnabled;
        // Plays the charge animation once with the stored style, unforced.
        std::function<void()> playChargeAnimation;
        std::function<bool()> reduceMotion;
        // "Restart Now": quits and starts the program again.
        std::function<void()> relaunch;
        std::function<void(const QUrl&)> openUrl;
        // The product card and the support message.
        std::optional<QString> version;
        std::optional<QString> build;
        QString supportAddress;
        QList<MakerLink> makerLinks;
    };

    static constexpr double kPreviewPadding = 20;
    static constexpr double kTabBarHeight = 52;

    explicit MenuBarSettingsView(Services services, std::optional<PreviewPane> previewPane = std::nullopt,
                                 QWidget* parent = nullptr);
    ~MenuBarSettingsView() override;

    std::optional<PreviewPane> previewPane() const { return previewPane_; }
    Tab currentTab() const { return tab_; }
    void selectTab(Tab tab);
    static QString tabTitle(Tab tab);
    static QString tabSymbol(Tab tab);
    static const QList<Tab>& allTabs();

    // The current pane (the preview pane, or the selected tab's).
    QWidget* pane() const { return pane_; }
    // Lays the view out at its width and the height its content asks for.
    void fitToContent();
    // The view at `scale`, offscreen.
    QImage render(double scale);

    // Plays the charge animation when the change from the values last seen asks for it.
    void replayChargePreview();

    // Raises and activates the settings window (a compositor may refuse to activate it).
    void bringSettingsWindowToFront();

    // The restart: marks the quit as the user's, starts the program again through /bin/sh once
    // this process is gone (its path only ever an argument) and quits, also when the start failed.
    static void relaunch(const QString& programPath, qint64 processId, const std::function<void()>& quit);
    // Starts the restart's shell detached; false when it could not start.
    static bool startRelaunch(const QString& programPath, qint64 processId);

    // The support message for this view's version, build and the system's version text.
    void emailSupport();
    static QString systemVersionText();

    const Services& services() const { return services_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The height the content asks for at the window's width.
    int contentHeight() const;
    void buildTabBar(QVBoxLayout* layout);
    QWidget* makePane(Tab tab, bool framed);
    void showPane(QWidget* pane);
    void alertsChanged();
    // The controls' palette for the window's appearance.
    void updateColors();

    Services services_;
    std::optional<PreviewPane> previewPane_;
    Tab tab_ = Tab::general;
    QWidget* pane_ = nullptr;
    QVBoxLayout* paneHolder_ = nullptr;
    QList<QAbstractButton*> tabButtons_;
    SettingsRules::ChargeAnimationValues seenAnimation_;
    // Held while the view is shown as the settings window.
    std::unique_ptr<WindowCount::Guard> openWindow_;
};
