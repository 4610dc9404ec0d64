/*
 * Builds the panel's column and keeps one tab selection in step across the switcher, the content
 * area, the listeners of tabChanged and the refresh coordinator. Picks, swipes and posted
 * notifications all end in selectTab; only the reset on closing changes the selection by itself,
 * without a slide. The stable flag is read once at construction and decides which of the two
 * content areas exists, so the pointer to the other stays null. Static functions hold the rules
 * for order, starting tab, steps and height, and work on plain values.
 */
#include "panel/popover_view.h"

#include "alerts/notification_mirror.h"
#include "battery/battery_monitor.h"
#include "devices/device_watch.h"
#include "panel/content_areas.h"
#include "panel/menu_panel_controller.h"
#include "panel/panel_divider.h"
#include "panel/pin_top_leading.h"
#include "panel/popover_footer.h"
#include "panel/refresh_coordinator.h"
#include "panel/segmented_tab_picker.h"
#include "panel/stable_tab_bar.h"
#include "panel/swipe_hint.h"
#include "panel/tab_page.h"
#include "panel/tab_scroll_view.h"
#include "panel/view_tab_page.h"
#include "platform/clock.h"
#include "platform/localization.h"
#include "platform/notification_center.h"
#include "platform/platform.h"
#include "settings/alert_settings.h"
#include "tabs/apps_view.h"
#include "tabs/charge_view.h"
#include "tabs/devices_tab_view.h"
#include "tabs/history_view.h"
#include "tabs/insights_view.h"
#include "tabs/this_mac_view.h"
#include "ui/palette.h"
#include "ui/trackpad_swipe.h"
#include "ui/view_appearance.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by all views in the process, so a view built after the first closing starts on the Mac
// tab too.
bool gClosedOnce = false;

}  // namespace

const QList<PopoverView::Tab>& PopoverView::allTabs() {
    static const QList<Tab> list = {Tab::ThisMac, Tab::Apps,   Tab::History,
                                    Tab::Devices, Tab::Charge, Tab::Insights};
    return list;
}

const QList<PopoverView::Tab>& PopoverView::tabOrder() {
    // Positions in this list drive the switcher, the swipe steps, the slide direction and
    // qaSelectTarget, so a reordering changes them together.
    static const QList<Tab> list = {Tab::ThisMac, Tab::Apps,     Tab::Devices,
                                    Tab::History, Tab::Insights, Tab::Charge};
    return list;
}

// QT_TR_NOOP only marks the literals for the translation tools and returns them unchanged; title
// does the lookup. The return after the switch serves a value outside the enum.
QString PopoverView::englishTitle(Tab tab) {
    switch (tab) {
        case Tab::ThisMac:
            return QT_TR_NOOP("Battery");
        case Tab::Apps:
            return QT_TR_NOOP("Apps");
        case Tab::History:
            return QT_TR_NOOP("History");
        case Tab::Devices:
            return QT_TR_NOOP("Devices");
        case Tab::Charge:
            return QT_TR_NOOP("Power");
        case Tab::Insights:
            return QT_TR_NOOP("Insights");
    }
    return QT_TR_NOOP("Battery");
}

QString PopoverView::title(Tab tab) {
    return localized(englishTitle(tab));
}

// By name: History and Devices, and Power and Insights, are declared in the other order.
RefreshTab PopoverView::refreshTab(Tab tab) {
    switch (tab) {
        case Tab::ThisMac:
            return RefreshTab::Mac;
        case Tab::Apps:
            return RefreshTab::Apps;
        case Tab::History:
            return RefreshTab::History;
        case Tab::Devices:
            return RefreshTab::Devices;
        case Tab::Charge:
            return RefreshTab::Power;
        case Tab::Insights:
            return RefreshTab::Insights;
    }
    return RefreshTab::Mac;
}

QString PopoverView::stableAnchorName(Tab tab) {
    // Built from the refresh tab's raw value rather than the title, so it doesn't change with the
    // language.
    return "stable-scroll-top-" + RefreshTabs::rawValue(refreshTab(tab));
}

PopoverView::Tab PopoverView::initialTab() {
    return initialTab(QCoreApplication::arguments(), gClosedOnce);
}

PopoverView::Tab PopoverView::initialTab(const QStringList& arguments, bool closedOnce) {
    if (closedOnce) return Tab::ThisMac;
    const qsizetype at = arguments.indexOf(kShotTabArgument);
    // A trailing argument with no name after it counts as absent, and a name not listed below also
    // ends on the Mac tab.
    if (at < 0 || at + 1 >= arguments.size()) return Tab::ThisMac;
    const QString& name = arguments[at + 1];
    if (name == "apps") return Tab::Apps;
    if (name == "power") return Tab::Charge;
    if (name == "devices") return Tab::Devices;
    if (name == "history") return Tab::History;
    if (name == "insights") return Tab::Insights;
    return Tab::ThisMac;
}

