/*
 * Rebuilds one vertical column of device rows from what the sources report, replacing the old
 * widgets instead of patching them. Source signals go through scheduleRebuild, which folds a burst
 * of publishes into one queued rebuild; the constructor and setActive rebuild directly. A rebuild
 * clears the column, adds the mobile device block, the accessory sections and the Bluetooth part
 * in that order, then decides whether the age timer is needed. Between rebuilds the timer rewrites
 * the age lines of the cards held in cards_, so that list must be emptied together with the
 * column. DevicesView makes the choices of text, symbol and staleness; the code here turns them
 * into widgets.
 */
#include "tabs/devices_tab_view.h"

#include "devices/airpods_broadcast_listener.h"
#include "devices/bluetooth_scanner.h"
#include "devices/device_ring.h"
#include "devices/device_scanner.h"
#include "devices/device_watch.h"
#include "devices/mobile_device_bridge.h"
#include "platform/localization.h"
#include "platform/settings_link.h"
#include "settings/alert_settings.h"
#include "tabs/device_ring_view.h"
#include "tabs/devices_tab_parts.h"
#include "ui/card_background.h"
#include "ui/palette.h"
#include "ui/panel_switch.h"
#include "ui/render_flags.h"
#include "ui/system_colors.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

int points(double value) {
    return static_cast<int>(std::lround(value));
}

// Installs the layout on owner, which must not have one yet. The margin is written even when it is
// 0, because a new layout otherwise takes the style's default margins.
QVBoxLayout* vbox(QWidget* owner, double spacing, double margin = 0) {
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(points(spacing));
    layout->setContentsMargins(points(margin), points(margin), points(margin), points(margin));
    return layout;
}

// The horizontal counterpart of vbox, with the same rule about owner and the same explicit
// margins.
QHBoxLayout* hbox(QWidget* owner, double spacing, double margin = 0) {
    auto* layout = new QHBoxLayout(owner);
    layout->setSpacing(points(spacing));
    layout->setContentsMargins(points(margin), points(margin), points(margin), points(margin));
    return layout;
}

// A row's content on the Devices tab's card background, faded when stale.
QWidget* onCard(QWidget* content, const QString& objectName, bool stale, const DevicesTabMetrics& m) {
    // In both branches the object name goes on the outermost widget, so a lookup by name finds one
    // widget per row, stale or not.
    auto* card = new CardBackground(content, m.cardRadius);
    if (!stale) {
        card->setObjectName(objectName);
        return card;
    }
    // The card keeps its own effect (its shadow), so the fading goes on a frame around it.
    auto* frame = new QWidget;
    frame->setObjectName(objectName);
    vbox(frame, 0)->addWidget(card);
    auto* fade = new QGraphicsOpacityEffect(frame);
    fade->setOpacity(DevicesView::kStaleOpacity);
    // A widget holds a single graphics effect, and setting one deletes the one before it. The
    // frame starts with none and takes ownership of the fade here.
    frame->setGraphicsEffect(fade);
    return frame;
}

}  // namespace

