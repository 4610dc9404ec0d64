/*
 * Builds the page for this computer in one of two layouts, with or without a battery, and keeps it
 * in step with the services it was given. Signals from the monitor and the sleep sessions lead to
 * refresh, which rebuilds the page if the battery came or went, feeds the sections and then calls
 * refreshSlot; device signals go straight to refreshSlot. The hero's edge has a path of its own:
 * updateBreathing settles breathe_, and updateEdge paints from it. Services may be null, and so
 * may the section pointers of the layout that is not in use, so both are tested before use.
 */
#include "tabs/this_mac_view.h"

#include "battery/battery_monitor.h"
#include "battery/formatting.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_watch.h"
#include "platform/localization.h"
#include "platform/motion_preference.h"
#include "platform/notification_center.h"
#include "power/keep_awake.h"
#include "power/significant_energy.h"
#include "power/wide_awake.h"
#include "settings/alert_settings.h"
#include "tabs/battery_details.h"
#include "tabs/battery_details_card.h"
#include "tabs/charge_hold_notice.h"
#include "tabs/devices_overview_card_view.h"
#include "tabs/hero_glow_rules.h"
#include "tabs/mac_header_row.h"
#include "tabs/mac_tab_style.h"
#include "tabs/significant_energy_card.h"
#include "tabs/system_facts_card.h"
#include "tabs/while_away_card.h"
#include "ui/render_flags.h"
#include "ui/reveal_in_scroll.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using namespace MacTabStyle;

// The explanation a machine without a battery shows: the plug, a title and a sentence.
class NoBatteryIntro : public QWidget {
public:
    static constexpr double kPlugPixelSize = 44;
    static constexpr double kTitlePixelSize = 20;

    NoBatteryIntro() {
        setObjectName("no-battery-intro");
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(title());
        setAccessibleDescription(text());
    }

    static QString title() { return ThisMacView::noBatteryTitle(); }
    static QString text() { return ThisMacView::noBatteryText(); }