bool PopoverView::closedOnce() {
    return gClosedOnce;
}

void PopoverView::markClosedOnce() {
    gClosedOnce = true;
}

double PopoverView::contentAreaHeight(double contentHeight) {
    // Exactly 0 stands for "not measured" and gives 300, so the area doesn't open collapsed.
    // Measured heights are only capped: 410 stays 410, and 900 becomes 520.
    if (contentHeight == 0) return std::min(kMaxContentHeight, kUnmeasuredContentHeight);
    return std::min(kMaxContentHeight, contentHeight);
}

std::optional<PopoverView::Tab> PopoverView::qaSelectTarget(const QVariant& object) {
    // The type is checked first because toLongLong would also convert other types, such as the
    // string "3" or a boolean. As an integer, 3 selects History, the fourth tab in display order.
    const int type = object.typeId();
    if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt &&
        type != QMetaType::ULongLong) {
        return std::nullopt;
    }
    const qint64 position = object.toLongLong();
    if (position < 0 || position >= tabOrder().size()) return std::nullopt;
    return tabOrder()[position];
}

std::optional<PopoverView::Tab> PopoverView::stepTarget(Tab from, int direction) {
    const qsizetype i = tabOrder().indexOf(from);
    if (i < 0) return std::nullopt;
    // Clamping turns a step past an end into no step. From Charge at position 5, +1 gives 6, which
    // is clamped back to 5 and so yields no target; from Apps at 1, +1 gives Devices.
    const qsizetype k = std::clamp<qsizetype>(i + direction, 0, tabOrder().size() - 1);
    if (k == i) return std::nullopt;
    return tabOrder()[k];
}

TabPage* PopoverView::tabContent(Tab tab, const Services& services) {
    // Some views take the clock by reference and need a real one, hence the system's as the
    // fallback.
    const Clock& clock = services.clock ? *services.clock : Clock::system();
    switch (tab) {
    case Tab::ThisMac: {
        // Open while the panel shows this page; the application's device watch fills its slot.
        ThisMacView::Services mac;
        mac.monitor = services.monitor;
        mac.energy = services.energy;
        mac.keepAwake = services.keepAwake;
        mac.wideAwake = services.wideAwake;
        mac.sleep = services.sleepDrain;
        mac.bluetooth = services.bluetooth;
        mac.watch = &DeviceWatch::shared();
        mac.motion = &Platform::motionPreference();
        mac.batterySettings = Platform::batterySettingsLink();
        mac.clock = services.clock;
        auto* view = new ThisMacView(mac, false);
        // The page passes its active state on through this callback. It holds a plain pointer, so
        // it must not run once the view has been destroyed; the other callbacks below follow the
        // same rule.
        return new ViewTabPage(view, [view](bool active) { view->setPopoverOpen(active); });
    }
    case Tab::Apps: {
        // Its own model; the panel's open state (the page is active) drives its sampling.
        auto* apps = new AppsView({services.monitor, services.energy}, nullptr, false, true);
        return new ViewTabPage(apps, [apps](bool active) { apps->setPopoverOpen(active); });
    }
    case Tab::History: {
        // The monitor's own stores; the page redraws whenever they or the reading publish.
        if (!services.monitor) return new EmptyTabPage;
        // Both arguments come out of the monitor, which is why this page can't be built without
        // one.
        auto* history = new HistoryView(services.monitor->store(), *services.monitor);
        if (services.clock) history->setClock(*services.clock);
        // No callback is given, so this view isn't told when its page becomes active.
        return new ViewTabPage(history, nullptr);
    }
    case Tab::Devices: {
        // The application's sources, the shared device watch and its own listener; it redraws when
        // they publish, and is active while the panel is open on it.
        DeviceWatch& watch = DeviceWatch::shared();
        auto* devices = new DevicesTabView(
            {services.bridge, services.scanner, services.bluetooth, &watch, &watch.listener(), services.alerts}, false,
            clock);
        return new ViewTabPage(devices, [devices](bool active) { devices->setActive(active); });
    }
    case Tab::Insights: {
        // Active while the panel is open on it; the stored history, not a supplied one.
        BatteryMonitor* monitor = services.monitor;
        // The heat log belongs to the monitor, so it is asked for only when there is one. Unlike
        // History, this page is still built without a monitor.
        auto* insights = new InsightsView(monitor, monitor ? &monitor->heatLog() : nullptr, services.sleepDrain, false,
                                          std::nullopt, clock);
        return new ViewTabPage(insights, [insights](bool active) { insights->setActive(active); });
    }
    case Tab::Charge: {
        // Every alert setting; changes of the master switch animate only while the page is active.
        if (!services.alerts) return new EmptyTabPage;
        auto* charge = new ChargeView(services.alerts, &NotificationMirror::shared(), services.monitor, false,
                                      Palette::brandGreen);
        return new ViewTabPage(charge, [charge](bool active) { charge->setActive(active); });
    }
    default:
        return new EmptyTabPage;
    }
}