// One iPhone, iPad, iPod or watch: its ring, name, subtitle with the warn control (or the trust
// hint), its age line, the large percent, and the diagnostics table when they were read.
class IOSDeviceCard : public QWidget {
public:
    // Everything but the age line is settled here; a change in the device itself arrives as a new
    // card. The tab is used during construction only, for its warn control and active state, and
    // is not kept.
    IOSDeviceCard(DevicesTabView& tab, const IOSDevice& device, Date now) : device_(device) {
        const DevicesTabMetrics m;
        auto* column = vbox(this, m.cardSpacing, m.cardPadding);
        auto* header = new QWidget;
        auto* row = hbox(header, m.rowSpacing);
        const double age = DevicesView::readingAge(device, now);
        // A device waiting for trust shows an empty ring even if a percent is held, and an unknown
        // charging state counts as not charging.
        row->addWidget(new DeviceRingView(DeviceRing::symbol(device),
                                          device.needsTrust ? std::nullopt : device.batteryPercent,
                                          device.isCharging.value_or(false), DevicesView::isStale(age)));
        auto* texts = new QWidget;
        auto* lines = vbox(texts, m.textSpacing);
        auto* name = new DeviceText(device.name, m.callout(), SystemColors::label);
        name->setObjectName("device-name");
        lines->addWidget(name);
        // The trust branch creates no age line. ageLine_ stays null there, which makes hasReadTime
        // false and refreshAge do nothing for such a card.
        if (device.needsTrust) {
            auto* hint = new DeviceText(localized("Tap “Trust This Computer” on the device"), m.caption2(),
                                        Palette::warnAmber, 0);
            hint->setObjectName("trust-hint");
            lines->addWidget(hint);
        } else {
            auto* subtitleRow = new QWidget;
            auto* subtitleLayout = hbox(subtitleRow, m.subtitleSpacing);
            auto* subtitle = new DeviceText(DevicesView::deviceSubtitle(device), m.caption2(),
                                            SystemColors::secondaryLabel);
            subtitle->setObjectName("device-subtitle");
            subtitleLayout->addWidget(subtitle);
            // warnControl returns null when the control is hidden, and the subtitle then stands
            // alone. Otherwise the layout gives the new control its parent.
            if (QWidget* control = tab.warnControl(device.id)) subtitleLayout->addWidget(control);
            subtitleLayout->addStretch(1);
            lines->addWidget(subtitleRow);
            ageLine_ = new DeviceText(QString(), m.caption2(), SystemColors::secondaryLabel);
            ageLine_->setObjectName("age-line");
            // The line must join the layout before refreshAge runs: that call may make it visible,
            // and a widget without a parent would open as a window of its own.
            lines->addWidget(ageLine_);
            // The first text comes from the same method the timer uses, so a new card and a
            // refreshed one follow one rule.
            refreshAge(now);
        }
        // Stretch 1 gives the texts the spare width and pushes the trailing widget to the right
        // edge.
        row->addWidget(texts, 1, Qt::AlignVCenter);
        row->addWidget(trailing(device, tab.isActive(), m), 0, Qt::AlignVCenter);
        column->addWidget(header);
        if (device.hasDiagnostics()) {
            column->addWidget(new DeviceDivider(0));
            auto* table = new QWidget;
            auto* tableRows = vbox(table, m.detailSpacing);
            for (const DevicesView::DetailRow& detail : DevicesView::detailRows(device)) {
                auto* line = new QWidget;
                line->setObjectName("detail-row");
                auto* lineLayout = hbox(line, 0);
                lineLayout->addWidget(
                    new DeviceText(detail.label, m.caption2(), SystemColors::secondaryLabel));
                // The stretch between label and value holds the values against the right edge of
                // the table.
                lineLayout->addStretch(1);
                auto* value = new DeviceText(detail.value, m.caption2(), SystemColors::label);
                value->setTabular(true);
                lineLayout->addWidget(value);
                tableRows->addWidget(line);
            }
            column->addWidget(table);
        }
        setAccessibleName(device.name);
        // Collects the spoken summary as percent, then subtitle or trust hint, then age. A missing
        // part is not appended, so the join leaves no stray comma.
        QStringList words;
        if (device.batteryPercent) words.append(DevicesView::percentText(*device.batteryPercent));
        if (device.needsTrust) {
            words.append(localized("Tap “Trust This Computer” on the device"));
        } else {
            words.append(DevicesView::deviceSubtitle(device));
            if (const auto age = DevicesView::ageLine(device.readAt, now)) words.append(*age);
        }
        setAccessibleDescription(words.join(QStringLiteral(", ")));
    }

    // Tells updateAgeTimer whether this card has anything to refresh. The line must exist too,
    // since a trust card has none even when a read time is known.
    bool hasReadTime() const { return ageLine_ != nullptr && device_.readAt.has_value(); }