    bool hasHeightForWidth() const override { return true; }
    // Adds up the same stack that paintEvent draws: plug, gap, title, gap, wrapped text. The two
    // must change together, or the text is cut off or leaves a gap below it.
    int heightForWidth(int width) const override {
        return static_cast<int>(std::ceil(plugSize().height() + ThisMacView::kNoBatterySpacing +
                                          lineHeight(titleFont()) + ThisMacView::kNoBatterySpacing +
                                          textHeight(width)));
    }
    QSize sizeHint() const override { return {368, heightForWidth(368)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const Appearance look = ViewAppearance::of(this);
        const QSizeF plug = plugSize();
        Symbols::draw(painter, QStringLiteral("powerplug.fill"),
                      QRectF(QPointF((width() - plug.width()) / 2, 0), plug),
                      SystemColors::secondaryLabel.resolve(look));
        double y = plug.height() + ThisMacView::kNoBatterySpacing;
        painter.setFont(titleFont());
        painter.setPen(SystemColors::label.resolve(look));
        painter.drawText(QRectF(0, y, width(), lineHeight(titleFont())), Qt::AlignHCenter | Qt::AlignTop,
                         title());
        y += lineHeight(titleFont()) + ThisMacView::kNoBatterySpacing;
        painter.setFont(textFont());
        painter.setPen(SystemColors::secondaryLabel.resolve(look));
        painter.drawText(QRectF(0, y, width(), textHeight(width())),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    }

private:
    static QFont titleFont() { return styleFont(kTitlePixelSize, QFont::Bold); }
    static QFont textFont() { return styleFont(kCallout); }
    static QSizeF plugSize() { return Symbols::size(QStringLiteral("powerplug.fill"), kPlugPixelSize * 0.9); }
    static double textHeight(int width) {
        // Measures with the same wrap flag and font as the drawing, so the lines break at the same
        // words. The height of 10000 is only headroom for the wrapped lines; the result is rounded
        // up so that the last line is not clipped.
        return std::ceil(
            QFontMetricsF(textFont())
                .boundingRect(QRectF(0, 0, width, 10000), Qt::AlignHCenter | Qt::TextWordWrap, text())
                .height());
    }
};

// Shows or hides an optional section, touching it only when that changes: showing a section that
// is not hidden would still lay it out, at the size it has before the page places it.
void showSection(QWidget* section, bool shows) {
    // The two are equal exactly when a change is due: hidden and wanted, or not hidden and
    // unwanted. isHidden() is the section's own flag, so the test also works while the page is off
    // screen, when isVisible() would be false for them all.
    if (section->isHidden() == shows) section->setVisible(shows);
}

}  // namespace

QString ThisMacView::noBatteryTitle() {
    return localized("No battery in this computer");
}

QString ThisMacView::noBatteryText() {
    return localized(
        "This computer runs on AC power. Brightwell monitors battery health on laptops — connect "
        "an iPhone or iPad in the Devices tab to see their batteries.");
}

// hasBattery_ and reduceMotion_ are read from the member services_, since the parameter has been
// moved from by then; services_ must therefore be declared before them. Without a monitor
// hasBattery_ is false and the page takes the layout without a battery.
ThisMacView::ThisMacView(Services services, bool popoverOpen, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      popoverOpen_(popoverOpen),
      hasBattery_(services_.monitor && services_.monitor->hasBattery()),
      reduceMotion_(readReduceMotion()) {
    setObjectName("this-mac-view");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Must be settled before the layout is built, because buildBatteryLayout opens the details
    // card from showDetails_.
    showDetails_ = initialShowDetails(services_.defaults.boolean(BatteryDetails::kExpandedKey),
                                      ::RenderFlags::renderDetailsOpen);
    if (hasBattery_) {
        buildBatteryLayout();
    } else {
        buildNoBatteryLayout();
    }
    if (services_.monitor)
        connect(services_.monitor, &BatteryMonitor::snapshotChanged, this, &ThisMacView::refresh);
    if (services_.sleep)
        connect(services_.sleep, &SleepDrainDetective::sessionsChanged, this, &ThisMacView::refresh);
    if (services_.watch)
        connect(services_.watch, &DeviceWatch::levelsChanged, this, &ThisMacView::refreshSlot);
    if (services_.bluetooth) {
        connect(services_.bluetooth, &BluetoothScanner::devicesChanged, this, &ThisMacView::refreshSlot);
        connect(services_.bluetooth, &BluetoothScanner::lastScanChanged, this, &ThisMacView::refreshSlot);
    }
    if (services_.motion) {
        // The setting is cached in reduceMotion_, so it has to be read again before
        // updateBreathing, which sees only the cached value.
        connect(services_.motion, &MotionPreference::changed, this, [this] {
            reduceMotion_ = readReduceMotion();
            updateBreathing();
        });
    }
    // The build functions leave the sections without readings and the slot empty; this first pass
    // fills them and hides those with nothing to show.
    refresh();
}

ThisMacView::~ThisMacView() = default;

// Creates the sections in their order down the page. The slot is only an empty container here;
// refreshSlot puts the devices card or the energy card into it.
void ThisMacView::buildBatteryLayout() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(kSpacing));
    header_ = new MacHeaderRow(this);
    hero_ = new MacHeroCard(services_.monitor ? &services_.monitor->livePanel() : nullptr, this);
    notice_ = new ChargeHoldNotice(services_.batterySettings, this);
    keepAwakeCard_ = new KeepAwakeCard(services_.keepAwake, services_.wideAwake, this);
    keepAwakeCard_->setPopoverOpen(popoverOpen_);
    slot_ = new QWidget(this);
    slot_->setObjectName("mac-slot");
    slot_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* slotColumn = new QVBoxLayout(slot_);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    whileAway_ = new WhileAwayCard(this);
    details_ = new BatteryDetailsCard(this);
    details_->setExpanded(showDetails_);
    details_->onToggle = [this] { toggleDetails(); };
    for (QWidget* section : std::initializer_list<QWidget*>{header_, hero_, notice_, keepAwakeCard_, slot_,
                                                            whileAway_, details_})
        column->addWidget(section);
}