PopoverView::PopoverView(const Services& services, Defaults store, QWidget* parent)
    : QWidget(parent),
      services_(services),
      store_(std::move(store)),
      stable_(MenuPanelController::usesStablePanel()),
      tab_(initialTab()) {
    // Runs before the connections below, because their handlers use the switcher, the hint and the
    // content area it creates. It reads services_, stable_ and tab_, which are already
    // initialised.
    buildColumn();
    swipe_ = new TrackpadSwipe(this, [this](int direction) { step(direction); });
    connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, this,
            &PopoverView::notificationPosted);
    if (services_.coordinator) {
        connect(services_.coordinator, &RefreshCoordinator::popoverOpenChanged, this,
                &PopoverView::popoverOpenChanged);
    }
}

PopoverView::~PopoverView() = default;

bool PopoverView::popoverOpen() const {
    // Without a coordinator the panel counts as closed. The QPointer turns null when its object is
    // destroyed, so the test covers that case too.
    return services_.coordinator && services_.coordinator->popoverOpen();
}

void PopoverView::setCanCheckForUpdates(bool canCheck) {
    footer_->setCanCheck(canCheck);
}

bool PopoverView::hasSwipedTabs() const {
    // A key that was never stored reads as false, which is what makes the hint appear for a new
    // user.
    return store_.boolean(kHasSwipedTabsKey).value_or(false);
}

void PopoverView::buildColumn() {
    // Built in place: a tree moved to another parent is walked for its appearance.
    frame_ = new QWidget(this);
    frame_->setObjectName("popover-column");
    auto* column = new QVBoxLayout(frame_);
    const int inset = static_cast<int>(kInset);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(static_cast<int>(kSpacing));

    if (stable_) {
        switcher_ = new StableTabBar(tabOrder(), frame_);
    } else {
        switcher_ = new SegmentedTabPicker(tabOrder(), frame_);
    }
    // Set before tabPicked is connected, so the starting selection can't come back as a pick.
    switcher_->setSelection(tab_);
    connect(switcher_, &TabSwitcher::tabPicked, this, &PopoverView::selectTab);
    column->addWidget(switcher_, 0, Qt::AlignHCenter);

    hint_ = new SwipeHint(popoverOpen(), frame_);
    // The hint is created even when it stays hidden, since popoverOpenChanged uses it without a
    // null check.
    hint_->setVisible(!hasSwipedTabs());
    column->addWidget(hint_);
    column->addWidget(new PanelDivider(frame_));

    // The factory captures copies rather than the view, so it stays usable after this function
    // returns. The copied QPointers still turn null if a service is destroyed.
    const Services services = services_;
    TabScrollViewFactory factory = [services, stable = stable_](Tab tab, QWidget* parent) {
        auto* view =
            new TabScrollView(tabContent(tab, services), stable ? stableAnchorName(tab) : QString(), parent);
        // The page takes the keyboard focus to scroll: assistive tools read it by its tab's name.
        view->setAccessibleName(title(tab));
        return view;
    };
    if (stable_) {
        stableArea_ = new StableContentArea(factory, tab_, frame_);
        stableArea_->setPopoverOpen(popoverOpen());
        // The stretch of 1 gives this area the height left over in the fixed column, whereas the
        // classic area below gets its height from setContentHeight.
        column->addWidget(stableArea_, 1, Qt::AlignHCenter);
    } else {
        classicArea_ = new ClassicContentArea(factory, tab_, frame_);
        classicArea_->setActive(popoverOpen());
        connect(classicArea_, &ClassicContentArea::contentHeightChanged, this,
                &PopoverView::setContentHeight);
        column->addWidget(classicArea_, 0, Qt::AlignHCenter);
        // A height reported while the area was being constructed came before the connection, so
        // the current one is fetched here.
        setContentHeight(classicArea_->contentHeight());
    }

    column->addWidget(new PanelDivider(frame_));
    // Asked once, and only if the function is set; later changes arrive through
    // setCanCheckForUpdates.
    footer_ = new PopoverFooter(services_.canCheckForUpdates && services_.canCheckForUpdates(),
                                services_.checkForUpdates, services_.openSettings, frame_);
    footer_->setShowsUpdateButton(services_.hasUpdateChannel);
    column->addWidget(footer_);

    QLayout* rootLayout = nullptr;
    if (stable_) {
        // The column keeps its top-left corner at the host's, whatever the host's width.
        frame_->setFixedSize(static_cast<int>(kWidth), static_cast<int>(kStableHeight));
        column->addStretch(0);
        rootLayout = new PinTopLeading(this);
        rootLayout->addWidget(frame_);
    } else {
        frame_->setFixedWidth(static_cast<int>(kWidth));
        rootLayout = new QVBoxLayout(this);
        rootLayout->setContentsMargins(0, 0, 0, 0);
        rootLayout->addWidget(frame_);
        // Ties the view's size to the layout's hint, so the panel grows and shrinks when
        // setContentHeight changes the area's fixed height.
        rootLayout->setSizeConstraint(QLayout::SetFixedSize);
    }
}