    // The age line: nothing without a read time or under 120 s.
    void refreshAge(Date now) {
        if (ageLine_ == nullptr) return;
        const std::optional<QString> text = DevicesView::ageLine(device_.readAt, now);
        ageLine_->setText(text.value_or(QString()));
        // A hidden widget takes no room in a box layout, so the card closes up when there is no
        // age to show.
        ageLine_->setVisible(text.has_value());
    }

private:
    // Picks what stands at the right end of the header. A known percent comes first; without one,
    // an active tab shows a spinner unless the device waits for trust, since nothing is being read
    // then. In the remaining cases an empty widget is returned, so the caller can add the result
    // without a null check.
    static QWidget* trailing(const IOSDevice& device, bool active, const DevicesTabMetrics& m) {
        if (device.batteryPercent) {
            auto* percent =
                new DeviceText(DevicesView::percentText(*device.batteryPercent), m.calloutSemibold(),
                               levelToneColor(DevicesView::levelTone(*device.batteryPercent)));
            percent->setTabular(true);
            percent->setObjectName("device-percent");
            return percent;
        }
        if (active && !device.needsTrust) return new ActivitySpinner;
        auto* placeholder = new QWidget;
        placeholder->setObjectName("devices-placeholder");
        // Waiting for trust needs no reserved room, so the side is 0. On an inactive tab the
        // placeholder keeps the spot where the spinner would go.
        const int side = device.needsTrust ? 0 : points(m.placeholderSize);
        placeholder->setFixedSize(side, side);
        return placeholder;
    }

    // A copy, so refreshAge can still work out the age after the bridge has replaced its own list.
    IOSDevice device_;
    // Null when the device waits for trust. The widget belongs to the card's child tree, not to
    // this pointer.
    DeviceText* ageLine_ = nullptr;
};

// The clock is held by reference and must outlive the tab. The sources are guarded pointers that
// turn null when their object is destroyed, which is why later uses test them again.
DevicesTabView::DevicesTabView(const Sources& sources, bool active, const Clock& clock, QWidget* parent)
    : QWidget(parent), sources_(sources), active_(active), clock_(clock) {
    setObjectName("devices-view");
    column_ = vbox(this, DevicesTabMetrics{}.columnSpacing);
    ageTimer_.setInterval(kAgeRedrawMs);
    // A coarse timer may be off by 5% of its interval, here 1.5 s on 30 s. That is fine for age
    // text and lets the system group wakeups.
    ageTimer_.setTimerType(Qt::CoarseTimer);
    connect(&ageTimer_, &QTimer::timeout, this, &DevicesTabView::refreshAges);

    // Every source signal ends in this one handler, which ignores what changed. Passing this as
    // the context drops the connections when the tab is destroyed.
    const auto later = [this] { scheduleRebuild(); };
    if (sources_.bridge) connect(sources_.bridge, &MobileDeviceBridge::devicesChanged, this, later);
    if (sources_.scanner) connect(sources_.scanner, &DeviceScanner::devicesChanged, this, later);
    if (sources_.bluetooth) connect(sources_.bluetooth, &BluetoothScanner::devicesChanged, this, later);
    if (sources_.watch) connect(sources_.watch, &DeviceWatch::airPodsNearbyChanged, this, later);
    if (sources_.listener) {
        connect(sources_.listener, &AirPodsBroadcastListener::readingsChanged, this, later);
        connect(sources_.listener, &AirPodsBroadcastListener::authorizedChanged, this, later);
    }
    if (sources_.alerts) connect(sources_.alerts, &AlertSettings::changed, this, later);
    // Fills the column at once, so the tab has content and a size before any source publishes.
    rebuild();
}

DevicesTabView::~DevicesTabView() = default;

void DevicesTabView::setActive(bool active) {
    if (active == active_) return;
    // Must be set before the rebuild, which reads it to choose between spinners and placeholders
    // and to start or stop the timer.
    active_ = active;
    // Spinners show only while active.
    rebuild();
}

// Queues one rebuild for a later turn of the event loop. If three sources publish in the same
// turn, the first call queues it and the other two return at the flag.
void DevicesTabView::scheduleRebuild() {
    if (rebuildQueued_) return;
    rebuildQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct rebuild may have run since this call was queued, for example from
            // setActive. It cleared the flag, so the queued call has nothing left to do.
            if (rebuildQueued_) rebuild();
        },
        Qt::QueuedConnection);
}

