/*
 * Shows the settings tabs in a window that takes the height of the pane on view, and can instead
 * build one pane alone for rendering to an image. The presence of previewPane_ decides between the
 * two. In the window, a tab click runs selectTab, makePane and showPane, which swaps the pane and
 * fits the window to it, and later layout requests adjust the height again. In preview mode the
 * constructor builds the one pane, and tab selection and animation replays do nothing. The window
 * also holds a WindowCount guard while it is open, replays the charge animation when its settings
 * change, and handles restarting and support mail.
 */
#include "windows/menu_bar_settings_view.h"

#include "platform/localization.h"
#include "platform/render.h"
#include "settings/alert_settings.h"
#include "ui/control_colors.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"
#include "ui/window_count.h"
#include "windows/about_pane.h"
#include "windows/animation_pane.h"
#include "windows/general_pane.h"
#include "windows/menu_bar_pane.h"
#include "windows/settings_blocks.h"
#include "windows/wide_awake_pane.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHideEvent>
#include <QOperatingSystemVersion>
#include <QPalette>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kLayoutPasses = 4;
constexpr double kTabButtonWidth = 76;
constexpr double kTabSymbolSize = 17;
constexpr double kTabTitleSize = 10;
constexpr double kTabCornerRadius = 6;
// Used three times over: the margin around the plate, the gap from the plate's top to the symbol,
// and the gap from the symbol to the title.
constexpr double kTabInset = 4;
constexpr double kTabSelectedOpacity = 0.12;
constexpr double kSecondaryOpacity = 0.3;

// One tab of the toolbar row: its symbol over its title, the selected one on a soft plate.
class TabButton : public QAbstractButton {
public:
    TabButton(const QString& symbol, const QString& title) : symbol_(symbol) {
        setText(title);
        // A checkable button flips its own state when clicked, even when it is the selected one;
        // selectTab sets the right states afterwards.
        setCheckable(true);
        // The name contains the localized title, so finding a tab by name depends on the language
        // in use.
        setObjectName("tab:" + title);
        setFixedSize(static_cast<int>(kTabButtonWidth), static_cast<int>(MenuBarSettingsView::kTabBarHeight));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance look = ViewAppearance::of(this);
        // An inset of 4 on each side leaves a plate 68 wide in the button's 76.
        const QRectF plate = QRectF(rect()).adjusted(kTabInset, kTabInset, -kTabInset, -kTabInset);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(SystemColors::label.resolve(look), kTabSelectedOpacity));
            painter.drawRoundedRect(plate, kTabCornerRadius, kTabCornerRadius);
        }
        const QColor ink = isChecked() ? SystemColors::label.resolve(look) : SystemColors::secondaryLabel.resolve(look);
        const QSizeF symbolSize = Symbols::size(symbol_, kTabSymbolSize);
        const QRectF symbolBox(QPointF((width() - symbolSize.width()) / 2, plate.top() + kTabInset), symbolSize);
        // Two-colour drawings (the laptop) show their second part faintly.
        Symbols::drawPalette(painter, symbol_, symbolBox, ink, withOpacity(ink, kSecondaryOpacity));
        const QFont font = interfaceFont(kTabTitleSize, QFont::Medium);
        painter.setFont(font);
        painter.setPen(ink);
        // The title hangs from the symbol's bottom edge, so a taller symbol pushes it down.
        const QRectF titleBox(0, symbolBox.bottom() + kTabInset, width(), QFontMetricsF(font).height());
        painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    QString symbol_;
};

// Qt's own pickers, sliders and buttons drawn for the view's appearance.
QPalette controlPalette(Appearance look) {
    QPalette palette;
    const QColor text = SystemColors::label.resolve(look);
    palette.setColor(QPalette::Window, ControlColors::qtWindow.resolve(look));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, ControlColors::qtBase.resolve(look));
    palette.setColor(QPalette::AlternateBase, ControlColors::qtAlternateBase.resolve(look));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, ControlColors::qtButton.resolve(look));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, ControlColors::accent.resolve(look));
    palette.setColor(QPalette::HighlightedText, ControlColors::onAccent);
    palette.setColor(QPalette::Light, ControlColors::qtLight.resolve(look));
    palette.setColor(QPalette::Midlight, ControlColors::qtMidlight.resolve(look));
    palette.setColor(QPalette::Mid, ControlColors::qtMid.resolve(look));
    palette.setColor(QPalette::Dark, ControlColors::qtDark.resolve(look));
    palette.setColor(QPalette::Shadow, Palette::shadow);
    // Setting a colour without naming a group writes it to all groups, the disabled one included.
    // These three therefore have to follow the general ones or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, SystemColors::tertiaryLabel.resolve(look));
    palette.setColor(QPalette::Disabled, QPalette::Text, SystemColors::tertiaryLabel.resolve(look));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, SystemColors::tertiaryLabel.resolve(look));
    return palette;
}

