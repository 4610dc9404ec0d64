#pragma once

#include "devices/devices_overview_card.h"
#include "panel/refresh_tab.h"
#include "platform/defaults.h"
#include "ui/dynamic_color.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class AlertSettings;
class BatteryMonitor;
class BluetoothScanner;
class Clock;
class DeviceScanner;
class KeepAwake;
class MenuBarSettings;
class MobileDeviceBridge;
class SignificantEnergy;
class SleepDrainDetective;
class WideAwake;
class PopoverFooter;
class RefreshCoordinator;
class SwipeHint;
class TabPage;
class TabSwitcher;
class TrackpadSwipe;
class ClassicContentArea;
class StableContentArea;

// The root view of the panel under the status item: the tab switcher, a one-time swipe hint, the
// selected tab's content between two dividers, and the footer, in a column 400 wide. It owns the
// tab selection and tells the refresh coordinator which tab is visible.
//
// Two layouts, by the panel policy (MenuPanelController::usesStablePanel): classic, where each
// opening builds a new view whose height follows its content and a tab change slides the new
// content in; and stable, where one view 400 × 653 stays alive between openings with all six tab
// pages mounted and only the selected one shown, and tab changes are not animated.
class PopoverView : public QWidget {
    Q_OBJECT

public:
    enum class Tab { ThisMac, Apps, History, Devices, Charge, Insights };

    // The services the panel and its tabs read; AppServices::rootView fills every field.
    struct Services {
        QPointer<BatteryMonitor> monitor;
        QPointer<RefreshCoordinator> coordinator;
        QPointer<MenuBarSettings> menuBar;
        QPointer<AlertSettings> alerts;
        QPointer<DeviceScanner> scanner;
        QPointer<BluetoothScanner> bluetooth;
        QPointer<MobileDeviceBridge> bridge;
        QPointer<SignificantEnergy> energy;
        QPointer<KeepAwake> keepAwake;
        QPointer<WideAwake> wideAwake;
        QPointer<SleepDrainDetective> sleepDrain;
        // Opens the settings window; nothing until the settings window exists.
        std::function<void()> openSettings;
        // Update checks: whether one can start now, and the start. The container tells the view
        // when the first answer changes (setCanCheckForUpdates).
        std::function<bool()> canCheckForUpdates;
        std::function<void()> checkForUpdates;
        // Whether the build has an update channel; without one the footer shows no update button.
        bool hasUpdateChannel = false;
        // The clock the tabs take "now" from for their ages and time axes; none: the system's.
        const Clock* clock = nullptr;
    };

    static constexpr const char* kOpenDevicesTabNotification = DevicesOverviewCard::kOpenDevicesTab;
    static constexpr const char* kQaSelectTabNotification = "app.brightwell.qaSelectTab";
    static constexpr const char* kHasSwipedTabsKey = "hasSwipedTabs";
    static constexpr const char* kShotTabArgument = "--shottab";

    static constexpr double kWidth = 400;
    static constexpr double kStableHeight = 653;
    static constexpr double kInset = 16;
    static constexpr double kSpacing = 12;
    static constexpr double kContentWidth = 368;
    static constexpr double kMaxContentHeight = 520;
    static constexpr double kUnmeasuredContentHeight = 300;
    static constexpr double kContentPadding = 2;  // above and below each tab's content
    // The classic slide: a spring of response 0.4 s and damping fraction 0.86.
    static constexpr double kSlideResponse = 0.4;
    static constexpr double kSlideDamping = 0.86;

    // --- The tabs ---
    // Declaration order: ThisMac, Apps, History, Devices, Charge, Insights.
    static const QList<Tab>& allTabs();
    // Display order: Mac, Apps, Devices, History, Insights, Power.
    static const QList<Tab>& tabOrder();
    static QString englishTitle(Tab tab);
    static QString title(Tab tab);  // localized
    static RefreshTab refreshTab(Tab tab);
    // The name of the stable viewport's top anchor: "stable-scroll-top-mac" and so on.
    static QString stableAnchorName(Tab tab);

    // --- The rules, on given values ---
    // How a tab change looks: the classic panel slides the new content in; the stable panel,
    // whose geometry must not move, switches at once.
    enum class TabTransition { Slide, None };
    static TabTransition tabTransition(bool stablePath) {
        return stablePath ? TabTransition::None : TabTransition::Slide;
    }
    // The tab a new view starts on: the one "--shottab" names until the panel has closed once.
    static Tab initialTab();
    static Tab initialTab(const QStringList& arguments, bool closedOnce);
    // Set the first time the panel reports itself closed; never cleared.
    static bool closedOnce();
    static void markClosedOnce();
    // The classic content area's height for the measured content height (0: not measured).
    static double contentAreaHeight(double contentHeight);
    // The tab a "qaSelectTab" object selects: an integer position 0-5 of the display order.
    static std::optional<Tab> qaSelectTarget(const QVariant& object);
    // The tab a swipe step reaches from `from`, or nothing past either end.
    static std::optional<Tab> stepTarget(Tab from, int direction);

    // `store` keeps "hasSwipedTabs"; the status item passes the standard defaults.
    PopoverView(const Services& services, Defaults store, QWidget* parent = nullptr);
    ~PopoverView() override;

    bool isStable() const { return stable_; }
    Tab tab() const { return tab_; }
    bool slideForward() const { return slideForward_; }
    bool hasSwipedTabs() const;
    // The last content height measured on the classic path (0 until measured).
    double contentHeight() const { return contentHeight_; }
    const Services& services() const { return services_; }
    // The footer's update button follows whether an update check can start.
    void setCanCheckForUpdates(bool canCheck);

    // Makes `tab` the selected tab; both switchers and every other caller go through here.
    void selectTab(Tab tab);
    // Moves the selection by +1 or -1 along the display order (the trackpad swipe).
    void step(int direction);
    // Draws in `appearance` from now on.
    void setAppearance(Appearance appearance);

    // The page of a tab. Tabs that are not built yet show an empty page.
    static TabPage* tabContent(Tab tab, const Services& services);

    QSize sizeHint() const override;

Q_SIGNALS:
    void tabChanged(PopoverView::Tab tab);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildColumn();
    void reportTab();
    void popoverOpenChanged(bool open);
    void markSwiped();
    void notificationPosted(const QString& name, const QVariant& object);
    void setContentHeight(double height);
    bool popoverOpen() const;

    Services services_;
    Defaults store_;
    bool stable_ = false;
    Tab tab_ = Tab::ThisMac;
    double contentHeight_ = 0;
    bool slideForward_ = true;
    bool shownOnce_ = false;

    QWidget* frame_ = nullptr;
    TabSwitcher* switcher_ = nullptr;
    SwipeHint* hint_ = nullptr;
    ClassicContentArea* classicArea_ = nullptr;
    StableContentArea* stableArea_ = nullptr;
    PopoverFooter* footer_ = nullptr;
    TrackpadSwipe* swipe_ = nullptr;
};