// Empties the column for a rebuild. The card pointers go first, since the loop below hands their
// widgets over for deletion.
void DevicesTabView::clearColumn() {
    cards_.clear();
    // takeAt removes the item from the layout and passes its ownership to this loop, so taking
    // index 0 repeatedly ends with null once the column is empty.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the tree at once (a control may still be running its slot): gone on a later turn.
            widget->hide();
            // Without its parent the old widget can no longer be found among the tab's children,
            // although it lives until deleteLater takes effect.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // Frees the layout's wrapper around the widget. Deleting the item does not delete the
        // widget, which has its own deleteLater above.
        delete item;
    }
}

void DevicesTabView::rebuild() {
    // Cleared first, so a publish that arrives while the column is being built queues another
    // rebuild instead of being lost.
    rebuildQueued_ = false;
    clearColumn();
    const QList<IOSDevice> bridgeDevices = sources_.bridge ? sources_.bridge->devices() : QList<IOSDevice>{};
    // The header's wording depends on the bridge's devices, so it is made anew with the rows.
    column_->addWidget(header(DevicesView::deviceHeader(bridgeDevices)));
    addDeviceBlock();
    column_->addWidget(new DeviceDivider(DevicesTabMetrics{}.dividerPadding));
    addAccessorySections();
    column_->addWidget(header(localized("Bluetooth")));
    addBluetoothRows();
    // Has to follow addDeviceBlock, because the decision looks through the cards just added.
    updateAgeTimer();
    // The column's height may have changed, so the surrounding layout is asked to measure the tab
    // again.
    updateGeometry();
}

QWidget* DevicesTabView::header(const QString& text) {
    auto* title = new DeviceText(text, DevicesTabMetrics{}.calloutSemibold(), SystemColors::label);
    title->setObjectName("devices-header");
    title->setAccessibleName(text);
    return title;
}

// Adds one of three forms chosen by deviceBlock: full cards, plain USB rows with a note, or the
// hint to connect something. They are alternatives, so cards and USB rows do not appear together.
void DevicesTabView::addDeviceBlock() {
    const DevicesTabMetrics m;
    const QList<IOSDevice> bridgeDevices = sources_.bridge ? sources_.bridge->devices() : QList<IOSDevice>{};
    const QList<USBDevice> usbDevices = sources_.scanner ? sources_.scanner->devices() : QList<USBDevice>{};
    // One time for the whole block, so that devices read at the same moment show the same age.
    const Date now = clock_.now();
    switch (DevicesView::deviceBlock(bridgeDevices, usbDevices)) {
        case DevicesView::DeviceBlock::iosCards:
            for (const IOSDevice& device : bridgeDevices) {
                auto* card = new IOSDeviceCard(*this, device, now);
                // cards_ keeps the inner card, not the frame onCard may put around it, because
                // refreshAge is called on the card itself.
                cards_.append(card);
                // A device without a read time is not faded, whatever age readingAge gives for it.
                const bool stale =
                    device.readAt && DevicesView::isStale(DevicesView::readingAge(device, now));
                column_->addWidget(onCard(card, "ios-card", stale, m));
            }
            return;
        case DevicesView::DeviceBlock::usbRows: {
            for (const USBDevice& device : usbDevices) column_->addWidget(usbRow(device.name));
            auto* note =
                new DeviceText(localized("Detected over USB. If nothing appears, tap “Trust” on the device "
                                         "and unlock it."),
                               m.caption2(), SystemColors::tertiaryLabel, 0);
            note->setObjectName("usb-note");
            // The note gets a frame of its own so that the extra gap above it can be a layout
            // margin.
            auto* padded = new QWidget;
            padded->setObjectName("usb-note-frame");
            auto* layout = vbox(padded, 0);
            // Replaces the equal margins vbox has set: padding on top, none on the other three
            // sides.
            layout->setContentsMargins(0, points(m.dividerPadding), 0, 0);
            layout->addWidget(note);
            column_->addWidget(padded);
            return;
        }
        case DevicesView::DeviceBlock::empty:
            column_->addWidget(emptyState());
            return;
    }
}