// Gives the tab whose content a preview pane shows, so that both modes build their panes through
// makePane.
MenuBarSettingsView::Tab tabOf(MenuBarSettingsView::PreviewPane pane) {
    using Pane = MenuBarSettingsView::PreviewPane;
    using Tab = MenuBarSettingsView::Tab;
    switch (pane) {
        case Pane::menuBar:
            return Tab::menuBar;
        case Pane::about:
            return Tab::about;
        case Pane::general:
            return Tab::general;
        case Pane::wideAwake:
            return Tab::wideAwake;
        case Pane::animation:
            return Tab::animation;
    }
    return Tab::menuBar;
}

}  // namespace

MenuBarSettingsView::MenuBarSettingsView(Services services, std::optional<PreviewPane> previewPane, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), previewPane_(previewPane) {
    setObjectName("settingsWindow");
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // By default the layout would impose its own minimum size on the window. The size is set by
    // fitToContent instead, which has to be free to shrink it for a shorter pane.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    if (previewPane_) {
        const int padding = static_cast<int>(kPreviewPadding);
        layout->setContentsMargins(padding, padding, padding, padding);
    } else {
        layout->setContentsMargins(0, 0, 0, 0);
        buildTabBar(layout);
    }
    updateColors();
    // Has to exist before the first showPane, which adds the pane to it.
    paneHolder_ = new QVBoxLayout;
    paneHolder_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(paneHolder_);

    if (previewPane_) {
        // The render's pane: no window bookkeeping, no replay.
        const Tab tab = tabOf(*previewPane_);
        // The Wide Awake pane is rendered bare; the other previews are placed in a SettingsPane.
        showPane(makePane(tab, *previewPane_ != PreviewPane::wideAwake));
        return;
    }
    // The window is always dark.
    ViewAppearance::set(this, Appearance::Dark);
    setWindowTitle(tabTitle(tab_));
    setFixedWidth(static_cast<int>(SettingsMetrics::kPaneWidth));
    if (services_.alerts) {
        // The current values are recorded before listening for changes, so the first change is
        // compared with what was set when the window was built.
        seenAnimation_ = SettingsRules::ChargeAnimationValues::of(*services_.alerts);
        connect(services_.alerts, &AlertSettings::changed, this, &MenuBarSettingsView::alertsChanged);
    }
    // No pane exists yet, so this builds one whatever tab_ holds at the start.
    selectTab(Tab::general);
}

MenuBarSettingsView::~MenuBarSettingsView() = default;

// The order of this list is the order of the toolbar, and selectTab relies on it to match buttons
// to tabs by index.
const QList<MenuBarSettingsView::Tab>& MenuBarSettingsView::allTabs() {
    static const QList<Tab> tabs = {Tab::general, Tab::menuBar, Tab::animation, Tab::wideAwake, Tab::about};
    return tabs;
}

QString MenuBarSettingsView::tabTitle(Tab tab) {
    switch (tab) {
        case Tab::general:
            return localized("General");
        case Tab::menuBar:
            return localized("Status Area");
        case Tab::animation:
            return localized("Animation");
        case Tab::wideAwake:
            return localized("Wide Awake");
        case Tab::about:
            return localized("About");
    }
    return {};
}

QString MenuBarSettingsView::tabSymbol(Tab tab) {
    switch (tab) {
        case Tab::general:
            return "gearshape";
        case Tab::menuBar:
            return "menubar.rectangle";
        case Tab::animation:
            return "sparkles";
        case Tab::wideAwake:
            return "laptopcomputer";
        case Tab::about:
            return "info.circle";
    }
    return {};
}

