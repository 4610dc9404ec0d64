/*
 * Builds the panes of the settings window and ties their controls to the settings objects and
 * callbacks handed over in a Services bundle. A pane's constructor creates the rows and connects
 * user actions to setters; the four editable panes also connect the models' changed signals to a
 * sync method and finish by calling it. Data therefore runs in a loop: a control writes to the
 * model, and sync copies the model's state back into the widgets. Sync places knobs, segments and
 * swatches with their signals blocked, so that showing a value does not write it again. Model
 * pointers and callbacks may be absent and are tested before use. The small painted widgets at the
 * top read their state when they paint.
 */
#include "windows/settings_panes.h"

#include "alerts/comet_palette.h"
#include "battery/battery_monitor.h"
#include "battery/system_info.h"
#include "menubar/menu_bar_label.h"
#include "platform/backup_status.h"
#include "platform/localization.h"
#include "platform/platform.h"
#include "platform/system_facts.h"
#include "power/wide_awake.h"
#include "settings/alert_settings.h"
#include "settings/icon_style.h"
#include "settings/menu_bar_settings.h"
#include "tabs/app_icon_view.h"
#include "ui/card_background.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/stat_row.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"
#include "windows/settings_blocks.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

using namespace SettingsMetrics;
using namespace SettingsBlocks;

namespace {

using Metric = MenuBarSettings::Metric;

// Sizes are in Qt's device-independent pixels. The double values go into drawing arithmetic and
// are cast to int where a widget or layout call wants whole pixels, so a fraction given here would
// be cut off there.
constexpr double kLanguagePickerWidth = 150;
constexpr double kUnitPickerWidth = 100;
constexpr double kStylePickerWidth = 220;
constexpr double kLapsPickerWidth = 132;
constexpr double kSpeedPickerWidth = 192;
constexpr int kLanguageBlockSpacing = 6;
constexpr int kRestartRowSpacing = 8;
constexpr double kSpacerMinimum = 8;
constexpr double kPickerFont = 11;
constexpr int kPickerHeight = 22;
constexpr double kValueLabelWidth = 56;
constexpr double kNoticeSymbolSize = 22;
constexpr double kNoticeSymbolColumn = 30;
constexpr int kNoticeSpacing = 12;
constexpr int kNoticeTextSpacing = 3;

// The preview card.
constexpr double kPreviewCardPadding = 12;
constexpr int kPreviewCardSpacing = 8;
constexpr double kCapsulePaddingX = 14;
constexpr double kCapsulePaddingY = 8;
constexpr double kCapsuleFillOpacity = 0.35;
constexpr double kHairline = 1;

// The metric tiles.
constexpr int kGridSpacing = 8;
constexpr double kTilePaddingX = 10;
constexpr double kTilePaddingY = 7;
constexpr double kTileSpacing = 7;
constexpr double kTileRadius = 9;
constexpr double kTileSymbolSize = 12;
constexpr double kTileSymbolColumn = 16;
constexpr double kLockedOpacity = 0.4;
inline const DynamicColor kTileOnTop{srgb255(43, 181, 106), srgb255(85, 234, 146)};
inline const DynamicColor kTileOnBottom{srgb255(22, 138, 80), srgb255(32, 188, 107)};

// The colour swatches.
constexpr double kSwatchDiameter = 18;
constexpr int kSwatchSpacing = 10;
constexpr double kSwatchHalo = 4;
// The square a swatch occupies: 18 for the circle plus 4 on both sides for the halo, which makes
// 26.
constexpr double kSwatchBox = kSwatchDiameter + 2 * kSwatchHalo;

// The product card.
constexpr double kIconSize = 68;
constexpr double kIconShadowRadius = 6;
constexpr double kIconShadowY = 3;
constexpr double kIconShadowOpacity = 0.35;
constexpr double kProductNameSize = 17;
constexpr int kProductSpacing = 10;
constexpr int kProductTextSpacing = 3;
constexpr double kProductPadding = 6;
constexpr double kCardPadding = 12;
constexpr int kFactsSpacing = 7;
constexpr double kSupportPadding = 11;

// Stacks the items in a column without outer margins. Adding an item to the layout hands its
// ownership to the holder; with no parent given, the holder itself belongs to the caller until it
// is placed in a layout.
QWidget* stackOf(const QList<QWidget*>& items, int spacing, QWidget* parent = nullptr) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* item : items) layout->addWidget(item);
    return holder;
}

// The picker grows with its longest title through the size policy; a caller that needs a set width
// fixes it afterwards, as the language picker does. It has no parent until a row takes it in.
QComboBox* menuPicker(const QStringList& titles) {
    auto* picker = new QComboBox;
    picker->addItems(titles);
    picker->setFont(interfaceFont(kPickerFont, QFont::Normal));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return picker;
}

QVBoxLayout* paneStack(QWidget* pane) {
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPaneSpacing);
    return layout;
}

// The three components are passed on unchanged as fractions from 0 to 1; no colour space
// conversion happens here.
QColor p3(const P3Color& color) {
    return QColor::fromRgbF(color.red, color.green, color.blue);
}