// Builds a row for a device seen on USB but not yet read. There is no percent, so a symbol chosen
// from the name stands where a ring would be.
QWidget* DevicesTabView::usbRow(const QString& name) {
    const DevicesTabMetrics m;
    auto* content = new QWidget;
    auto* row = hbox(content, m.rowSpacing - 2, m.cardPadding);  // 10 between its parts
    auto* symbol = new DeviceSymbol(DevicesView::mobileSymbol(name, std::nullopt), m.title2PixelSize,
                                    SystemColors::secondaryLabel);
    // One width for every symbol, so the names of several USB rows start at the same left edge.
    symbol->setFixedWidth(points(m.usbSymbolFrame));
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* texts = new QWidget;
    auto* lines = vbox(texts, m.textSpacing);
    lines->addWidget(new DeviceText(name, m.callout(), SystemColors::label));
    lines->addWidget(new DeviceText(localized("Connecting…"), m.caption2(), SystemColors::secondaryLabel));
    content->setAccessibleName(name);
    content->setAccessibleDescription(localized("Connecting…"));
    row->addWidget(texts, 1, Qt::AlignVCenter);
    // The placeholder keeps a spot for the spinner, so the name does not take over that width when
    // the tab turns inactive.
    if (active_) {
        row->addWidget(new ActivitySpinner, 0, Qt::AlignVCenter);
    } else {
        auto* placeholder = new QWidget;
        placeholder->setObjectName("devices-placeholder");
        placeholder->setFixedSize(points(m.placeholderSize), points(m.placeholderSize));
        row->addWidget(placeholder, 0, Qt::AlignVCenter);
    }
    // Passed as not stale, since a USB row has no reading that could age.
    return onCard(content, "usb-row", false, m);
}

QWidget* DevicesTabView::emptyState() {
    const DevicesTabMetrics m;
    auto* empty = new QWidget;
    empty->setObjectName("devices-empty");
    auto* row = hbox(empty, m.emptySpacing);
    row->addWidget(
        new DeviceSymbol(QStringLiteral("cable.connector"), m.calloutPixelSize, SystemColors::secondaryLabel),
        0, Qt::AlignVCenter);
    row->addWidget(new DeviceText(localized("Connect an iPhone or iPad over USB to see its battery here."),
                                  m.caption(), SystemColors::secondaryLabel, 0),
                   1);
    return empty;
}

// Adds the accessories that are not on Bluetooth, one section per bus in the order of the table
// below. Those on Bluetooth are left to addBluetoothRows.
void DevicesTabView::addAccessorySections() {
    const QList<BTDevice> accessories =
        sources_.bluetooth ? sources_.bluetooth->devices() : QList<BTDevice>{};
    // Accessories whose battery is reached over another bus than Bluetooth, each bus under its own
    // header, shown only when it lists something.
    const struct {
        BTDevice::Bus bus;
        // Holds the untranslated text: QT_TR_NOOP only marks it for the translation tools, and the
        // lookup happens when the header is made.
        const char* title;
    } sections[] = {
        {BTDevice::Bus::usb, QT_TR_NOOP("USB accessories")},
        {BTDevice::Bus::other, QT_TR_NOOP("Other accessories")},
    };
    for (const auto& section : sections) {
        const QList<BTDevice> onBus = DevicesView::accessoriesOn(accessories, section.bus);
        // Skips the header and the divider as well, so an empty bus leaves no trace in the column.
        if (onBus.isEmpty()) continue;
        column_->addWidget(header(localized(QString::fromUtf8(section.title))));
        for (const BTDevice& device : onBus) column_->addWidget(accessoryRow(device));
        // The divider closes the section. Whatever is skipped, a divider stands directly above the
        // Bluetooth header: this one, or the one rebuild adds before calling this method.
        column_->addWidget(new DeviceDivider(DevicesTabMetrics{}.dividerPadding));
    }
}