// Leaves the header, hero, slot and the other battery sections null. That is why refresh and
// refreshSlot return early without a battery and why updateEdge tests hero_.
void ThisMacView::buildNoBatteryLayout() {
    auto* column = new QVBoxLayout(this);
    const int padding = static_cast<int>(kNoBatteryPadding);
    column->setContentsMargins(0, padding, 0, padding);
    column->setSpacing(static_cast<int>(kNoBatterySpacing));
    keepAwakeCard_ = new KeepAwakeCard(services_.keepAwake, services_.wideAwake, this);
    keepAwakeCard_->setPopoverOpen(popoverOpen_);
    facts_ = new SystemFactsCard(this);
    column->addWidget(new NoBatteryIntro);
    column->addWidget(keepAwakeCard_);
    column->addWidget(facts_);
}

Date ThisMacView::now() const {
    return (services_.clock ? *services_.clock : Clock::system()).now();
}

bool ThisMacView::readReduceMotion() const {
    return services_.motion && services_.motion->reduceMotion();
}

// The battery went, or came back after that, while the page shows: the page becomes the one it
// would have been built as.
void ThisMacView::rebuild() {
    // Flipping the flag is enough, since refresh calls this only when the monitor disagrees with
    // it.
    hasBattery_ = !hasBattery_;
    // The widgets go first, then the layout, which is not a widget and so is not in this list. A
    // widget takes one layout at a time, so the old one must be gone before a build function
    // installs its own.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    delete layout();
    // The cards in the slot were deleted along with it, so their pointers are cleared too. The
    // next layout sets only some of these members, and the null tests elsewhere depend on the rest
    // being null.
    header_ = nullptr;
    hero_ = nullptr;
    notice_ = nullptr;
    keepAwakeCard_ = nullptr;
    energyCard_ = nullptr;
    devicesCard_ = nullptr;
    slot_ = nullptr;
    whileAway_ = nullptr;
    details_ = nullptr;
    facts_ = nullptr;
    // Forgets the charging flag, so that the first reading after the rebuild is recorded without
    // counting as a change.
    lastCharging_.reset();
    hasBattery_ ? buildBatteryLayout() : buildNoBatteryLayout();
    // Children created under a visible page stay hidden until shown. Showing the direct children
    // is enough, as their own children follow. With a battery, refresh then hides the optional
    // sections that have nothing to show.
    if (isVisible()) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
    }
    updateGeometry();
}

void ThisMacView::refresh() {
    // Comes before anything else, because the code below uses the battery sections without null
    // tests and needs the layout to match hasBattery_.
    if (services_.monitor && services_.monitor->hasBattery() != hasBattery_) rebuild();
    // The facts card needs nothing from here, as it reads its values again when it is shown.
    if (!hasBattery_) return;
    const std::optional<BatterySnapshot> snapshot =
        services_.monitor ? services_.monitor->snapshot() : std::optional<BatterySnapshot>();
    header_->setReading(snapshot, AlertSettings::readHeatThresholdC(services_.defaults),
                        usesFahrenheit(services_.defaults));
    hero_->setSnapshot(snapshot, popoverOpen_);
    showSection(notice_,
                ChargeHoldNotice::shows(
                    snapshot, services_.monitor ? services_.monitor->pluggedInSince() : std::nullopt, now()));
    const std::optional<SleepDrainDetective::Session> session = WhileAwayCard::shownSession(
        services_.sleep ? services_.sleep->sessions() : QList<SleepDrainDetective::Session>{}, now());
    // The session is set before the card is shown, so the card does not appear with an older one.
    // Without a session the old content stays in the hidden card.
    if (session) whileAway_->setSession(*session);
    showSection(whileAway_, session.has_value());
    details_->setSnapshot(snapshot);
    refreshSlot();

    // The hero's charging flag changed since it was last shown: breathe anew.
    const bool charging = snapshot && snapshot->isCharging;
    // An empty lastCharging_ means there was no earlier reading to compare with. Going from false
    // to true runs the breathing rules again, while a first reading of true is only stored.
    if (lastCharging_ && *lastCharging_ != charging) updateBreathing();
    lastCharging_ = charging;
    // Needed even when the charging flag is the same, since the hero's colours come from the
    // snapshot too.
    updateEdge();
    layout()->invalidate();
    updateGeometry();
    // Set last, after a full pass, and read by showEvent to tell whether the page is still
    // current.
    readAt_ = now();
}