// The status item's label on its dark capsule, as the menu bar will show it.
class MenuBarPreview : public QWidget {
public:
    // The width may stretch with the card while the height stays at the size hint, so painting has
    // to centre the capsule itself.
    explicit MenuBarPreview(const MenuBarSettingsView::Services& services) : services_(services) {
        setObjectName("menuBarPreview");
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Assembles a new label from the services at each call. Sizing and painting both go through
    // here, so they measure and draw from the same sources and nothing has to be cached or
    // invalidated.
    MenuBarLabel label() const {
        MenuBarLabel label;
        if (services_.monitor && services_.monitor->snapshot()) {
            // A copy, because the live power is replaced in it below and the monitor's own
            // snapshot must stay as it is.
            BatterySnapshot snapshot = *services_.monitor->snapshot();
            const auto& live = services_.monitor->liveMenu().reading();
            // The live reading decides the power shown. Without one the field is emptied, so a
            // wattage carried in the snapshot is not shown in its place.
            snapshot.livePowerW = live ? std::optional<double>(live->watts) : std::nullopt;
            label.snapshot = snapshot;
        }
        label.settings = services_.settings;
        // Fixed to off, so the preview looks the same whether or not the machine is being kept
        // awake.
        label.keepAwakeActive = false;
        // Without alert settings the label keeps the threshold it was constructed with.
        label.lowThreshold = services_.alerts ? services_.alerts->lowThreshold() : label.lowThreshold;
        label.colorScheme = ViewAppearance::of(this);
        return label;
    }

    QSize sizeHint() const override {
        // Rounded up so that a fractional label is not clipped. An ideal size of 60.2 by 16
        // becomes 60.2 + 28 = 88.2, hence 89 wide, and 16 + 16 = 32 high.
        const QSizeF size = label().idealSize();
        return {static_cast<int>(std::ceil(size.width() + 2 * kCapsulePaddingX)),
                static_cast<int>(std::ceil(size.height() + 2 * kCapsulePaddingY))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance look = ViewAppearance::of(this);
        const MenuBarLabel model = label();
        const QSizeF ideal = model.idealSize();
        const QSizeF capsuleSize(ideal.width() + 2 * kCapsulePaddingX, ideal.height() + 2 * kCapsulePaddingY);
        // Centres the capsule in whatever width the card gives: a capsule of 88.2 in a widget of
        // 300 starts at 105.9.
        const QRectF capsule(QPointF((width() - capsuleSize.width()) / 2, (height() - capsuleSize.height()) / 2),
                             capsuleSize);
        // Half the height as the radius turns the short ends into full half circles.
        const double radius = capsule.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(grey(0.0, kCapsuleFillOpacity));
        painter.drawRoundedRect(capsule, radius, radius);
        // A stroke is centred on its path. Moving the path in by half the line width keeps the
        // whole hairline inside the capsule and its fill.
        const QRectF edge = capsule.adjusted(kHairline / 2, kHairline / 2, -kHairline / 2, -kHairline / 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::hairline.resolve(look), kHairline));
        painter.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
        model.paint(painter, capsule.topLeft() + QPointF(kCapsulePaddingX, kCapsulePaddingY),
                    painter.device()->devicePixelRatioF());
    }

private:
    // Held by reference, so the Services object passed in has to outlive this widget.
    const MenuBarSettingsView::Services& services_;
};

// One tile of the metric grid: the symbol, the title and the check mark, green when chosen.
class MetricTile : public QAbstractButton {
public:
    MetricTile(Metric metric, QWidget* parent = nullptr) : QAbstractButton(parent), metric_(metric) {
        // The title is kept as the button's text, which both the size hint and the painting read
        // back.
        setText(MenuBarSettings::title(metric));
        setObjectName("tile:" + MenuBarSettings::rawValue(metric));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }
    Metric metric() const { return metric_; }
    // The one way the tile's look changes. The tile is not checkable, so a click merely emits
    // clicked; the new state arrives when the pane's sync calls this. A locked tile is disabled
    // and therefore cannot be clicked at all.
    void setState(SettingsRules::TileState state) {
        state_ = state;
        setEnabled(!state.isLocked);
        // The check mark exists only as paint, so the state is also given in words for assistive
        // technology.
        setAccessibleDescription(state.isOn ? localized("On") : localized("Off"));
        update();
    }
    SettingsRules::TileState state() const { return state_; }
    // Counts the same pieces that painting lays out: 16 for the symbol column, two gaps of 7, 12
    // for the check mark and 10 of padding at both ends, so 62 plus the title. A title 50 wide
    // asks for 112. A change to the layout in paintEvent needs the same change here.
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        return {static_cast<int>(std::ceil(kTileSymbolColumn + 2 * kTileSpacing + kTileSymbolSize +
                                           metrics.horizontalAdvance(text()) + 2 * kTilePaddingX)),
                static_cast<int>(std::ceil(std::max(metrics.height(), kTileSymbolSize) + 2 * kTilePaddingY))};
    }

protected:
    // Hides QWidget::font() inside this class, so that measuring and painting use the same face.
    // Code that holds the tile as a plain QWidget still gets the widget's ordinary font.
    QFont font() const { return interfaceFont(kCaption, QFont::Medium); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance look = ViewAppearance::of(this);
        // The opacity stays on the painter for everything drawn after it, so this has to come
        // before the fill to fade the whole tile evenly.
        if (state_.isLocked) painter.setOpacity(kLockedOpacity);
        const QRectF box = QRectF(rect());
        if (state_.isOn) {
            QLinearGradient gradient(box.topLeft(), box.bottomRight());
            gradient.setColorAt(0, kTileOnTop.resolve(look));
            gradient.setColorAt(1, kTileOnBottom.resolve(look));
            painter.setBrush(gradient);
        } else {
            painter.setBrush(Palette::trackFill.resolve(look));
        }
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(box, kTileRadius, kTileRadius);
        // A chosen tile stands out by its gradient and has no outline; the others get a hairline,
        // moved in by half its width so that it is not cut off at the widget's edge.
        if (!state_.isOn) {
            const QRectF edge = box.adjusted(kHairline / 2, kHairline / 2, -kHairline / 2, -kHairline / 2);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Palette::hairline.resolve(look), kHairline));
            painter.drawRoundedRect(edge, kTileRadius, kTileRadius);
        }
        const QColor ink = state_.isOn ? QColor(Qt::white) : SystemColors::label.resolve(look);
        // From here x is the left edge of the next piece. The symbol column starts at 10, and the
        // title follows at 10 + 16 + 7 = 33.
        double x = kTilePaddingX;
        const double middle = box.height() / 2;
        const QRectF symbolBox(x, middle - kTileSymbolSize / 2, kTileSymbolColumn, kTileSymbolSize);
        Symbols::draw(painter, symbol(metric_), symbolBox, ink);
        x += kTileSymbolColumn + kTileSpacing;
        const QFont f = font();
        painter.setFont(f);
        painter.setPen(ink);
        const QFontMetricsF metrics(f);
        // The check mark is placed from the right edge, so the marks line up in a column whatever
        // the length of the titles.
        const double checkX = box.width() - kTilePaddingX - kTileSymbolSize;
        // The title gets the room left before the check mark. In a tile 160 wide the mark starts
        // at 138, which leaves 138 - 7 - 33 = 98. The lower bound of zero covers a tile too narrow
        // for any title.
        const QString title = metrics.elidedText(text(), Qt::ElideRight, std::max(0.0, checkX - kTileSpacing - x));
        // This overload of drawText takes the baseline, not the top. With an ascent of 11, a
        // descent of 3 and a middle of 14, the baseline is 18 and the text runs from 7 to 21,
        // evenly around the middle.
        painter.drawText(QPointF(x, middle + (metrics.ascent() - metrics.descent()) / 2), title);
        const QRectF checkBox(checkX, middle - kTileSymbolSize / 2, kTileSymbolSize, kTileSymbolSize);
        if (state_.isOn) {
            Symbols::draw(painter, "checkmark.circle.fill", checkBox, Qt::white);
        } else {
            Symbols::draw(painter, "circle", checkBox, SystemColors::secondaryLabel.resolve(look));
        }
    }

public:
    static QString symbol(Metric metric) {
        // There is no default case, which lets a compiler warn when a metric is added without a
        // symbol. The return after the switch serves a value outside the enumeration.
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
        return "percent";
    }

private:
    Metric metric_;
    SettingsRules::TileState state_;
};

