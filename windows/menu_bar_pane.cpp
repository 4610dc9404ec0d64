/*
 * Builds the settings pane that shapes the status item, with a live preview above the controls.
 * The controls are tied to MenuBarSettings through settings_, and a change in those settings or in
 * the alert settings runs sync, which refreshes the bound controls, the hint, the low-colour text
 * and the preview. The preview stores no label: it assembles a new one from the services each time
 * it is measured or painted, so it needs no more than a repaint to catch up. A new battery
 * snapshot therefore repaints the preview without going through sync. The pane and the preview
 * refer to the caller's Services and do not copy it, so that object has to stay valid while they
 * are in use.
 */
#include "windows/menu_bar_pane.h"

#include "battery/battery_monitor.h"
#include "menubar/menu_bar_label.h"
#include "platform/localization.h"
#include "settings/alert_settings.h"
#include "settings/menu_bar_settings.h"
#include "ui/card_background.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"
#include "windows/settings_blocks.h"
#include "windows/settings_rules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLinearGradient>

#include <cmath>

using namespace SettingsMetrics;
using namespace SettingsBlocks;

namespace {

using Metric = MenuBarSettings::Metric;

// The preview card.
constexpr double kPreviewCardPadding = 12;
constexpr int kPreviewCardSpacing = 8;
constexpr double kCapsulePaddingX = 14;
constexpr double kCapsulePaddingY = 8;
constexpr double kCapsuleFillOpacity = 0.35;

// The metric tiles.
constexpr int kGridSpacing = 8;
constexpr double kTilePaddingX = 10;
constexpr double kTilePaddingY = 7;
constexpr double kTileSpacing = 7;
constexpr double kTileRadius = 9;
constexpr double kTileSymbolSize = 12;
// A fixed column for the symbol makes each title start at the same place, 10 + 16 + 7 = 33 from
// the tile's left edge, whichever symbol is drawn.
constexpr double kTileSymbolColumn = 16;
constexpr double kLockedOpacity = 0.4;

// The status item's label on its dark capsule, as the menu bar will show it.
class MenuBarPreview : public QWidget {
public:
    explicit MenuBarPreview(const MenuBarSettingsView::Services& services) : services_(services) {
        setObjectName("menuBarPreview");
        // The width stretches with the card while the height stays at sizeHint's, so a label that
        // changes height needs updateGeometry as well as a repaint.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Gathers what the label needs from the services at the moment of the call. Without a monitor
    // or a snapshot the label's own snapshot is left as constructed.
    MenuBarLabel label() const {
        MenuBarLabel label;
        if (services_.monitor && services_.monitor->snapshot()) {
            // This is a copy because its power value is replaced below, and the monitor's snapshot
            // must stay untouched.
            BatterySnapshot snapshot = *services_.monitor->snapshot();
            const auto& live = services_.monitor->liveMenu().reading();
            // The live reading replaces whatever power the snapshot carried. With no reading the
            // value is cleared, so an older figure is not shown as the present one.
            snapshot.livePowerW = live ? std::optional<double>(live->watts) : std::nullopt;
            label.snapshot = snapshot;
        }
        label.settings = services_.settings;
        // The preview shows the label without keep-awake, whatever the program is doing at the
        // time.
        label.keepAwakeActive = false;
        // Without alert settings the label keeps the threshold it was constructed with.
        label.lowThreshold = services_.alerts ? services_.alerts->lowThreshold() : label.lowThreshold;
        label.colorScheme = ViewAppearance::of(this);
        return label;
    }

    QSize sizeHint() const override {
        const QSizeF size = label().idealSize();
        // Rounded up so that the capsule is not cut off: a label 60.5 wide gives 60.5 + 28 = 88.5
        // and so 89.
        return {static_cast<int>(std::ceil(size.width() + 2 * kCapsulePaddingX)),
                static_cast<int>(std::ceil(size.height() + 2 * kCapsulePaddingY))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance look = ViewAppearance::of(this);
        // One label serves both the measuring and the painting below, so the capsule and the text
        // in it come from the same readings.
        const MenuBarLabel model = label();
        const QSizeF ideal = model.idealSize();
        const QSizeF capsuleSize(ideal.width() + 2 * kCapsulePaddingX, ideal.height() + 2 * kCapsulePaddingY);
        // The capsule keeps its own size in the middle of the stretched widget. In a width of 300,
        // a label 60 wide makes a capsule of 88 that starts at 106.
        const QRectF capsule(QPointF((width() - capsuleSize.width()) / 2, (height() - capsuleSize.height()) / 2),
                             capsuleSize);
        const double radius = capsule.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Palette::black, kCapsuleFillOpacity));
        painter.drawRoundedRect(capsule, radius, radius);
        // The outline is drawn half a hairline inside the fill, so its outer edge meets the
        // capsule's edge.
        const QRectF edge = capsule.adjusted(kHairline / 2, kHairline / 2, -kHairline / 2, -kHairline / 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::hairline.resolve(look), kHairline));
        painter.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
        model.paint(painter, capsule.topLeft() + QPointF(kCapsulePaddingX, kCapsulePaddingY),
                    painter.device()->devicePixelRatioF());
    }

private:
    const MenuBarSettingsView::Services& services_;
};