void MenuBarSettingsView::buildTabBar(QVBoxLayout* layout) {
    auto* bar = new QWidget;
    bar->setObjectName("tabBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch here and the one after the loop share the spare width and so keep the tabs
    // centred.
    row->addStretch(1);
    for (Tab tab : allTabs()) {
        auto* button = new TabButton(tabSymbol(tab), tabTitle(tab));
        connect(button, &QAbstractButton::clicked, this, [this, tab] { selectTab(tab); });
        row->addWidget(button);
        // Buttons are appended in the order of allTabs, so tabButtons_[i] stands for allTabs()[i].
        // A button added out of turn would highlight the wrong tab.
        tabButtons_.append(button);
    }
    row->addStretch(1);
    bar->setFixedHeight(static_cast<int>(kTabBarHeight));
    layout->addWidget(bar);
}

// Returns a new widget without a parent; showPane hands it to the layout, which gives it to the
// view. With framed false the content is returned as it is, without a SettingsPane around it.
QWidget* MenuBarSettingsView::makePane(Tab tab, bool framed) {
    QWidget* content = nullptr;
    switch (tab) {
        case Tab::general:
            content = new GeneralPane(services_);
            break;
        case Tab::menuBar:
            content = new MenuBarPane(services_);
            break;
        case Tab::animation:
            content = new AnimationPane(services_);
            break;
        case Tab::wideAwake:
            content = new WideAwakePane(services_, previewPane_.has_value());
            break;
        case Tab::about:
            content = new AboutPane(services_);
            break;
    }
    if (!framed) return content;
    auto* pane = new SettingsPane;
    // The preview's margins take kPreviewPadding on each side, so the pane is narrowed by both and
    // the whole view still comes to kPaneWidth.
    if (previewPane_) pane->setFixedWidth(static_cast<int>(SettingsMetrics::kPaneWidth - 2 * kPreviewPadding));
    pane->add(content);
    return pane;
}

void MenuBarSettingsView::showPane(QWidget* pane) {
    if (pane_) {
        // The old pane leaves the layout at once, so it no longer counts towards the height. Its
        // deletion waits for the event loop, because the call may come from code that is still
        // running inside that pane.
        paneHolder_->removeWidget(pane_);
        pane_->deleteLater();
    }
    pane_ = pane;
    paneHolder_->addWidget(pane_);
    // A widget added to a shown window is shown only a turn later; the height needs it now.
    if (isVisible()) pane_->show();
    fitToContent();
}

void MenuBarSettingsView::selectTab(Tab tab) {
    if (previewPane_) return;
    // Decided before tab_ is overwritten. Selecting the tab already on view keeps its pane, unless
    // there is none yet.
    const bool changed = tab != tab_ || !pane_;
    tab_ = tab;
    // Runs even when the tab is unchanged: a click on the selected tab has just unchecked its
    // button, and this checks it again.
    for (qsizetype i = 0; i < tabButtons_.size(); ++i) tabButtons_[i]->setChecked(allTabs()[i] == tab);
    setWindowTitle(tabTitle(tab));
    if (changed) showPane(makePane(tab, true));
}

// Measured at the pane's nominal width, not the current one, so the answer does not depend on how
// wide the view is at the moment. Wrapped text makes the height follow the width, which the plain
// size hint would miss.
int MenuBarSettingsView::contentHeight() const {
    const int width = static_cast<int>(SettingsMetrics::kPaneWidth);
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
}

void MenuBarSettingsView::fitToContent() {
    const int width = static_cast<int>(SettingsMetrics::kPaneWidth);
    // One pass may not settle the height: resizing can rewrap text, and that posts further layout
    // requests from nested widgets. Each pass delivers the pending requests, discards the cached
    // measurements and sizes the view again. The count is fixed, so the loop ends even if the
    // layout keeps changing.
    for (int pass = 0; pass < kLayoutPasses; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        layout()->invalidate();
        layout()->activate();
        if (previewPane_) {
            resize(width, contentHeight());
        } else {
            // A fixed size keeps the user from resizing the window, whereas the preview is merely
            // resized.
            setFixedSize(width, contentHeight());
        }
    }
}

bool MenuBarSettingsView::event(QEvent* event) {
    if (ViewAppearance::changes(event)) updateColors();
    // The base class goes first so that it has dealt with the layout request before the height is
    // measured below.
    const bool handled = QWidget::event(event);
    // A row shown or hidden in the pane (the restart note, the animation's options) changes the
    // content's height after the pane was fitted: the window follows it.
    if (event->type() == QEvent::LayoutRequest && !previewPane_ && pane_ != nullptr) {
        const int height = contentHeight();
        // Setting the height can cause another layout request, so it is set only when it differs;
        // otherwise the window could go on answering itself.
        if (height != this->height()) setFixedHeight(height);
    }
    return handled;
}

void MenuBarSettingsView::updateColors() {
    // The palette set here passes down to child widgets that have not set these colours
    // themselves, which is how the pickers and sliders in the panes get theirs.
    setPalette(controlPalette(ViewAppearance::of(this)));
}

QImage MenuBarSettingsView::render(double scale) {
    // Has to be set before the show: it keeps the view off the screen, and showEvent checks it so
    // as not to count a render as an open window.
    setAttribute(Qt::WA_DontShowOnScreen);
    show();
    // Comes after the show, so the pane is fitted once the view is visible and the image is taken
    // at the final size.
    fitToContent();
    return renderToImage(this, scale);
}

void MenuBarSettingsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The window's own background; under a preview pane the render's wrapper colour.
    painter.fillRect(rect(), Palette::menuBarSettingsBackground.resolve(ViewAppearance::of(this)));
}