// Adds accessories on the Bluetooth bus, then AirPods heard by the listener, then the card with
// the listening switch.
void DevicesTabView::addBluetoothRows() {
    const QList<BTDevice> accessories =
        sources_.bluetooth ? sources_.bluetooth->devices() : QList<BTDevice>{};
    for (const BTDevice& device : DevicesView::accessoriesOn(accessories, BTDevice::Bus::bluetooth))
        column_->addWidget(accessoryRow(device));
    const bool listening = sources_.watch && sources_.watch->airPodsNearby();
    // The full accessory list goes in, not just the Bluetooth part, together with the readings.
    // Without a listener the map is empty.
    const QList<AirPodsReading> rows = DevicesView::airPodsRows(
        listening, accessories,
        sources_.listener ? sources_.listener->readings() : QMap<QString, AirPodsReading>{});
    for (const AirPodsReading& reading : rows) column_->addWidget(airPodsRow(reading));
    // Added even when there are no rows, since it holds the switch that turns listening on.
    // Whether rows exist helps to choose the note under it.
    column_->addWidget(airPodsCard(!rows.isEmpty()));
}

// Lays the level chips side by side. An empty list gives an empty widget, so callers can add the
// result without a check.
QWidget* DevicesTabView::chipsRow(const QList<DevicesView::LevelChip>& chips) {
    auto* levels = new QWidget;
    levels->setObjectName("level-chips");
    auto* row = hbox(levels, DevicesTabMetrics{}.chipSpacing);
    for (const DevicesView::LevelChip& chip : chips)
        row->addWidget(new LevelChipView(chip), 0, Qt::AlignVCenter);
    // A fixed horizontal policy keeps the chips at their natural width, and the texts beside them
    // take the rest.
    levels->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return levels;
}

// Builds the row for an accessory from the Bluetooth scanner. It passes neither charging nor
// staleness to the ring, and the card is not faded.
QWidget* DevicesTabView::accessoryRow(const BTDevice& device) {
    const DevicesTabMetrics m;
    auto* content = new QWidget;
    auto* row = hbox(content, m.rowSpacing, m.cardPadding);
    row->addWidget(new DeviceRingView(DevicesView::accessorySymbol(device),
                                      DevicesView::accessoryPercent(device), false, false),
                   0, Qt::AlignVCenter);
    auto* texts = new QWidget;
    auto* lines = vbox(texts, m.textSpacing);
    auto* name = new DeviceText(device.name, m.callout(), SystemColors::label, 2);
    name->setObjectName("device-name");
    lines->addWidget(name);
    const bool listening = sources_.watch && sources_.watch->airPodsNearby();
    // Whether the control belongs here depends on the listening switch as well as on the device,
    // so turning the switch has to redraw these rows too.
    if (DevicesView::accessoryShowsWarnControl(device, listening)) {
        if (QWidget* control = warnControl(DevicesView::airPodsWarnID(device.name)))
            lines->addWidget(control);
    }
    row->addWidget(texts, 1, Qt::AlignVCenter);
    // The layout already puts rowSpacing between texts and chips, so only the difference is added.
    // With a trailingGap of 20 and a rowSpacing of 12 the spacer is 8; with a trailingGap of 8 it
    // is 0, not negative.
    row->addSpacing(points(m.trailingGap - m.rowSpacing > 0 ? m.trailingGap - m.rowSpacing : 0));
    row->addWidget(chipsRow(DevicesView::accessoryChips(device)), 0, Qt::AlignVCenter);
    content->setAccessibleName(device.name);
    // The chips are drawn, so their levels are repeated here as text for screen readers.
    content->setAccessibleDescription(DevicesView::chipsDescription(DevicesView::accessoryChips(device)));
    return onCard(content, "accessory-row", false, m);
}