// Keeps at most one card in the slot. The card of the other kind is deleted before the wanted one
// is made, and its pointer is cleared so that a later switch back builds it anew.
void ThisMacView::refreshSlot() {
    if (!hasBattery_) return;
    const QList<DevicesOverviewCard::Item> items = DevicesOverviewCard::items(
        services_.watch ? services_.watch->levels() : QList<DeviceLevel>{},
        services_.bluetooth ? services_.bluetooth->devices() : QList<BTDevice>{},
        services_.bluetooth ? services_.bluetooth->lastScan() : std::nullopt, now());
    const bool devices = slotShowsDevices(items);
    if (devices) {
        delete energyCard_;
        energyCard_ = nullptr;
        // A new list makes a new card: the card's row is built when it is made.
        if (!devicesCard_ || devicesCard_->items() != items) {
            delete devicesCard_;
            // Its click posts "app.brightwell.openDevicesTab"; the panel selects the Devices tab.
            devicesCard_ = new DevicesOverviewCardView(
                items, {}, services_.clock ? *services_.clock : Clock::system(), slot_);
            slot_->layout()->addWidget(devicesCard_);
            // As in rebuild, a card made under a visible slot has to be shown by hand. If the slot
            // is hidden, showSection below brings the card up with it.
            if (slot_->isVisible()) devicesCard_->show();
        }
    } else {
        delete devicesCard_;
        devicesCard_ = nullptr;
        // An energy card that exists is kept across refreshes, unlike the devices card, which is
        // replaced when its items differ. Without an energy service the slot stays empty.
        if (!energyCard_ && services_.energy) {
            energyCard_ = new SignificantEnergyCard(*services_.energy, slot_);
            slot_->layout()->addWidget(energyCard_);
            if (slot_->isVisible()) energyCard_->show();
        }
    }
    // An empty slot is hidden rather than left at zero height, because the column would still put
    // its spacing around a visible one.
    showSection(slot_, devicesCard_ || energyCard_);
    slot_->layout()->invalidate();
    // The page's height is computed from this layout, so its cached sizes are dropped before the
    // parent is told to ask again.
    layout()->invalidate();
    updateGeometry();
}

bool ThisMacView::initialShowDetails(std::optional<bool> stored, bool renderDetailsOpen) {
    return BatteryDetails::opensExpanded(stored, renderDetailsOpen);
}

void ThisMacView::setShowDetails(bool show, bool store) {
    // Returning here also skips the store, so a call that changes nothing writes nothing.
    if (show == showDetails_) return;
    showDetails_ = show;
    if (details_) details_->setExpanded(show);
    layout()->invalidate();
    // When renderDetailsOpen is set the choice is not written, so a rendering with the details
    // forced open leaves the stored setting alone.
    if (store && !::RenderFlags::renderDetailsOpen)
        services_.defaults.setBoolean(BatteryDetails::kExpandedKey, show);
    updateGeometry();
}

void ThisMacView::toggleDetails() {
    // This is the user's own choice, so it is stored. Scrolling follows only on opening, after the
    // card has been expanded, so that the reveal works with the open card.
    setShowDetails(!showDetails_, true);
    if (showDetails_ && details_)
        RevealInScroll::reveal(details_, QString::fromLatin1(BatteryDetailsCard::kIdentifier));
}

void ThisMacView::setPopoverOpen(bool open) {
    if (open == popoverOpen_) return;
    // Set before updateBreathing and updateEdge run below, as both read it through glowConditions.
    popoverOpen_ = open;
    if (keepAwakeCard_) keepAwakeCard_->setPopoverOpen(open);
    if (open) {
        updateBreathing();
        return;
    }
    // Closed: the details as they were left, and no breathing until the next opening.
    setShowDetails(initialShowDetails(services_.defaults.boolean(BatteryDetails::kExpandedKey),
                                      ::RenderFlags::renderDetailsOpen),
                   false);
    // Cleared directly, without asking the breathing rules; updateEdge must follow so that the
    // hero shows the resting state.
    breathe_ = false;
    updateEdge();
}