// One tile of the metric grid: the symbol, the title and the check mark, green when chosen.
class MetricTile : public QAbstractButton {
public:
    MetricTile(Metric metric, QWidget* parent = nullptr) : QAbstractButton(parent), metric_(metric) {
        setText(MenuBarSettings::title(metric));
        setObjectName("tile:" + MenuBarSettings::rawValue(metric));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }
    Metric metric() const { return metric_; }
    // The way a tile's state reaches the screen. It changes the look and the enabled flag but
    // writes nothing to the settings, and a locked tile is disabled so that it takes no clicks.
    void setState(SettingsRules::TileState state) {
        state_ = state;
        setEnabled(!state.isLocked);
        // The state is painted and the button is not checkable, so assistive tools are told of it
        // in words here.
        setAccessibleDescription(state.isOn ? localized("On") : localized("Off"));
        update();
    }
    SettingsRules::TileState state() const { return state_; }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        // Adds up the parts paintEvent lays out from left to right. A title 50 wide needs 16 + 2 *
        // 7 + 12 + 50 + 2 * 10 = 112; a change to the layout there has to be matched here.
        return {static_cast<int>(std::ceil(kTileSymbolColumn + 2 * kTileSpacing + kTileSymbolSize +
                                           metrics.horizontalAdvance(text()) + 2 * kTilePaddingX)),
                static_cast<int>(std::ceil(std::max(metrics.height(), kTileSymbolSize) + 2 * kTilePaddingY))};
    }