void MenuBarSettingsView::alertsChanged() {
    // The signal does not say which alert setting changed, so the called method compares the
    // animation's values to find out.
    replayChargePreview();
}

void MenuBarSettingsView::replayChargePreview() {
    if (previewPane_ || !services_.alerts) return;
    const auto now = SettingsRules::ChargeAnimationValues::of(*services_.alerts);
    const bool plays = SettingsRules::replays(seenAnimation_, now);
    // Updated whether or not the animation plays, so each change is measured against the one
    // before it. It also precedes the callback, so a further change made from there is not
    // compared with old values.
    seenAnimation_ = now;
    if (plays && services_.playChargeAnimation) services_.playChargeAnimation();
}

void MenuBarSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A preview pane, or a view shown only to be rendered, is no window of the program's.
    if (previewPane_ || openWindow_ || testAttribute(Qt::WA_DontShowOnScreen)) return;
    openWindow_ = std::make_unique<WindowCount::Guard>();
    // Raising waits for the next turn of the event loop, when this show event has been handled.
    // The timer is bound to the view, so nothing runs if the view is gone by then.
    QTimer::singleShot(0, this, &MenuBarSettingsView::bringSettingsWindowToFront);
}

void MenuBarSettingsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide is the window manager's (a minimised window): the window stays open.
    if (!event->spontaneous()) openWindow_.reset();
}

void MenuBarSettingsView::bringSettingsWindowToFront() {
    // The window may have been hidden between the timer's start and this call.
    if (!isVisible()) return;
    raise();
    activateWindow();
}

// The shell is detached so that it outlives this process. The result tells whether the shell
// started, not whether the program came back.
bool MenuBarSettingsView::startRelaunch(const QString& programPath, qint64 processId) {
    return QProcess::startDetached("/bin/sh", SettingsRules::relaunchArguments(programPath, processId));
}

void MenuBarSettingsView::relaunch(const QString& programPath, qint64 processId, const std::function<void()>& quit) {
    WindowCount::requestQuit();
    // A restart that cannot start still quits; the user starts the program again by hand.
    startRelaunch(programPath, processId);
    // The callback is optional; without it the method returns to its caller after starting the
    // shell.
    if (quit) quit();
}

QString MenuBarSettingsView::systemVersionText() {
    return QSysInfo::prettyProductName() + " (" + QSysInfo::kernelVersion() + ")";
}

// A missing or empty version or build is written as a question mark, so the message can still be
// composed.
void MenuBarSettingsView::emailSupport() {
    const QString version = services_.version && !services_.version->isEmpty() ? *services_.version : "?";
    const QString build = services_.build && !services_.build->isEmpty() ? *services_.build : "?";
    const QUrl url = SettingsRules::supportMailUrl(services_.supportAddress, version, build, systemVersionText());
    // When no usable address comes out, nothing is opened and the caller is not told.
    if (!url.isValid() || url.isEmpty()) return;
    // A handler supplied with the services takes the place of the desktop's own.
    if (services_.openUrl) {
        services_.openUrl(url);
    } else {
        QDesktopServices::openUrl(url);
    }
}