QWidget* DevicesTabView::airPodsRow(const AirPodsReading& reading) {
    const DevicesTabMetrics m;
    const Date now = clock_.now();
    // One age serves the ring, the fading and the seen text, so the three agree.
    const double age = now.secondsSince(reading.seen);
    const bool stale = DevicesView::isStale(age);
    auto* content = new QWidget;
    auto* row = hbox(content, m.rowSpacing, m.cardPadding);
    // Charging in either ear is enough to mark the ring as charging.
    row->addWidget(new DeviceRingView(DevicesView::airPodsSymbol(reading), reading.level(),
                                      reading.leftCharging || reading.rightCharging, stale),
                   0, Qt::AlignVCenter);
    auto* texts = new QWidget;
    auto* lines = vbox(texts, m.textSpacing);
    auto* name = new DeviceText(reading.name, m.callout(), SystemColors::label, 2);
    name->setObjectName("device-name");
    lines->addWidget(name);
    auto* seenRow = new QWidget;
    auto* seenLayout = hbox(seenRow, m.subtitleSpacing);
    // This row is not in cards_, so its seen text is renewed by a rebuild and not by the age
    // timer.
    auto* seen = new DeviceText(DevicesView::seenText(age), m.caption2(), SystemColors::secondaryLabel);
    seen->setObjectName("seen-text");
    seenLayout->addWidget(seen);
    // The id comes from the name, as in accessoryRow, so an accessory and a heard reading with the
    // same name share one warn level.
    if (QWidget* control = warnControl(DevicesView::airPodsWarnID(reading.name)))
        seenLayout->addWidget(control);
    seenLayout->addStretch(1);
    lines->addWidget(seenRow);
    row->addWidget(texts, 1, Qt::AlignVCenter);
    row->addWidget(chipsRow(DevicesView::airPodsChips(reading, now)), 0, Qt::AlignVCenter);
    content->setAccessibleName(reading.name);
    content->setAccessibleDescription(DevicesView::seenText(age) + QStringLiteral(", ") +
                                      DevicesView::chipsDescription(DevicesView::airPodsChips(reading, now)));
    return onCard(content, "airpods-row", stale, m);
}

// Builds the card with the listening switch and at most one line under it: the notice about
// Bluetooth access or the listening note.
QWidget* DevicesTabView::airPodsCard(bool hasAirPodsRows) {
    const DevicesTabMetrics m;
    auto* content = new QWidget;
    auto* column = vbox(content, m.airPodsCardSpacing, m.cardPadding);
    auto* top = new QWidget;
    auto* row = hbox(top, m.rowSpacing - 2);  // 10 between the texts and the switch
    auto* texts = new QWidget;
    auto* lines = vbox(texts, m.textSpacing);
    lines->addWidget(new DeviceText(localized("AirPods on your iPhone"), m.callout(), SystemColors::label));
    lines->addWidget(
        new DeviceText(localized("Shows your AirPods’ battery while they’re connected to another device, "
                                 "and lets them warn you when low. Listens briefly every two minutes; "
                                 "nothing is sent anywhere."),
                       m.caption2(), SystemColors::secondaryLabel, 0));
    row->addWidget(texts, 1, Qt::AlignTop);
    // Tops up the layout's own spacing to switchGap, as in accessoryRow. With a switchGap of 16
    // and a spacing of 10 it adds 6.
    row->addSpacing(points(m.switchGap - (m.rowSpacing - 2) > 0 ? m.switchGap - (m.rowSpacing - 2) : 0));
    auto* toggle = new PanelSwitch;
    toggle->setObjectName("airpods-switch");
    toggle->setControlSize(ControlSize::Small);
    toggle->setText(localized("AirPods on your iPhone"));
    toggle->setAccessibleName(localized("AirPods on your iPhone"));
    const bool listening = sources_.watch && sources_.watch->airPodsNearby();
    // Set before the signal is connected; otherwise showing the current state would itself call
    // setAirPodsNearby.
    toggle->setChecked(listening);
    // Without a watch nothing could store the choice, so the switch is shown but cannot be used.
    toggle->setEnabled(sources_.watch != nullptr);
    // Just passes the choice on. The redraw follows from airPodsNearbyChanged through the queued
    // rebuild, so the switch is not removed while its own signal is running.
    connect(toggle, &QAbstractButton::toggled, this, [this](bool on) {
        if (sources_.watch) sources_.watch->setAirPodsNearby(on);
    });
    row->addWidget(toggle, 0, Qt::AlignTop);
    column->addWidget(top);

    const QList<BTDevice> accessories =
        sources_.bluetooth ? sources_.bluetooth->devices() : QList<BTDevice>{};
    // A missing listener counts as authorized, so its absence is not reported as denied access.
    const bool authorized = !sources_.listener || sources_.listener->authorized();
    switch (DevicesView::airPodsCardNote(listening, authorized, hasAirPodsRows, accessories)) {
        case DevicesView::AirPodsCardNote::accessNotice:
            column->addWidget(accessNotice());
            break;
        case DevicesView::AirPodsCardNote::listeningNote: {
            auto* note = new DeviceText(
                localized("Listening for your AirPods. Take them out of the case if they don’t "
                          "appear."),
                m.caption2(), SystemColors::tertiaryLabel, 0);
            note->setObjectName("airpods-listening-note");
            column->addWidget(note);
            break;
        }
        case DevicesView::AirPodsCardNote::none:
            break;
    }
    return onCard(content, "airpods-card", false, m);
}