protected:
    // Hides QWidget's own font within this class, so sizeHint and paintEvent measure with the same
    // one. It is not virtual: a call through a QWidget pointer still gets the widget's font.
    QFont font() const { return interfaceFont(kCaption, QFont::Medium); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance look = ViewAppearance::of(this);
        // Set before anything is drawn, so the box, the symbol, the title and the mark all fade
        // together.
        if (state_.isLocked) painter.setOpacity(kLockedOpacity);
        const QRectF box = QRectF(rect());
        if (state_.isOn) {
            QLinearGradient gradient(box.topLeft(), box.bottomRight());
            gradient.setColorAt(0, Palette::greenGradientTop.resolve(look));
            gradient.setColorAt(1, Palette::greenGradientBottom.resolve(look));
            painter.setBrush(gradient);
        } else {
            painter.setBrush(Palette::trackFill.resolve(look));
        }
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(box, kTileRadius, kTileRadius);
        // The outline belongs to the unchosen tile; a chosen one is marked out by its gradient.
        if (!state_.isOn) {
            const QRectF edge = box.adjusted(kHairline / 2, kHairline / 2, -kHairline / 2, -kHairline / 2);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Palette::hairline.resolve(look), kHairline));
            painter.drawRoundedRect(edge, kTileRadius, kTileRadius);
        }
        const QColor ink = state_.isOn ? Palette::white : SystemColors::label.resolve(look);
        double x = kTilePaddingX;
        const double middle = box.height() / 2;
        const QRectF symbolBox(x, middle - kTileSymbolSize / 2, kTileSymbolColumn, kTileSymbolSize);
        Symbols::draw(painter, symbol(metric_), symbolBox, ink);
        x += kTileSymbolColumn + kTileSpacing;
        const QFont f = font();
        painter.setFont(f);
        painter.setPen(ink);
        const QFontMetricsF metrics(f);
        const double checkX = box.width() - kTilePaddingX - kTileSymbolSize;
        // The title gets the room between the symbol column and the check mark and is shortened
        // with an ellipsis beyond it. In a tile 200 wide the mark starts at 178, which leaves 178
        // - 7 - 33 = 138. The lower bound of zero covers a tile too narrow for a title.
        const QString title = metrics.elidedText(text(), Qt::ElideRight, std::max(0.0, checkX - kTileSpacing - x));
        // drawText takes the baseline, so the middle is shifted to centre the line. With an ascent
        // of 10, a descent of 3 and a middle of 14, the baseline is 17.5 and the text spans 7.5 to
        // 20.5.
        painter.drawText(QPointF(x, middle + (metrics.ascent() - metrics.descent()) / 2), title);
        const QRectF checkBox(checkX, middle - kTileSymbolSize / 2, kTileSymbolSize, kTileSymbolSize);
        if (state_.isOn) {
            Symbols::draw(painter, "checkmark.circle.fill", checkBox, Palette::white);
        } else {
            Symbols::draw(painter, "circle", checkBox, SystemColors::secondaryLabel.resolve(look));
        }
    }

public:
    static QString symbol(Metric metric) {
        switch (metric) {
            case Metric::Percentage:
                return "percent";
            case Metric::Time:
                return "clock";
            case Metric::Power:
                return "bolt.fill";
            case Metric::Temperature:
                return "thermometer";
            case Metric::Health:
                return "heart.fill";
        }
        // Reached for a value outside the listed metrics. The switch has no default, which lets
        // compilers warn when a metric is added without a symbol.
        return "percent";
    }

private:
    Metric metric_;
    SettingsRules::TileState state_;
};

}  // namespace