QSize PopoverView::sizeHint() const {
    if (stable_) return {static_cast<int>(kWidth), static_cast<int>(kStableHeight)};
    return QWidget::sizeHint();
}

// Stores the height as measured, but gives the area the limited one, rounded up so no fraction is
// cut off: 410.2 becomes 411. On the stable path there is no classic area and only the value is
// kept.
void PopoverView::setContentHeight(double height) {
    contentHeight_ = height;
    if (classicArea_ != nullptr)
        classicArea_->setFixedHeight(static_cast<int>(std::ceil(contentAreaHeight(height))));
}

void PopoverView::setAppearance(Appearance appearance) {
    ViewAppearance::set(this, appearance);
}

void PopoverView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show reports the tab from here; later openings do so through
    // popoverOpenChanged.
    if (shownOnce_) return;
    shownOnce_ = true;
    reportTab();
}

void PopoverView::reportTab() {
    if (services_.coordinator) services_.coordinator->setTab(refreshTab(tab_));
}

void PopoverView::selectTab(Tab tab) {
    const qsizetype i = tabOrder().indexOf(tab_);
    const qsizetype j = tabOrder().indexOf(tab);
    // Choosing the current tab again changes nothing and emits nothing.
    if (i < 0 || j < 0 || i == j) return;
    // The direction comes from the display order, not the enum: Devices to History goes from 2 to
    // 3 and so forward, although the enum declares them the other way round.
    slideForward_ = i < j;
    // Set before the switcher and the area are told, so a call back into selectTab with the same
    // tab ends at the check above.
    tab_ = tab;
    switcher_->setSelection(tab);
    const bool slides = tabTransition(stable_) == TabTransition::Slide;
    if (stableArea_ != nullptr) stableArea_->select(tab);
    if (classicArea_ != nullptr) classicArea_->showTab(tab, slideForward_, slides);
    Q_EMIT tabChanged(tab);
    reportTab();
}

void PopoverView::step(int direction) {
    const std::optional<Tab> target = stepTarget(tab_, direction);
    if (!target) return;
    // Reached only when the step has a target, so a swipe past either end doesn't use up the hint.
    markSwiped();
    selectTab(*target);
}

void PopoverView::markSwiped() {
    // The stored flag makes the rest run once, at the first successful swipe; picking a tab in the
    // switcher doesn't come through here.
    if (hasSwipedTabs()) return;
    store_.setBoolean(kHasSwipedTabsKey, true);
    hint_->dismiss(!stable_);
}

void PopoverView::notificationPosted(const QString& name, const QVariant& object) {
    if (name == QLatin1String(kOpenDevicesTabNotification)) {
        selectTab(Tab::Devices);
        return;
    }
    if (name == QLatin1String(kQaSelectTabNotification)) {
        // An object of the wrong type or out of range leaves the selection alone.
        if (auto target = qaSelectTarget(object)) selectTab(*target);
    }
}

void PopoverView::popoverOpenChanged(bool open) {
    hint_->setPopoverOpen(open);
    if (open) {
        if (stable_) stableArea_->setPopoverOpen(true);
        if (classicArea_ != nullptr) classicArea_->setActive(true);
        // The reset on closing doesn't tell the coordinator about its tab change, so each opening
        // reports the current tab.
        reportTab();
        return;
    }
    // A closed panel starts again on the Mac tab, without animation.
    markClosedOnce();
    // With the closed flag now set, this gives the Mac tab whatever the command line says.
    const Tab first = initialTab();
    slideForward_ = true;
    // Repeats the needed parts of selectTab instead of calling it, since that would slide the
    // classic content and report a tab for a panel that is closing.
    if (tab_ != first) {
        tab_ = first;
        switcher_->setSelection(first);
        if (stable_) {
            stableArea_->select(first);
        } else {
            classicArea_->showTab(first, true, false);
        }
        Q_EMIT tabChanged(first);
    }
    // The area is told last, when the first tab is already selected, so it is that tab the closed
    // state applies to.
    if (stable_) stableArea_->setPopoverOpen(false);
    if (classicArea_ != nullptr) classicArea_->setActive(false);
}