// One colour preset: its brand colour in a circle, ringed, with a halo when it is the chosen one.
class ColorSwatch : public QAbstractButton {
public:
    // The index is the preset's position in CometPalette. It names the swatch, finds its colour
    // when painting, and is what the pane compares with the stored choice.
    ColorSwatch(qint64 index, QWidget* parent = nullptr) : QAbstractButton(parent), index_(index) {
        setToolTip(CometPalette::name(index));
        setAccessibleName(CometPalette::name(index));
        setObjectName(QString("swatch:%1").arg(index));
        setFixedSize(static_cast<int>(kSwatchBox), static_cast<int>(kSwatchBox));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }
    qint64 index() const { return index_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance look = ViewAppearance::of(this);
        const QColor brand = p3(CometPalette::at(index_).brand);
        // Starts 4 in from the corner, so the circle covers 4 to 22 of the 26 wide box and leaves
        // a margin for the halo.
        const QRectF circle(kSwatchHalo, kSwatchHalo, kSwatchDiameter, kSwatchDiameter);
        const bool selected = isChecked();
        if (selected) {
            // The pen is 4 wide and centred on the circle's edge, so it reaches 2 outwards and 2
            // inwards. The solid circle drawn next covers the inner half, which is why the halo
            // has to be drawn first.
            painter.setPen(QPen(withOpacity(brand, 0.5), kSwatchHalo));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(brand);
        painter.drawEllipse(circle);
        const double ringWidth = selected ? 2 : 1;
        const QColor ring = withOpacity(SystemColors::label.resolve(look), selected ? 0.9 : 0.15);
        painter.setPen(QPen(ring, ringWidth));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half the pen width, so the ring ends at the circle's edge in both states: by
        // 1 for the chosen ring of 2, by 0.5 for the plain ring of 1.
        painter.drawEllipse(circle.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
    }

private:
    qint64 index_;
};

// The application's icon with its soft shadow.
class ProductIcon : public QWidget {
public:
    ProductIcon() {
        // The widget is 68 wide and 68 + 3 + 6 = 77 high; the extra height below is for the
        // shadow, which is offset downwards.
        setFixedSize(static_cast<int>(kIconSize), static_cast<int>(kIconSize + kIconShadowY + kIconShadowRadius));
        setObjectName("productIcon");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Converts the canvas units used by AppIconView into widget pixels. The body rectangle and
        // the corner radius are multiplied by it, so the shadow follows the same outline as the
        // icon.
        const double scale = kIconSize / AppIconView::kStandardCanvas;
        const QRectF full = AppIconView::bodyRect(AppIconView::kStandardCanvas);
        const QRectF body(full.topLeft() * scale, full.size() * scale);
        // The shadow under the body: a few widening, fading outlines of it, offset down.
        constexpr int kShadowSteps = 6;
        const double radius = AppIconView::kCornerRadius * scale;
        // Goes from the widest outline to the narrowest. Each layer has a sixth of the full
        // opacity, about 0.058, and the layers add up where they overlap, so the shadow is densest
        // near the body and thins out towards its rim.
        for (int step = kShadowSteps; step >= 1; --step) {
            const double grow = kIconShadowRadius * step / kShadowSteps;
            // Half the growth goes to each side and the offset of 3 is added vertically. For the
            // widest step the growth is 6: left and right move out by 3, the top stays level with
            // the body and the bottom falls 6 below it.
            const QRectF shadow = body.adjusted(-grow / 2, kIconShadowY - grow / 2, grow / 2, kIconShadowY + grow / 2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(grey(0.0, kIconShadowOpacity / kShadowSteps));
            painter.drawPath(AppIconView::continuousRoundedRect(shadow, radius + grow / 2));
        }
        // The icon is drawn at its own 1024-point canvas, scaled down.
        painter.save();
        // The scale applies to the icon alone, between save and restore; the shadow above has
        // already been computed in widget pixels.
        painter.scale(scale, scale);
        AppIconView::paint(painter, IconStyle::Premium, AppIconView::kStandardCanvas,
                           AppIconView::kStandardLaptopSize);
        painter.restore();
    }
};


}  // namespace

// --- SegmentedPicker ---

namespace {

constexpr double kSegmentRadius = 6;
constexpr double kSegmentInset = 2;

// One segment: only the chosen one is raised out of the picker's inset track.
class Segment : public QAbstractButton {
public:
    // A segment paints its text and, when checked, its plate. The rest stays transparent, so the
    // track drawn by the picker behind it shows through.
    explicit Segment(const QString& title) {
        setText(title);
        setCheckable(true);
        setObjectName("segment:" + title);
        setFixedHeight(kPickerHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance look = ViewAppearance::of(this);
        if (isChecked()) {
            // Keeps 2 clear on all sides, so that the track remains visible around the plate: 18
            // of the 22 in height are left for it.
            const QRectF plate = QRectF(rect()).adjusted(kSegmentInset, kSegmentInset, -kSegmentInset, -kSegmentInset);
            painter.setPen(QPen(Palette::bezelBorder.resolve(look), kHairline));
            painter.setBrush(Palette::bezelFill.resolve(look));
            // The track's radius less the inset, 6 - 2 = 4, which keeps the plate's corners
            // parallel to those of the track.
            painter.drawRoundedRect(plate, kSegmentRadius - kSegmentInset, kSegmentRadius - kSegmentInset);
        }
        painter.setFont(interfaceFont(kPickerFont, isChecked() ? QFont::DemiBold : QFont::Normal));
        painter.setPen(isEnabled() ? SystemColors::label.resolve(look) : SystemColors::tertiaryLabel.resolve(look));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

// Lays the segments side by side in one exclusive group. A segment's id in the group is its
// position in titles, and that same number is what picked reports and setCurrent expects, so the
// callers' mappings depend on the order of the titles.
SegmentedPicker::SegmentedPicker(const QStringList& titles, double width, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int i = 0; i < titles.size(); ++i) {
        auto* segment = new Segment(titles[i]);
        group->addButton(segment, i);
        layout->addWidget(segment);
        buttons_.append(segment);
    }
    // The group emits idClicked for a user's click and not for setChecked, so setCurrent does not
    // lead to picked. Clicking the segment that is already chosen does emit picked again, with the
    // same index.
    connect(group, &QButtonGroup::idClicked, this, [this](int index) {
        current_ = index;
        Q_EMIT picked(index);
    });
    // With the outer size fixed and no spacing, the segments share the width equally: 132 over
    // three gives 44 each.
    setFixedSize(static_cast<int>(width), kPickerHeight);
}

// Shows a choice without announcing it: signals are blocked for the button being set, and picked
// is not emitted. An index outside the list leaves the previous segment checked, since an
// exclusive group does not let its checked button be switched off without a successor.
void SegmentedPicker::setCurrent(int index) {
    current_ = index;
    for (int i = 0; i < buttons_.size(); ++i) {
        const QSignalBlocker block(buttons_[i]);
        buttons_[i]->setChecked(i == index);
        buttons_[i]->update();
    }
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance look = ViewAppearance::of(this);
    // Qt paints a parent before its children, so this track lies beneath the segments. The half
    // pixel inset keeps its hairline inside the widget.
    const QRectF track = QRectF(rect()).adjusted(kHairline / 2, kHairline / 2, -kHairline / 2, -kHairline / 2);
    painter.setPen(QPen(Palette::insetStroke.resolve(look), kHairline));
    painter.setBrush(Palette::insetFill.resolve(look));
    painter.drawRoundedRect(track, kSegmentRadius, kSegmentRadius);
}

// --- General ---

GeneralPane::GeneralPane(const MenuBarSettingsView::Services& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    auto* section = new SettingsSection(localized("GENERAL"));

    QStringList names;
    for (const auto& choice : services.languages) names.append(choice.name);
    language_ = menuPicker(names);
    language_->setFixedWidth(static_cast<int>(kLanguagePickerWidth));
    language_->setObjectName("languagePicker");
    // Has to run before the connection below, or selecting the starting language would count as a
    // choice and be applied. If no entry matches, the picker stays on its first one.
    for (qsizetype i = 0; i < services.languages.size(); ++i) {
        if (services.languages[i].rawValue == services.initialLanguage) language_->setCurrentIndex(static_cast<int>(i));
    }
    // Applied on a change of the picker only, never when the pane first shows.
    connect(language_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Qt reports -1 when a combo box has no selection, and that must not be used as a position
        // in the list.
        if (index < 0 || index >= services_.languages.size()) return;
        if (services_.applyLanguage) services_.applyLanguage(services_.languages[index].rawValue);
        // Called directly, so that the restart row is brought up to date at once, whether or not
        // applying the language makes the settings object emit a change.
        sync();
    });
    QWidget* languageRow = row("globe", {calloutText(localized("Language")), nullptr, language_});

    auto* restart = smallButton(localized("Restart Now"));
    restart->setObjectName("restartNow");
    connect(restart, &QAbstractButton::clicked, this, [this] {
        if (services_.relaunch) services_.relaunch();
    });
    auto* restartNote = new SettingsText(localized("Restart to apply your language."), kCaption2, QFont::Normal,
                                         Palette::warnAmber);
    restartNote->setSingleLine(true);
    auto* restartLine = new QWidget;
    auto* restartLayout = new QHBoxLayout(restartLine);
    restartLayout->setContentsMargins(0, 0, 0, 0);
    restartLayout->setSpacing(kRestartRowSpacing);
    restartLayout->addWidget(restartNote, 0, Qt::AlignVCenter);
    restartLayout->addStretch(1);
    restartLayout->addWidget(restart, 0, Qt::AlignVCenter);
    restartRow_ = indented(restartLine);
    restartRow_->setObjectName("restartRow");
    section->add(stackOf({languageRow, restartRow_}, kLanguageBlockSpacing));
    section->addDivider();

    login_ = new ToggleRow("power", localized("Start at login"), localized("Launch automatically when you log in."));
    // After writing, the state is read back and the switch shows what was found, not what was
    // asked for. If the request did not take effect, the switch returns to its old position; with
    // no reader available it shows off.
    connect(login_, &ToggleRow::toggled, this, [this](bool on) {
        if (services_.setLoginEnabled) services_.setLoginEnabled(on);
        const bool enabled = services_.readLoginEnabled ? services_.readLoginEnabled() : false;
        login_->setOn(enabled);
    });
    section->add(login_);
    section->addDivider();

    unit_ = new SegmentedPicker({QString::fromUtf8("°C"), QString::fromUtf8("°F")}, kUnitPickerWidth);
    unit_->setObjectName("unitPicker");
    // Segment 0 is Celsius and segment 1 is Fahrenheit; sync uses the same mapping in the other
    // direction.
    connect(unit_, &SegmentedPicker::picked, this, [this](int index) {
        if (!services_.settings) return;
        services_.settings->setTempUnit(index == 1 ? MenuBarSettings::TempUnit::Fahrenheit
                                                   : MenuBarSettings::TempUnit::Celsius);
    });
    section->add(row("thermometer", {calloutText(localized("Temperature")), nullptr, unit_}));
    section->addDivider();

    whatsNew_ = new ToggleRow("sparkles", localized("Show what's new after updating"),
                              localized("Shown once, when a new version first starts."));
    connect(whatsNew_, &ToggleRow::toggled, this, [this](bool on) {
        if (services_.settings) services_.settings->setShowWhatsNew(on);
    });
    section->add(whatsNew_);

    paneStack(this)->addWidget(section);
    if (services.settings) connect(services.settings, &MenuBarSettings::changed, this, &GeneralPane::sync);
    // The login state comes from a callback and not from MenuBarSettings, so sync does not cover
    // it. It is read here and again whenever the pane is shown.
    if (services_.readLoginEnabled) login_->setOn(services_.readLoginEnabled());
    sync();
}

// The restart row depends on the picker alone and is updated even without a settings object. It
// compares with the language the pane was given at the start: for a start in "en", choosing "de"
// shows the row and going back to "en" hides it.
void GeneralPane::sync() {
    const int index = language_->currentIndex();
    const bool differs = index >= 0 && index < services_.languages.size() &&
                         services_.languages[index].rawValue != services_.initialLanguage;
    restartRow_->setVisible(differs);
    if (services_.settings) {
        unit_->setCurrent(services_.settings->tempUnit() == MenuBarSettings::TempUnit::Fahrenheit ? 1 : 0);
        whatsNew_->setOn(services_.settings->showWhatsNew());
    }
}

void GeneralPane::showEvent(QShowEvent* event) {
    // A change made in the desktop's own start-up settings shows each time the row does.
    if (services_.readLoginEnabled) login_->setOn(services_.readLoginEnabled());
    QWidget::showEvent(event);
}

// --- Status Area ---

MenuBarPane::MenuBarPane(const MenuBarSettingsView::Services& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    auto* cardContent = new QWidget;
    auto* cardLayout = new QVBoxLayout(cardContent);
    const int cardPadding = static_cast<int>(kPreviewCardPadding);
    cardLayout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    cardLayout->setSpacing(kPreviewCardSpacing);
    auto* header = new SettingsText(localized("YOUR STATUS AREA"), kCaption2, QFont::DemiBold,
                                    SystemColors::secondaryLabel);
    header->setSingleLine(true);
    header->setTracking(kTitleTracking);
    cardLayout->addWidget(header);
    preview_ = new MenuBarPreview(services);
    cardLayout->addWidget(preview_);
    auto* card = new CardBackground(cardContent, kSectionCornerRadius);

    auto* section = new SettingsSection(localized("STATUS AREA"));
    QStringList styles;
    for (auto style : MenuBarSettings::allIconStyles()) styles.append(MenuBarSettings::label(style));
    icon_ = menuPicker(styles);
    icon_->setObjectName("iconPicker");
    // Uses activated, which Qt emits for a user's choice only. The setCurrentIndex call in sync
    // therefore does not write the style back to the settings.
    connect(icon_, &QComboBox::activated, this, [this](int index) {
        if (services_.settings && index >= 0 && index < MenuBarSettings::allIconStyles().size())
            services_.settings->setIconStyle(MenuBarSettings::allIconStyles()[index]);
    });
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
    // Equal stretch on both columns keeps the tiles the same width, whatever the length of their
    // titles.
    gridLayout->setColumnStretch(0, 1);
    gridLayout->setColumnStretch(1, 1);
    int position = 0;
    for (Metric metric : MenuBarSettings::allMetrics()) {
        auto* tile = new MetricTile(metric);
        // The metric is captured by value, so that the tile's handler keeps its own one after the
        // loop has moved on. The handler changes the settings and leaves the tile alone.
        connect(tile, &QAbstractButton::clicked, this, [this, metric] {
            if (services_.settings) services_.settings->toggleMetric(metric);
        });
        // Fills the grid row by row, two tiles to a row: position 3 lands in row 1, column 1, and
        // position 4 in row 2, column 0.
        gridLayout->addWidget(tile, position / 2, position % 2);
        tiles_.append(tile);
        ++position;
    }
    section->add(grid);
    section->addDivider();

    smart_ = new ToggleRow("wand.and.stars", localized("Smart adaptive display"),
                           localized("Overrides your metrics: time on battery, watts while charging, red when low."));
    connect(smart_, &ToggleRow::toggled, this, [this](bool on) {
        if (services_.settings) services_.settings->setSmart(on);
    });
    section->add(smart_);
    section->addDivider();
    // The detail text starts empty because it names the low threshold, which sync fills in when
    // alert settings are present.
    lowColor_ = new ToggleRow("paintpalette", localized("Turn red when low"), QString());
    connect(lowColor_, &ToggleRow::toggled, this, [this](bool on) {
        if (services_.settings) services_.settings->setLowColor(on);
    });
    section->add(lowColor_);

    auto* layout = paneStack(this);
    layout->addWidget(card);
    layout->addWidget(section);
    if (services.settings) connect(services.settings, &MenuBarSettings::changed, this, &MenuBarPane::sync);
    // The alert settings matter to this pane because the low threshold appears in a detail text
    // and in the preview.
    if (services.alerts) connect(services.alerts, &AlertSettings::changed, this, &MenuBarPane::sync);
    // A new snapshot needs just a repaint, since the preview builds its label anew each time it
    // paints. The overload selector picks the update() that takes no arguments.
    if (services.monitor) connect(services.monitor, &BatteryMonitor::snapshotChanged, preview_, qOverload<>(&QWidget::update));
    sync();
}

// Copies the settings into the controls. It needs every widget to exist, which is why the
// constructor calls it last.
void MenuBarPane::sync() {
    if (!services_.settings) return;
    const MenuBarSettings& settings = *services_.settings;
    // A style missing from the list gives -1, which leaves the combo box without a selection.
    icon_->setCurrentIndex(static_cast<int>(MenuBarSettings::allIconStyles().indexOf(settings.iconStyle())));
    // The hint depends on the smart switch as well as on the number of chosen metrics, and turns
    // orange while smart display overrides that choice.
    hint_->setText(SettingsRules::metricsHint(settings.smart(), settings.metrics().size()));
    hint_->setColor(settings.smart() ? SystemColors::orange : SystemColors::secondaryLabel);
    for (QAbstractButton* button : tiles_) {
        // The list holds plain buttons, but the constructor puts nothing except MetricTile objects
        // into it, and that is what makes this unchecked cast valid.
        auto* tile = static_cast<MetricTile*>(button);
        // Each tile's state is worked out from the whole set of chosen metrics, so one change can
        // alter other tiles too and all of them are refreshed.
        tile->setState(SettingsRules::tileState(settings.metrics(), tile->metric()));
    }
    smart_->setOn(settings.smart());
    lowColor_->setOn(settings.lowColor());
    if (services_.alerts) lowColor_->detail()->setText(SettingsRules::lowColorDetail(services_.alerts->lowThreshold()));
    // The style and the metrics can change the label's size, so the layout is told to ask for the
    // size hint again. The separate update covers a change in looks that leaves the size as it
    // was.
    preview_->updateGeometry();
    preview_->update();
}

// --- Animation ---

AnimationPane::AnimationPane(const MenuBarSettingsView::Services& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    auto* section = new SettingsSection(localized("CHARGING ANIMATION"));
    glow_ = new ToggleRow("sparkles", localized("Charging animation"), localized("Plays once when you connect the charger."));
    connect(glow_, &ToggleRow::toggled, this, [this](bool on) {
        if (services_.alerts) services_.alerts->setChargeGlow(on);
    });
    section->add(glow_);
    auto* offNote = noteText(localized("Turn it on to pick a style and a colour."));
    offNote->setObjectName("offNote");
    offNote_ = offNote;
    section->add(offNote_);

    // Everything that matters only while the animation is on sits in this one widget, so sync can
    // show or hide it in a single step, opposite to the note above.
    onPart_ = new QWidget;
    onPart_->setObjectName("onPart");
    auto* on = new QVBoxLayout(onPart_);
    on->setContentsMargins(0, 0, 0, 0);
    on->setSpacing(kSectionSpacing);
    on->addWidget(new SettingsDivider);
    QStringList styleNames;
    // The order fixes the segment indexes: comet is 0 and singularity is 1. The picked handler
    // below and setCurrent in sync both rely on it.
    for (auto style : {ChargeAnimationStyle::comet, ChargeAnimationStyle::singularity})
        styleNames.append(ChargeAnimationStyles::name(style));
    style_ = new SegmentedPicker(styleNames, kStylePickerWidth);
    connect(style_, &SegmentedPicker::picked, this, [this](int index) {
        if (services_.alerts)
            services_.alerts->setChargeAnimationStyle(index == 1 ? ChargeAnimationStyle::singularity
                                                                 : ChargeAnimationStyle::comet);
    });
    on->addWidget(row(QString(), {calloutText(localized("Style")), nullptr, style_}));
    blurb_ = noteText(QString());
    blurb_->setObjectName("blurb");
    on->addWidget(blurb_);

    // Laps and speed are grouped because they apply to the comet style alone; sync hides the group
    // for the other style.
    cometRows_ = new QWidget;
    cometRows_->setObjectName("cometRows");
    auto* comet = new QVBoxLayout(cometRows_);
    comet->setContentsMargins(0, 0, 0, 0);
    comet->setSpacing(kSectionSpacing);
    laps_ = new SegmentedPicker({QString::fromUtf8("1×"), QString::fromUtf8("2×"), QString::fromUtf8("3×")},
                                kLapsPickerWidth);
    // Segments count from 0 and laps from 1, so "3×" at index 2 is stored as 3. Sync subtracts the
    // 1 again.
    connect(laps_, &SegmentedPicker::picked, this, [this](int index) {
        if (services_.alerts) services_.alerts->setChargeGlowLaps(index + 1);
    });
    comet->addWidget(row(QString(), {calloutText(localized("Laps")), nullptr, laps_}));
    speed_ = new SegmentedPicker({localized("Slow"), localized("Normal"), localized("Fast")}, kSpeedPickerWidth);
    // The speed is stored as the segment index itself: 0 for slow, 1 for normal and 2 for fast.
    connect(speed_, &SegmentedPicker::picked, this, [this](int index) {
        if (services_.alerts) services_.alerts->setChargeGlowSpeed(index);
    });
    comet->addWidget(row(QString(), {calloutText(localized("Speed")), nullptr, speed_}));
    on->addWidget(cometRows_);

    auto* swatchRow = new QWidget;
    auto* swatchLayout = new QHBoxLayout(swatchRow);
    swatchLayout->setContentsMargins(0, 0, 0, 0);
    // Every swatch already carries a margin of 4 for its halo on each side. Taking those 8 off the
    // spacing of 10 leaves 2 between the boxes and 10 between the visible circles.
    swatchLayout->setSpacing(kSwatchSpacing - static_cast<int>(2 * kSwatchHalo));
    for (qint64 i = 0; i < CometPalette::all().size(); ++i) {
        auto* swatch = new ColorSwatch(i);
        // The style is looked up at the moment of the click, so the same row of swatches serves
        // both styles without being rebuilt when the style changes.
        connect(swatch, &QAbstractButton::clicked, this, [this, i] {
            if (!services_.alerts) return;
            // Each style keeps its own colour.
            if (services_.alerts->chargeAnimationStyle() == ChargeAnimationStyle::singularity) {
                services_.alerts->setSingularityColor(i);
            } else {
                services_.alerts->setChargeGlowColor(i);
            }
        });
        swatchLayout->addWidget(swatch);
        swatches_.append(swatch);
    }
    on->addWidget(row(QString(), {calloutText(localized("Color")), nullptr, swatchRow}));

    auto* motionNote = noteText(localized("Paused while your desktop’s settings turn animations off."));
    motionNote->setObjectName("motionNote");
    motionNote_ = motionNote;
    on->addWidget(motionNote_);
    backdropPart_ = new QWidget;
    backdropPart_->setObjectName("backdropPart");
    auto* backdrop = new QVBoxLayout(backdropPart_);
    backdrop->setContentsMargins(0, 0, 0, 0);
    backdrop->setSpacing(kSectionSpacing);
    backdrop->addWidget(new SettingsDivider);
    backdrop_ = new ToggleRow("circle.lefthalf.filled", localized("High-contrast backdrop"),
                              localized("Darkens the edge behind the comet so it stands out on light wallpapers."));
    connect(backdrop_, &ToggleRow::toggled, this, [this](bool value) {
        if (services_.alerts) services_.alerts->setChargeGlowBackdrop(value);
    });
    backdrop->addWidget(backdrop_);
    on->addWidget(backdropPart_);

    auto* play = smallButton(localized("Play"));
    play->setObjectName("play");
    // Only asks for the animation to be played through the callback; no setting is touched.
    connect(play, &QAbstractButton::clicked, this, [this] {
        if (services_.playChargeAnimation) services_.playChargeAnimation();
    });
    on->addWidget(row(QString(), {nullptr, play}));
    section->add(onPart_);

    paneStack(this)->addWidget(section);
    if (services.alerts) connect(services.alerts, &AlertSettings::changed, this, &AnimationPane::sync);
    sync();
}

// Sets the inner parts even while the animation is off and their container is hidden, so that they
// are right as soon as it is turned on.
void AnimationPane::sync() {
    if (!services_.alerts) return;
    const AlertSettings& alerts = *services_.alerts;
    const bool isOn = alerts.chargeGlow();
    const bool isComet = alerts.chargeAnimationStyle() == ChargeAnimationStyle::comet;
    glow_->setOn(isOn);
    offNote_->setVisible(!isOn);
    onPart_->setVisible(isOn);
    style_->setCurrent(isComet ? 0 : 1);
    blurb_->setText(ChargeAnimationStyles::blurb(alerts.chargeAnimationStyle()));
    cometRows_->setVisible(isComet);
    laps_->setCurrent(static_cast<int>(alerts.chargeGlowLaps()) - 1);
    speed_->setCurrent(static_cast<int>(alerts.chargeGlowSpeed()));
    // Reads the colour that belongs to the current style, the counterpart of the choice made in
    // the swatch handler. Switching the style therefore moves the mark to that style's own colour.
    const qint64 chosen = isComet ? alerts.chargeGlowColor() : alerts.singularityColor();
    // The swatches belong to no button group, and a checkable button flips itself when clicked.
    // This pass is what leaves exactly the stored colour marked.
    for (QAbstractButton* swatch : swatches_) {
        const QSignalBlocker block(swatch);
        swatch->setChecked(static_cast<ColorSwatch*>(swatch)->index() == chosen);
    }
    // Asked anew at each sync; without the callback, motion counts as allowed.
    const bool reduceMotion = services_.reduceMotion && services_.reduceMotion();
    // The note is shown for the singularity style only, and only while reduced motion is in force.
    motionNote_->setVisible(!isComet && reduceMotion);
    backdropPart_->setVisible(isComet);
    backdrop_->setOn(alerts.chargeGlowBackdrop());
}

// --- Wide Awake ---

WideAwakePane::WideAwakePane(const MenuBarSettingsView::Services& services, bool alwaysLimits, QWidget* parent)
    : QWidget(parent), services_(services), alwaysLimits_(alwaysLimits) {
    // Builds two alternatives, a notice and the limits, and leaves it to sync to show one of them.
    // With alwaysLimits set, the limits are shown whether or not setup is still needed.
    auto* section = new SettingsSection(localized("WIDE AWAKE"));

    notice_ = new QWidget;
    notice_->setObjectName("wideAwakeNotice");
    auto* noticeLayout = new QHBoxLayout(notice_);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    noticeLayout->setSpacing(kNoticeSpacing);
    noticeLayout->addWidget(new SettingsSymbol("laptopcomputer.and.arrow.down", kNoticeSymbolSize,
                                               Palette::accentViolet, kNoticeSymbolColumn),
                            0, Qt::AlignVCenter);
    auto* noticeTitle = new SettingsText(localized("Keep working, lid closed"), kCallout, QFont::DemiBold,
                                         SystemColors::label);
    auto* noticeDetail = noteText(localized(
        "Turn on Wide Awake from the app’s main window, then its thermal and battery safety cutoffs appear here."));
    noticeLayout->addWidget(stackOf({noticeTitle, noticeDetail}, kNoticeTextSpacing), 1);
    noticeLayout->addSpacing(static_cast<int>(kSpacerMinimum));
    section->add(notice_);

    limits_ = new QWidget;
    limits_->setObjectName("wideAwakeLimits");
    auto* limits = new QVBoxLayout(limits_);
    limits->setContentsMargins(0, 0, 0, 0);
    limits->setSpacing(kSectionSpacing);
    // Makes a slider's heading with its current value on the right. The value has a fixed width
    // and digits of equal width, so the texts beside it do not shift while the slider moves.
    auto header = [](const QString& symbol, const QString& title, const QString& detail, SettingsText* value) {
        auto* texts = stackOf({calloutText(title), noteText(detail)}, 1);
        texts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        value->setFixedWidth(static_cast<int>(kValueLabelWidth));
        value->setAlignment(Qt::AlignRight);
        value->setTabularDigits(true);
        value->setSingleLine(true);
        return row(symbol, {texts, value});
    };
    // QSlider works in whole numbers, so the bounds and the step are cut to int. The step governs
    // keys and page clicks, while a drag can stop in between; that is why the handlers pass the
    // value through SettingsRules::sliderValue.
    auto slider = [](double lower, double upper, double step) {
        auto* control = new QSlider(Qt::Horizontal);
        // Setting the range may move the slider's initial 0 up to the lower bound and emit
        // valueChanged. The callers connect their handlers afterwards, so this does not reach the
        // stored limits.
        control->setRange(static_cast<int>(lower), static_cast<int>(upper));
        control->setSingleStep(static_cast<int>(step));
        control->setPageStep(static_cast<int>(step));
        control->setTickInterval(static_cast<int>(step));
        return control;
    };
    hotLabel_ = new SettingsText(QString(), kCaption, QFont::Normal, SystemColors::label);
    hotLabel_->setObjectName("hotLabel");
    limits->addWidget(header("thermometer.high", localized("Shut off when hot"),
                             localized("Protects your laptop when it’s sealed in a bag."), hotLabel_));
    hot_ = slider(SettingsRules::kHotLower, SettingsRules::kHotUpper, SettingsRules::kHotStep);
    hot_->setObjectName("hotSlider");
    // Stores the stepped value and leaves the knob alone; sync is where it is placed from the
    // stored cutoff.
    connect(hot_, &QSlider::valueChanged, this, [this](int value) {
        if (!services_.wideAwake) return;
        services_.wideAwake->setThermalCutoffC(SettingsRules::sliderValue(
            value, SettingsRules::kHotLower, SettingsRules::kHotUpper, SettingsRules::kHotStep));
    });
    limits->addWidget(indented(hot_));
    limits->addWidget(new SettingsDivider);
    floorLabel_ = new SettingsText(QString(), kCaption, QFont::Normal, SystemColors::label);
    floorLabel_->setObjectName("floorLabel");
    limits->addWidget(header("battery.25", localized("Shut off when low"), localized("Never runs your battery flat."),
                             floorLabel_));
    floor_ = slider(SettingsRules::kFloorLower, SettingsRules::kFloorUpper, SettingsRules::kFloorStep);
    floor_->setObjectName("floorSlider");
    connect(floor_, &QSlider::valueChanged, this, [this](int value) {
        if (!services_.wideAwake) return;
        const qint64 stepped = SettingsRules::sliderValue(value, SettingsRules::kFloorLower,
                                                          SettingsRules::kFloorUpper, SettingsRules::kFloorStep);
        // A drag may stop between two steps. The knob is then moved to the stepped value, so that
        // it agrees with what is stored below.
        if (stepped != value) {
            // Without the blocker, setValue would emit valueChanged and enter this same handler a
            // second time.
            const QSignalBlocker block(floor_);
            floor_->setValue(static_cast<int>(stepped));
        }
        services_.wideAwake->setBatteryFloor(stepped);
    });
    limits->addWidget(indented(floor_));
    auto* backupDivider = new SettingsDivider;
    limits->addWidget(backupDivider);
    backup_ = new ToggleRow("clock.arrow.circlepath", localized("Stay awake for backups"), QString());
    connect(backup_, &ToggleRow::toggled, this, [this](bool on) {
        if (services_.wideAwake) services_.wideAwake->setDuringBackup(on);
    });
    limits->addWidget(backup_);
    // Without a backup service that reports its status the option could never act: it is not shown
    // (its setting is kept as it stands).
    if (!Platform::backupStatus().exists()) {
        // Hidden for the life of the pane: sync changes this row's text, state and enabling but
        // not its visibility. The divider goes as well, so that no line is left at the end of the
        // section.
        backupDivider->hide();
        backup_->hide();
    }
    section->add(limits_);

    paneStack(this)->addWidget(section);
    if (services.wideAwake) connect(services.wideAwake, &WideAwake::changed, this, &WideAwakePane::sync);
    // The general settings matter here for the temperature unit, which the label of the heat limit
    // follows.
    if (services.settings) connect(services.settings, &MenuBarSettings::changed, this, &WideAwakePane::sync);
    sync();
}

// Without a WideAwake object nothing is updated, so both the notice and the limits keep the
// visibility they were built with.
void WideAwakePane::sync() {
    if (!services_.wideAwake) return;
    const WideAwake& wideAwake = *services_.wideAwake;
    const bool showsNotice = !alwaysLimits_ && wideAwake.needsSetup();
    notice_->setVisible(showsNotice);
    limits_->setVisible(!showsNotice);
    // Celsius is used when there are no settings to ask. Only the label changes with the unit; the
    // cutoff and the slider stay in Celsius.
    const bool fahrenheit =
        services_.settings && services_.settings->tempUnit() == MenuBarSettings::TempUnit::Fahrenheit;
    hotLabel_->setText(SettingsRules::hotLabel(wideAwake.thermalCutoffC(), fahrenheit));
    floorLabel_->setText(SettingsRules::floorLabel(wideAwake.batteryFloor()));
    {
        // Placing the knob must not run the valueChanged handler, which would write the slider's
        // whole number back over the stored cutoff. The braces end the blocking right after the
        // call.
        const QSignalBlocker block(hot_);
        hot_->setValue(static_cast<int>(SettingsRules::sliderPosition(wideAwake.thermalCutoffC(),
                                                                      SettingsRules::kHotLower,
                                                                      SettingsRules::kHotUpper)));
    }
    {
        // The same protection for the battery floor, with its own blocker, so that each slider is
        // silent only while it is being set.
        const QSignalBlocker block(floor_);
        floor_->setValue(static_cast<int>(SettingsRules::sliderPosition(
            wideAwake.batteryFloor(), SettingsRules::kFloorLower, SettingsRules::kFloorUpper)));
    }
    // In interactive mode the backup option cannot be changed, and its detail text gives the
    // reason in place of the usual description.
    const bool interactive = wideAwake.mode() == WideAwake::Mode::interactive;
    backup_->detail()->setText(
        interactive
            ? localized("Needs the automatic setup, so it can start without an authentication prompt.")
            : localized("While a backup runs, keeps your laptop awake with the lid closed until it finishes. "
                        "The same safety limits apply."));
    backup_->setEnabled(!interactive);
    // The stored choice is shown even while the row is disabled, so it is not lost from view when
    // the mode changes.
    backup_->setOn(wideAwake.duringBackup());
}

// --- About ---

AboutPane::AboutPane(const MenuBarSettingsView::Services& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    // This pane has no sync: its texts are read once, during construction, and the uptime alone is
    // refreshed later.
    auto* layout = paneStack(this);

    // The product card.
    auto* product = new QWidget;
    auto* productLayout = new QVBoxLayout(product);
    const int productPadding = static_cast<int>(kProductPadding);
    productLayout->setContentsMargins(0, productPadding, 0, productPadding);
    productLayout->setSpacing(kProductSpacing);
    productLayout->addWidget(new ProductIcon, 0, Qt::AlignHCenter);
    auto* name = new SettingsText("Brightwell", kProductNameSize, QFont::Bold, SystemColors::label);
    name->setSingleLine(true);
    version_ = new SettingsText(SettingsRules::versionText(services.version, services.build), kCaption,
                                QFont::Normal, SystemColors::secondaryLabel);
    version_->setSingleLine(true);
    version_->setTabularDigits(true);
    version_->setObjectName("versionText");
    auto* tagline = new SettingsText(localized("Your laptop’s battery, beautifully understood."), kCaption2,
                                     QFont::Normal, SystemColors::tertiaryLabel);
    tagline->setSingleLine(true);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kProductTextSpacing);
    // Adding the labels to this inner layout does not give them a parent yet; they get one when
    // addLayout attaches it to the product card's layout.
    texts->addWidget(name, 0, Qt::AlignHCenter);
    texts->addWidget(version_, 0, Qt::AlignHCenter);
    texts->addSpacing(1);
    texts->addWidget(tagline, 0, Qt::AlignHCenter);
    productLayout->addLayout(texts);
    layout->addWidget(product);

    // This machine's facts.
    auto* facts = new QWidget;
    auto* factsLayout = new QVBoxLayout(facts);
    const int cardPadding = static_cast<int>(kCardPadding);
    factsLayout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    factsLayout->setSpacing(kFactsSpacing);
    auto* factsHeader =
        new SettingsText(localized("This computer"), kCaption, QFont::DemiBold, SystemColors::secondaryLabel);
    factsHeader->setSingleLine(true);
    factsLayout->addWidget(factsHeader);
    // On Linux the version row names the distribution, so it is labelled for any system.
    const bool isMac = Platform::systemFacts().operatingSystem().name == "macOS";
    // The order matters beyond appearance: the loop below remembers the last row as the uptime
    // row, so Uptime has to stay at the end.
    const QList<QPair<QString, QString>> rows = {
        {localized("Model"), SystemInfo::model()},
        {localized("Chip"), SystemInfo::chip()},
        {localized("CPU"), SystemInfo::cores()},
        {localized("Memory"), SystemInfo::memory()},
        {isMac ? QString("macOS") : localized("System"), SystemInfo::macOSVersion()},
        {localized("Uptime"), SystemInfo::uptimeText()},
    };
    for (const auto& [label, value] : rows) {
        auto* statRow = new StatRow(label, value, SystemColors::label);
        factsLayout->addWidget(statRow);
        // Overwritten on each pass, so after the loop it points to the last row, which is the one
        // showEvent updates.
        uptime_ = statRow;
    }
    layout->addWidget(new CardBackground(facts, kSectionCornerRadius));

    // Support, when the build names an address.
    if (!services.supportAddress.isEmpty()) {
        auto* email = smallButton(localized("Email"));
        email->setObjectName("email");
        connect(email, &QAbstractButton::clicked, this, [this] {
            // The mail action belongs to the settings window, which is looked up at the moment of
            // the click. If the pane sits in a window of another type, the cast gives null and the
            // click does nothing.
            if (auto* view = qobject_cast<MenuBarSettingsView*>(window())) view->emailSupport();
        });
        auto* texts = stackOf({calloutText(localized("Questions or feedback?")), noteText(services.supportAddress)}, 1);
        texts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* support = new QWidget;
        auto* supportLayout = new QHBoxLayout(support);
        const int padding = static_cast<int>(kSupportPadding);
        supportLayout->setContentsMargins(padding, padding, padding, padding);
        supportLayout->setSpacing(kRowSpacing);
        supportLayout->addWidget(new SettingsSymbol("lifepreserver", kCallout, Palette::deviceBlue, kSymbolColumn));
        supportLayout->addWidget(texts, 1);
        supportLayout->addSpacing(static_cast<int>(kSpacerMinimum));
        supportLayout->addWidget(email, 0, Qt::AlignVCenter);
        layout->addWidget(new CardBackground(support, kSectionCornerRadius));
    }

    // The maker's pages, when the build names any.
    if (!services.makerLinks.isEmpty()) {
        auto* maker = new SettingsSection(localized("THE MAKER"));
        bool first = true;
        for (const auto& link : services.makerLinks) {
            // Dividers go between entries only: the first link has none before it, so three links
            // get two dividers.
            if (!first) maker->addDivider();
            first = false;
            auto* open = smallButton(localized("Open"));
            // Copied so that the handler holds its own address and does not depend on the list or
            // the loop variable after construction.
            const QUrl address = link.address;
            connect(open, &QAbstractButton::clicked, this, [this, address] {
                if (services_.openUrl) services_.openUrl(address);
            });
            auto* title = calloutText(link.title);
            auto* where = noteText(address.toDisplayString());
            auto* texts = stackOf({title, where}, 1);
            texts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            maker->add(row("link", {texts, open}));
        }
        layout->addWidget(maker);
    }
}

void AboutPane::showEvent(QShowEvent* event) {
    // The uptime is the one fact that moves while the program runs.
    if (auto* statRow = qobject_cast<StatRow*>(uptime_)) statRow->setValue(SystemInfo::uptimeText());
    QWidget::showEvent(event);
}