MenuBarPane::MenuBarPane(const MenuBarSettingsView::Services& services, QWidget* parent)
    : QWidget(parent), services_(services), settings_(services.settings) {
    auto* cardContent = new QWidget;
    auto* cardLayout = new QVBoxLayout(cardContent);
    const int cardPadding = static_cast<int>(kPreviewCardPadding);
    cardLayout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    cardLayout->setSpacing(kPreviewCardSpacing);
    auto* header = new SettingsText(localized("YOUR STATUS AREA"), kCaption2, QFont::DemiBold, SystemColors::secondaryLabel);
    header->setSingleLine(true);
    header->setTracking(kTitleTracking);
    cardLayout->addWidget(header);
    preview_ = new MenuBarPreview(services);
    cardLayout->addWidget(preview_);
    auto* card = new CardBackground(cardContent, kSectionCornerRadius);

    auto* section = new SettingsSection(localized("STATUS AREA"));
    QStringList styles;
    // The picker's rows and the list given to the binding below come from the same call, so a
    // row's index matches its style's index. Filtering or sorting one of them alone would break
    // that match.
    for (auto style : MenuBarSettings::allIconStyles()) styles.append(MenuBarSettings::label(style));
    icon_ = menuPicker(styles);
    icon_->setObjectName("iconPicker");
    settings_.menu<MenuBarSettings::IconStyle>(icon_, MenuBarSettings::allIconStyles(), &MenuBarSettings::iconStyle,
                                               &MenuBarSettings::setIconStyle);
    section->add(row(QString(), {calloutText(localized("Icon")), nullptr, icon_}));
    section->addDivider();

    hint_ = new SettingsText(QString(), kCaption2, QFont::Normal, SystemColors::secondaryLabel);
    hint_->setSingleLine(true);
    hint_->setObjectName("metricsHint");
    auto* metricsHeader = new QWidget;
    auto* headerLayout = new QHBoxLayout(metricsHeader);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(calloutText(localized("Metrics")), 0, Qt::AlignBaseline);
    headerLayout->addStretch(1);
    headerLayout->addWidget(hint_, 0, Qt::AlignBottom);
    section->add(metricsHeader);

    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(kGridSpacing);
    gridLayout->setVerticalSpacing(kGridSpacing);
    gridLayout->setColumnStretch(0, 1);
    gridLayout->setColumnStretch(1, 1);
    // Fills two equally wide columns row by row: position 1 lands in row 0, column 1, and position
    // 4 in row 2, column 0.
    int position = 0;
    for (Metric metric : MenuBarSettings::allMetrics()) {
        auto* tile = new MetricTile(metric);
        // The first function carries the settings into the tile, the second carries a click into
        // the settings. The tile does not change its own state on a click; it waits for setState.
        settings_.button(
            tile,
            [tile, metric](const MenuBarSettings& settings) {
                tile->setState(SettingsRules::tileState(settings.metrics(), metric));
            },
            [metric](MenuBarSettings& settings) { settings.toggleMetric(metric); });
        gridLayout->addWidget(tile, position / 2, position % 2);
        tiles_.append(tile);
        ++position;
    }
    section->add(grid);
    section->addDivider();

    smart_ = new ToggleRow("wand.and.stars", localized("Smart adaptive display"),
                           localized("Overrides your metrics: time on battery, watts while charging, red when low."));
    smart_->setObjectName("smartRow");
    settings_.toggle(smart_, &MenuBarSettings::smart, &MenuBarSettings::setSmart);
    section->add(smart_);
    section->addDivider();
    // The detail starts empty because it depends on the alert threshold; sync fills it in when
    // there are alert settings.
    lowColor_ = new ToggleRow("paintpalette", localized("Turn red when low"), QString());
    lowColor_->setObjectName("lowColorRow");
    settings_.toggle(lowColor_, &MenuBarSettings::lowColor, &MenuBarSettings::setLowColor);
    section->add(lowColor_);

    auto* layout = paneStack(this);
    layout->addWidget(card);
    layout->addWidget(section);
    if (services.settings) connect(services.settings, &MenuBarSettings::changed, this, &MenuBarPane::sync);
    // The alerts' low threshold appears in the low-colour text and in the preview, so their
    // changes need a sync too.
    if (services.alerts) connect(services.alerts, &AlertSettings::changed, this, &MenuBarPane::sync);
    // A repaint is enough here, since paintEvent measures the label again and recentres the
    // capsule. The preview is the receiver, so the connection ends with it.
    if (services.monitor) connect(services.monitor, &BatteryMonitor::snapshotChanged, preview_, qOverload<>(&QWidget::update));
    // Comes last because sync uses the hint, the low-colour row and the preview without checking
    // that they exist.
    sync();
}

// Without settings nothing is refreshed, not even the parts that depend on the alerts alone.
void MenuBarPane::sync() {
    if (!services_.settings) return;
    const MenuBarSettings& settings = *services_.settings;
    settings_.sync();
    hint_->setText(SettingsRules::metricsHint(settings.smart(), settings.metrics().size()));
    // Orange marks that the smart display is on and the chosen metrics are being overridden.
    hint_->setColor(settings.smart() ? SystemColors::orange : SystemColors::secondaryLabel);
    if (services_.alerts) lowColor_->detail()->setText(SettingsRules::lowColorDetail(services_.alerts->lowThreshold()));
    // The label's ideal size depends on the settings, so the layout is told to measure again. The
    // repaint is asked for separately because a label of unchanged size would not cause one.
    preview_->updateGeometry();
    preview_->update();
}