QWidget* DevicesTabView::accessNotice() {
    const DevicesTabMetrics m;
    auto* notice = new QWidget;
    notice->setObjectName("bluetooth-access-notice");
    auto* row = hbox(notice, m.noticeSpacing);
    row->addWidget(new DeviceSymbol(QStringLiteral("exclamationmark.circle.fill"), m.caption2PixelSize,
                                    Palette::warnAmber),
                   0, Qt::AlignVCenter);
    row->addWidget(new DeviceText(localized("Bluetooth access is off for Brightwell."), m.caption2(),
                                  SystemColors::secondaryLabel),
                   0, Qt::AlignVCenter);
    row->addStretch(1);
    // The stretch can shrink to nothing in a narrow row; this spacing still keeps the link apart
    // from the text.
    row->addSpacing(points(m.noticeGap));
    auto* open = new DeviceLinkButton(localized("Open Settings"), m.caption2());
    open->setObjectName("open-bluetooth-settings");
    connect(open, &QAbstractButton::clicked, this, [] { openBluetoothSettings(); });
    row->addWidget(open, 0, Qt::AlignVCenter);
    return notice;
}

// Callers must test the result for null and put a control they get into a layout, since it is
// created without a parent.
QWidget* DevicesTabView::warnControl(const QString& id) {
    // Without alert settings both values are false, the same as having the warnings switched off.
    const bool enabled = sources_.alerts && sources_.alerts->enabled();
    const bool deviceLow = sources_.alerts && sources_.alerts->deviceLow();
    const DevicesView::WarnControlForm form =
        DevicesView::warnControlForm(enabled, deviceLow, ::RenderFlags::assetRenderMode);
    if (form == DevicesView::WarnControlForm::hidden) return nullptr;
    // Without a watch the control shows the default percent, and picking another level does
    // nothing.
    const qint64 current = sources_.watch ? sources_.watch->threshold(id) : DeviceWatch::kDefaultWarnPercent;
    return new WarnLevelControl(current, form == DevicesView::WarnControlForm::menu,
                                [this, id](qint64 level) {
                                    if (!sources_.watch) return;
                                    sources_.watch->setThreshold(level, id);
                                    // The watch publishes no change of its warn levels: redraw from them now.
                                    scheduleRebuild();
                                });
}

// Changes the text in place, without a rebuild. Rings and fading are settled when a card is built
// and stay as they are.
void DevicesTabView::refreshAges() {
    const Date now = clock_.now();
    for (IOSDeviceCard* card : cards_) card->refreshAge(now);
}

void DevicesTabView::updateAgeTimer() {
    const bool needed = active_ && std::any_of(cards_.begin(), cards_.end(),
                                               [](IOSDeviceCard* card) { return card->hasReadTime(); });
    // Calling start on a running timer begins its interval again. With a publish every 20 s, an
    // unconditional start would keep pushing the 30 s tick away.
    if (needed && !ageTimer_.isActive()) ageTimer_.start();
    if (!needed) ageTimer_.stop();
}

void DevicesTabView::openBluetoothSettings() {
    // Where the platform offers no link the optional is empty and the click has no effect.
    if (const std::optional<SettingsLink> link = Platform::bluetoothSettingsLink())
        Platform::openSettingsLink(*link);
}
