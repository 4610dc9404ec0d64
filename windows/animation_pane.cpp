/*
 * Builds the charging animation's tab and ties its controls to AlertSettings through alerts_,
 * which the make methods fill as they go. The constructor makes every control first, then connects
 * the settings' changed signal to sync and calls sync once itself. From then on a change in the
 * settings leads back to sync, which refreshes the bound controls and decides which parts show: a
 * short note while the animation is off, the full set while it is on, and some rows for the comet
 * style only. Without alert settings nothing is connected and sync returns at once.
 */
#include "windows/animation_pane.h"

#include "alerts/comet_palette.h"
#include "platform/localization.h"
#include "settings/alert_settings.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"
#include "windows/segmented_picker.h"
#include "windows/settings_blocks.h"

using namespace SettingsMetrics;
using namespace SettingsBlocks;

namespace {

constexpr double kStylePickerWidth = 220;
constexpr double kLapsPickerWidth = 132;
constexpr double kSpeedPickerWidth = 192;

// The colour swatches.
constexpr double kSwatchDiameter = 18;
constexpr int kSwatchSpacing = 10;
constexpr double kSwatchHalo = 4;
// 18 + 2 × 4 = 26, the circle with room for the halo on every side.
constexpr double kSwatchBox = kSwatchDiameter + 2 * kSwatchHalo;

// One colour preset: its brand colour in a circle, ringed, with a halo when it is the chosen one.
class ColorSwatch : public QAbstractButton {
public:
    // The index is the colour's place in CometPalette. The button draws no text, so the palette's
    // name is given as tooltip and accessible name.
    ColorSwatch(qint64 index, QWidget* parent = nullptr) : QAbstractButton(parent), index_(index) {
        setToolTip(CometPalette::name(index));
        setAccessibleName(CometPalette::name(index));
        setObjectName(QString("swatch:%1").arg(index));
        setFixedSize(static_cast<int>(kSwatchBox), static_cast<int>(kSwatchBox));
        // The checked state is what paintEvent goes by to draw the chosen look.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance look = ViewAppearance::of(this);
        const QColor brand = CometPalette::at(index_).brand.toQColor();
        const QRectF circle(kSwatchHalo, kSwatchHalo, kSwatchDiameter, kSwatchDiameter);
        const bool selected = isChecked();
        // The halo's pen is 4 wide and centred on the circle's edge, so it reaches 2 outwards and
        // 2 inwards. It has to come first, so that the fill painted next covers its inner half.
        if (selected) {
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
        // A stroke is centred on its path, so the path is pulled in by half the ring's width to
        // keep the ring inside the circle: at width 2 it moves in by 1 and the ring covers the
        // outermost 2.
        painter.drawEllipse(circle.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
    }

private:
    qint64 index_;
};

}  // namespace

// The services are held by reference and must outlive the pane.
AnimationPane::AnimationPane(const MenuBarSettingsView::Services& services, QWidget* parent)
    : QWidget(parent), services_(services), alerts_(services.alerts) {
    auto* section = new SettingsSection(localized("CHARGING ANIMATION"));
    glow_ = new ToggleRow("sparkles", localized("Charging animation"),
                          localized("Plays once when you connect the charger."));
    glow_->setObjectName("chargeAnimationRow");
    alerts_.toggle(glow_, &AlertSettings::chargeGlow, &AlertSettings::setChargeGlow);
    section->add(glow_);
    auto* offNote = noteText(localized("Turn it on to pick a style and a colour."));
    offNote->setObjectName("offNote");
    offNote_ = offNote;
    section->add(offNote_);
    section->add(makeOnPart());

    // This has to come before sync(), which shows and hides the parts made above: a widget shown
    // while it has no parent opens as a window of its own.
    paneStack(this)->addWidget(section);
    if (services.alerts) connect(services.alerts, &AlertSettings::changed, this, &AnimationPane::sync);
    sync();
}

// What shows while the animation is on: its style, the comet's laps and speed, the colour, the
// backdrop and a button that plays it.
QWidget* AnimationPane::makeOnPart() {
    onPart_ = new QWidget;
    onPart_->setObjectName("onPart");
    auto* on = new QVBoxLayout(onPart_);
    on->setContentsMargins(0, 0, 0, 0);
    on->setSpacing(kSectionSpacing);
    // The divider belongs to this part so that it disappears together with the rows below it.
    on->addWidget(new SettingsDivider);
    const QList<ChargeAnimationStyle> styles = {ChargeAnimationStyle::comet,
                                                ChargeAnimationStyle::singularity};
    QStringList styleNames;
    // The names come from the same list the picker is bound to, so segment and style agree by
    // position, and a style added to the list gets its segment too.
    for (auto style : styles) styleNames.append(ChargeAnimationStyles::name(style));
    style_ = new SegmentedPicker(styleNames, kStylePickerWidth);
    style_->setObjectName("stylePicker");
    alerts_.picker(style_, styles, &AlertSettings::chargeAnimationStyle,
                   &AlertSettings::setChargeAnimationStyle);
    on->addWidget(row(QString(), {calloutText(localized("Style")), nullptr, style_}));
    // Empty for now; sync() fills in the text of the current style.
    blurb_ = noteText(QString());
    blurb_->setObjectName("blurb");
    on->addWidget(blurb_);
    on->addWidget(makeCometRows());
    on->addWidget(row(QString(), {calloutText(localized("Color")), nullptr, makeSwatchRow()}));

    auto* motionNote = noteText(localized("Paused while your desktop’s settings turn animations off."));
    motionNote->setObjectName("motionNote");
    motionNote_ = motionNote;
    on->addWidget(motionNote_);
    on->addWidget(makeBackdropPart());

    auto* play = smallButton(localized("Play"));
    play->setObjectName("play");
    // The callback is looked up at the click, and without one the button does nothing.
    connect(play, &QAbstractButton::clicked, this, [this] {
        if (services_.playChargeAnimation) services_.playChargeAnimation();
    });
    on->addWidget(row(QString(), {nullptr, play}));
    return onPart_;
}

// Laps and speed share one widget so that sync() can hide both with a single call.
QWidget* AnimationPane::makeCometRows() {
    cometRows_ = new QWidget;
    cometRows_->setObjectName("cometRows");
    auto* comet = new QVBoxLayout(cometRows_);
    comet->setContentsMargins(0, 0, 0, 0);
    comet->setSpacing(kSectionSpacing);
    laps_ = new SegmentedPicker({QString::fromUtf8("1×"), QString::fromUtf8("2×"), QString::fromUtf8("3×")},
                                kLapsPickerWidth);
    laps_->setObjectName("lapsPicker");
    // Values and labels pair up by position, so both lists must keep the same order and length.
    alerts_.picker<qint64>(laps_, {1, 2, 3}, &AlertSettings::chargeGlowLaps,
                           &AlertSettings::setChargeGlowLaps);
    comet->addWidget(row(QString(), {calloutText(localized("Laps")), nullptr, laps_}));
    speed_ =
        new SegmentedPicker({localized("Slow"), localized("Normal"), localized("Fast")}, kSpeedPickerWidth);
    speed_->setObjectName("speedPicker");
    // Slow is stored as 0, Normal as 1 and Fast as 2, again paired by position.
    alerts_.picker<qint64>(speed_, {0, 1, 2}, &AlertSettings::chargeGlowSpeed,
                           &AlertSettings::setChargeGlowSpeed);
    comet->addWidget(row(QString(), {calloutText(localized("Speed")), nullptr, speed_}));
    return cometRows_;
}

QWidget* AnimationPane::makeSwatchRow() {
    auto* swatchRow = new QWidget;
    auto* swatchLayout = new QHBoxLayout(swatchRow);
    swatchLayout->setContentsMargins(0, 0, 0, 0);
    // Each box already holds 4 of halo room on either side, so that is taken off the gap: 10 - 8
    // leaves 2 between boxes, which puts the circles themselves 10 apart.
    swatchLayout->setSpacing(kSwatchSpacing - static_cast<int>(2 * kSwatchHalo));
    // The swatch at position i shows palette colour i, so the list must stay in palette order.
    for (qint64 i = 0; i < CometPalette::all().size(); ++i) {
        auto* swatch = new ColorSwatch(i);
        swatchLayout->addWidget(swatch);
        swatches_.append(swatch);
    }
    // Each style keeps its own colour.
    alerts_.choice(
        swatches_,
        [](const AlertSettings& alerts) {
            // The colour to mark depends on the style, so switching the style can move the mark to
            // another swatch.
            return alerts.chargeAnimationStyle() == ChargeAnimationStyle::singularity
                       ? alerts.singularityColor()
                       : alerts.chargeGlowColor();
        },
        [](AlertSettings& alerts, qint64 index) {
            // The style is read when the colour is chosen, so only the current style's colour
            // changes and the other one is kept.
            if (alerts.chargeAnimationStyle() == ChargeAnimationStyle::singularity) {
                alerts.setSingularityColor(index);
            } else {
                alerts.setChargeGlowColor(index);
            }
        });
    return swatchRow;
}

// Has its own divider for the same reason as the part around it: sync() hides both when the style
// is not the comet.
QWidget* AnimationPane::makeBackdropPart() {
    backdropPart_ = new QWidget;
    backdropPart_->setObjectName("backdropPart");
    auto* backdrop = new QVBoxLayout(backdropPart_);
    backdrop->setContentsMargins(0, 0, 0, 0);
    backdrop->setSpacing(kSectionSpacing);
    backdrop->addWidget(new SettingsDivider);
    backdrop_ =
        new ToggleRow("circle.lefthalf.filled", localized("High-contrast backdrop"),
                      localized("Darkens the edge behind the comet so it stands out on light wallpapers."));
    backdrop_->setObjectName("backdropRow");
    alerts_.toggle(backdrop_, &AlertSettings::chargeGlowBackdrop, &AlertSettings::setChargeGlowBackdrop);
    backdrop->addWidget(backdrop_);
    return backdropPart_;
}

// Visibility is worked out afresh from the settings each time, with no state kept here, so calling
// this more often than needed does no harm.
void AnimationPane::sync() {
    if (!services_.alerts) return;
    const AlertSettings& alerts = *services_.alerts;
    const bool isOn = alerts.chargeGlow();
    const bool isComet = alerts.chargeAnimationStyle() == ChargeAnimationStyle::comet;
    alerts_.sync();
    offNote_->setVisible(!isOn);
    onPart_->setVisible(isOn);
    blurb_->setText(ChargeAnimationStyles::blurb(alerts.chargeAnimationStyle()));
    cometRows_->setVisible(isComet);
    // A missing callback counts as animations being allowed. The note then needs both conditions,
    // so it stays hidden for the comet whatever the desktop says.
    const bool reduceMotion = services_.reduceMotion && services_.reduceMotion();
    motionNote_->setVisible(!isComet && reduceMotion);
    backdropPart_->setVisible(isComet);
}
