#include "windows/animation_pane.h"

#include "alerts/comet_palette.h"
#include "platform/localization.h"
#include "settings/alert_settings.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"
#include "windows/segmented_picker.h"
#include "windows/settings_blocks.h"

#include <QSignalBlocker>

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
constexpr double kSwatchBox = kSwatchDiameter + 2 * kSwatchHalo;

QColor p3(const P3Color& color) {
    return QColor::fromRgbF(color.red, color.green, color.blue);
}

// One colour preset: its brand colour in a circle, ringed, with a halo when it is the chosen one.
class ColorSwatch : public QAbstractButton {
public:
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
        const QRectF circle(kSwatchHalo, kSwatchHalo, kSwatchDiameter, kSwatchDiameter);
        const bool selected = isChecked();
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
        painter.drawEllipse(circle.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
    }

private:
    qint64 index_;
};

}  // namespace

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

    onPart_ = new QWidget;
    onPart_->setObjectName("onPart");
    auto* on = new QVBoxLayout(onPart_);
    on->setContentsMargins(0, 0, 0, 0);
    on->setSpacing(kSectionSpacing);
    on->addWidget(new SettingsDivider);
    QStringList styleNames;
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

    cometRows_ = new QWidget;
    cometRows_->setObjectName("cometRows");
    auto* comet = new QVBoxLayout(cometRows_);
    comet->setContentsMargins(0, 0, 0, 0);
    comet->setSpacing(kSectionSpacing);
    laps_ = new SegmentedPicker({QString::fromUtf8("1×"), QString::fromUtf8("2×"), QString::fromUtf8("3×")},
                                kLapsPickerWidth);
    connect(laps_, &SegmentedPicker::picked, this, [this](int index) {
        if (services_.alerts) services_.alerts->setChargeGlowLaps(index + 1);
    });
    comet->addWidget(row(QString(), {calloutText(localized("Laps")), nullptr, laps_}));
    speed_ = new SegmentedPicker({localized("Slow"), localized("Normal"), localized("Fast")}, kSpeedPickerWidth);
    connect(speed_, &SegmentedPicker::picked, this, [this](int index) {
        if (services_.alerts) services_.alerts->setChargeGlowSpeed(index);
    });
    comet->addWidget(row(QString(), {calloutText(localized("Speed")), nullptr, speed_}));
    on->addWidget(cometRows_);

    auto* swatchRow = new QWidget;
    auto* swatchLayout = new QHBoxLayout(swatchRow);
    swatchLayout->setContentsMargins(0, 0, 0, 0);
    swatchLayout->setSpacing(kSwatchSpacing - static_cast<int>(2 * kSwatchHalo));
    for (qint64 i = 0; i < CometPalette::all().size(); ++i) {
        auto* swatch = new ColorSwatch(i);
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
    connect(play, &QAbstractButton::clicked, this, [this] {
        if (services_.playChargeAnimation) services_.playChargeAnimation();
    });
    on->addWidget(row(QString(), {nullptr, play}));
    section->add(onPart_);

    paneStack(this)->addWidget(section);
    if (services.alerts) connect(services.alerts, &AlertSettings::changed, this, &AnimationPane::sync);
    sync();
}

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
    const qint64 chosen = isComet ? alerts.chargeGlowColor() : alerts.singularityColor();
    for (QAbstractButton* swatch : swatches_) {
        const QSignalBlocker block(swatch);
        swatch->setChecked(static_cast<ColorSwatch*>(swatch)->index() == chosen);
    }
    const bool reduceMotion = services_.reduceMotion && services_.reduceMotion();
    motionNote_->setVisible(!isComet && reduceMotion);
    backdropPart_->setVisible(isComet);
    backdrop_->setOn(alerts.chargeGlowBackdrop());
}