// Gathers the inputs afresh on each call, so that updateBreathing and updateEdge judge by the same
// current state. Without a snapshot isCharging is false.
HeroGlow::Conditions ThisMacView::glowConditions() const {
    const std::optional<BatterySnapshot> snapshot =
        services_.monitor ? services_.monitor->snapshot() : std::optional<BatterySnapshot>();
    HeroGlow::Conditions conditions;
    conditions.panelOpen = popoverOpen_;
    conditions.hasSnapshot = snapshot.has_value();
    conditions.isCharging = snapshot && snapshot->isCharging;
    conditions.reduceMotion = reduceMotion_;
    conditions.renderingImage = ::RenderFlags::renderingImage || ::RenderFlags::assetRenderMode;
    conditions.qaOldGlow = BreathingGlowLine::qaOldGlow();
    return conditions;
}

void ThisMacView::updateBreathing() {
    // The rules are given the present breathe_ and may return no new value, in which case it stays
    // as it was. The edge is painted again either way.
    const HeroGlow::BreathingUpdate update =
        HeroGlow::updateBreathing(glowConditions(), BreathingGlowLine::qaGlowPhase(), breathe_);
    // The swing itself is not drawn: the painted line shows the state `breathe` reaches.
    if (update.breathe) breathe_ = *update.breathe;
    updateEdge();
}

// Paints the edge in one of two forms: a layer line with the glow colour and phase, or an edge
// style with an opacity and a radius. It changes no breathing state, so it can be called after any
// change to the inputs.
void ThisMacView::updateEdge() {
    if (!hero_) return;
    const HeroGlow::Conditions conditions = glowConditions();
    const HeroColors colors =
        MacHeroCard::heroColors(services_.monitor ? services_.monitor->snapshot() : std::nullopt);
    if (HeroGlow::edgeLineForm(conditions) == HeroGlow::EdgeLineForm::layer) {
        hero_->setLayerLine(BreathingGlowLine{colors.glow, BreathingGlowLine::qaGlowPhase()});
        return;
    }
    // Takes away a layer line left by an earlier call, so that the two forms do not show together
    // after a switch.
    hero_->setLayerLine(std::nullopt);
    const HeroGlow::EdgeLineGlow glow = HeroGlow::edgeLineGlow(conditions.hasSnapshot, conditions.isCharging,
                                                               conditions.reduceMotion, breathe_);
    hero_->setEdgeStyle({glow.opacity, glow.radius});
}

void ThisMacView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // What the page reads follows its sources' signals; only the rules that weigh the time (the
    // sleep card, the hold notice, the slot's recent scan) and the temperature settings can have
    // drifted since the last reading. A page shown right after it read, as a newly built one is,
    // keeps what it has.
    const double age = readAt_ ? now().secondsSince(*readAt_) : kCurrentReadingSeconds;
    // With no reading yet, age equals kCurrentReadingSeconds and the second test passes. A
    // negative age means the clock was set back, so the last reading cannot be judged by it and
    // the page reads again.
    if (age < 0 || age >= kCurrentReadingSeconds) refresh();
    // Runs even when the reading was kept, because the breathing rules weigh more than the
    // snapshot's age, such as whether the panel is open.
    updateBreathing();
}

// Asks the layout, so hidden sections do not count towards the height. It gives 0 while there is
// no layout, as between the delete and the new build in rebuild.
int ThisMacView::heightForWidth(int width) const {
    return layout() ? layout()->totalHeightForWidth(width) : 0;
}

// The height is worked out at the content width, so that the hint is a pair that fits together; at
// another width heightForWidth gives the height.
QSize ThisMacView::sizeHint() const {
    return {static_cast<int>(MacTabStyle::kContentWidth),
            heightForWidth(static_cast<int>(MacTabStyle::kContentWidth))};
}
