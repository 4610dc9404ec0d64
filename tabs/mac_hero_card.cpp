#include "tabs/mac_hero_card.h"

#include "battery/formatting.h"
#include "battery/live_value.h"
#include "platform/localization.h"
#include "tabs/mac_tab_style.h"
#include "ui/palette.h"
#include "ui/soft_shadow.h"
#include "ui/spring_animation.h"
#include "ui/symbols.h"
#include "ui/view_appearance.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

using namespace MacTabStyle;

const MacHeroCardMetrics kMetrics;
constexpr double kFull = 100;
constexpr double kLowPercent = 20;
constexpr double kCriticalPercent = 10;
constexpr int kVoltDecimals = 2;
constexpr double kSymbolToFont = 0.9;

const QColor kWhite = grey(1.0);

QFont titleFont() {
    return styleFont(HeroCardLines::kTitlePixelSize, QFont::DemiBold);
}
QFont subtitleFont() {
    return styleFont(kCaption);
}

QPainterPath cardShape(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, kMetrics.cornerRadius, kMetrics.cornerRadius);
    return path;
}

}  // namespace

// --- HeroCardLines ---

double HeroCardLines::height() {
    return lineHeight(titleFont()) + kSpacing + lineHeight(subtitleFont());
}

void HeroCardLines::paint(QPainter& painter, const QPointF& topLeft, double width, const QString& title,
                          const QString& subtitle) {
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF subtitleMetrics(subtitleFont());
    drawLine(painter, titleFont(), topLeft.x(), topLeft.y(),
             titleMetrics.elidedText(title, Qt::ElideRight, width), kWhite);
    drawLine(painter, subtitleFont(), topLeft.x(), topLeft.y() + lineHeight(titleFont()) + kSpacing,
             subtitleMetrics.elidedText(subtitle, Qt::ElideRight, width),
             withOpacity(kWhite, kSubtitleOpacity));
}

QList<QRectF> HeroCardLines::textBoxes(const QPointF& topLeft, double width, const QString& title,
                                      const QString& subtitle) {
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF subtitleMetrics(subtitleFont());
    const auto box = [width](const QFontMetricsF& metrics, const QString& text, const QPointF& at, double height) {
        const double advance = std::min(metrics.horizontalAdvance(metrics.elidedText(text, Qt::ElideRight, width)), width);
        return QRectF(at, QSizeF(advance, height));
    };
    const double titleHeight = lineHeight(titleFont());
    return {box(titleMetrics, title, topLeft, titleHeight),
            box(subtitleMetrics, subtitle, topLeft + QPointF(0, titleHeight + kSpacing), lineHeight(subtitleFont()))};
}

// --- HeroLivePowerLines ---

HeroLivePowerLines::HeroLivePowerLines(LiveValue* live, QWidget* parent) : QWidget(parent), live_(live) {
    setObjectName("hero-live-lines");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (live_) connect(live_, &LiveValue::readingChanged, this, &HeroLivePowerLines::liveChanged);
}

void HeroLivePowerLines::setSnapshot(const std::optional<BatterySnapshot>& snapshot) {
    snapshot_ = snapshot;
    liveChanged();
}

void HeroLivePowerLines::liveChanged() {
    setAccessibleName(title());
    setAccessibleDescription(subtitle());
    update();
    Q_EMIT textChanged();
}

BatterySnapshot HeroLivePowerLines::applyLiveReading(BatterySnapshot snapshot,
                                                     const std::optional<LiveReading>& reading) {
    snapshot.livePowerW = reading ? std::optional<double>(reading->watts) : std::nullopt;
    snapshot.liveVoltageV = reading ? std::optional<double>(reading->volts) : std::nullopt;
    return snapshot;
}

QString HeroLivePowerLines::liveLine(const BatterySnapshot& snapshot) {
    const std::optional<double> volts = snapshot.liveVoltageV ? snapshot.liveVoltageV : snapshot.voltageV;
    const QString source = snapshot.isPluggedIn ? localized("Power adapter") : localized("Battery");
    if (!volts) return source;
    const QString voltage = formatNumber(*volts, kVoltDecimals) + QStringLiteral(" V");
    if (snapshot.isPluggedIn)
        return source + QStringLiteral(" · ") + localized("Battery") + QLatin1Char(' ') + voltage;
    return source + QStringLiteral(" · ") + voltage;
}

QString HeroLivePowerLines::title() const {
    if (!snapshot_) return QString::fromUtf8("—");
    return applyLiveReading(*snapshot_, live_ ? live_->reading() : std::nullopt).statusText();
}

QString HeroLivePowerLines::subtitle() const {
    if (!snapshot_) return QString::fromUtf8("—");
    return liveLine(applyLiveReading(*snapshot_, live_ ? live_->reading() : std::nullopt));
}

QSize HeroLivePowerLines::sizeHint() const {
    return {0, static_cast<int>(std::ceil(HeroCardLines::height()))};
}

QList<QRectF> HeroLivePowerLines::textBoxes() const {
    return HeroCardLines::textBoxes(QPointF(0, (height() - HeroCardLines::height()) / 2), width(), title(), subtitle());
}

void HeroLivePowerLines::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    HeroCardLines::paint(painter, QPointF(0, (height() - HeroCardLines::height()) / 2), width(), title(),
                         subtitle());
}

// --- MacHeroCard ---

MacHeroCard::MacHeroCard(LiveValue* live, QWidget* parent)
    : QWidget(parent), lines_(new HeroLivePowerLines(live, this)), edge_{0.85, 5} {
    setObjectName("mac-hero");
    setAccessibleName(accessibleText(std::nullopt));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    const int padding = static_cast<int>(kMetrics.padding);
    row->setContentsMargins(padding + static_cast<int>(kMetrics.symbolFrameWidth + kMetrics.spacing), padding,
                            padding, padding);
    row->addWidget(lines_);
    // The breathing line steps around the lines' letters, wherever they end.
    connect(lines_, &HeroLivePowerLines::textChanged, this, &MacHeroCard::placeLayerLine);
    // Blurred once per size and colour, and drawn beside the card rather than as an effect on it,
    // so a frame of the breathing line repaints the line alone.
    shadow_ = new RoundedShadowView(
        this, kMetrics.cornerRadius, {Qt::transparent, kMetrics.shadowRadius, QPointF(0, kMetrics.shadowOffsetY)});
    updateColors();
}

HeroColors MacHeroCard::heroColors(const std::optional<BatterySnapshot>& s) {
    using namespace Palette;
    const HeroColors blue{heroNormalStart, heroNormalEnd, heroNormalAccent};
    if (!s) return blue;
    if (s->isCharging) return {heroChargingStart, heroChargingEnd, heroChargingAccent};
    if (s->isPluggedIn) return blue;
    if (s->percent <= kCriticalPercent) return {heroCriticalStart, heroCriticalEnd, heroCriticalAccent};
    if (s->percent <= kLowPercent) return {heroLowStart, heroLowEnd, heroLowAccent};
    return blue;
}

QString MacHeroCard::heroSymbol(const std::optional<BatterySnapshot>& s) {
    if (!s) return QStringLiteral("battery.50");
    if (s->isCharging) return QStringLiteral("bolt.fill");
    if (s->isPluggedIn) return QStringLiteral("powerplug.fill");
    return QStringLiteral("battery.100");
}

QString MacHeroCard::accessibleText(const std::optional<BatterySnapshot>& s) {
    if (!s) return localized("Unknown");
    const QString state = s->isCharging    ? localized("Charging")
                          : s->isPluggedIn ? localized("Plugged in")
                                           : localized("On battery");
    return localized("%lld%%", {s->percent}) + QStringLiteral(", ") + state;
}

double MacHeroCard::levelFraction(const std::optional<BatterySnapshot>& s) {
    if (!s) return 0;
    return std::clamp(static_cast<double>(s->percent), 0.0, kFull) / kFull;
}

double MacHeroCard::fillWidth(double cardWidth, double fraction) {
    return std::max(0.0, cardWidth * fraction);
}

QPainterPath MacHeroCard::edgeArea(const QRectF& card, const QList<QRectF>& textBoxes, double gap) {
    QPainterPath area;
    area.addRect(card);
    for (const QRectF& box : textBoxes) {
        if (box.isEmpty()) continue;
        QPainterPath letters;
        letters.addRect(box.adjusted(-gap, -gap, gap, gap));
        area = area.subtracted(letters);
    }
    return area;
}

QList<QRectF> MacHeroCard::textBoxesInCard() const {
    QList<QRectF> boxes = lines_->textBoxes();
    for (QRectF& box : boxes) box.translate(lines_->pos());
    return boxes;
}

void MacHeroCard::setSnapshot(const std::optional<BatterySnapshot>& snapshot, bool popoverOpen) {
    const bool chargingChanged = (snapshot && snapshot->isCharging) != (snapshot_ && snapshot_->isCharging);
    snapshot_ = snapshot;
    lines_->setSnapshot(snapshot);
    const double target = levelFraction(snapshot);
    if (popoverOpen && isVisible() && target != fraction_) {
        SpringAnimation::drive(*this, fillAnimation_, fraction_, target, kMetrics.fillResponse,
                               kMetrics.fillDampingFraction);
        // The breathing line rides the fill's edge.
        connect(fillAnimation_, &QVariantAnimation::valueChanged, this, [this] {
            placeLayerLine();
            repaintLayerLine();
        });
    } else {
        if (fillAnimation_) fillAnimation_->stop();
        fraction_ = target;
        placeLayerLine();
    }
    if (chargingChanged) updateColors();
    setAccessibleName(accessibleText(snapshot));
    update();
    repaintLayerLine();
}

void MacHeroCard::repaintLayerLine() {
    if (layerView_) layerView_->underlayChanged();
}

void MacHeroCard::setLayerLine(const std::optional<BreathingGlowLine>& line) {
    if (!line) {
        if (!layerView_) return;
        BreathingGlowLine::dismantleView(*layerView_);
        delete layerView_;
        layerView_ = nullptr;
        update();
        return;
    }
    if (layerView_) {
        line->updateView(*layerView_);
    } else {
        layerView_ = line->makeView(this);
        layerView_->setAccessibleName(QString());
        // On top, drawing the card under its glow itself: a breath repaints the line alone.
        layerView_->setUnderlay([this](QPainter& painter) { paintCard(painter); });
        layerView_->raise();
        layerView_->show();
    }
    placeLayerLine();
    update();
}

void MacHeroCard::placeLayerLine() {
    if (!layerView_) return;
    const double filled = fillWidth(width(), fraction_);
    const double left = filled - kMetrics.layerLineWidth + kMetrics.layerLineShift;
    const QRect frame = QRectF(left, 0, kMetrics.layerLineWidth, height()).toRect();
    layerView_->setGeometry(frame);
    QRegion mask(layerView_->rect());
    const double gap = kMetrics.edgeTextGap;
    for (const QRectF& box : textBoxesInCard())
        mask -= box.adjusted(-gap, -gap, gap, gap).translated(-frame.topLeft()).toAlignedRect();
    layerView_->setShownArea(mask);
}

void MacHeroCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeLayerLine();
}

void MacHeroCard::setEdgeStyle(HeroEdgeStyle style) {
    if (style == edge_) return;
    edge_ = style;
    update();
}

QSize MacHeroCard::sizeHint() const {
    const double content = std::max(HeroCardLines::height(), lineHeight(styleFont(kMetrics.symbolPixelSize)));
    return {0, static_cast<int>(std::ceil(content + 2 * kMetrics.padding))};
}

bool MacHeroCard::event(QEvent* event) {
    if (ViewAppearance::changes(event)) {
        updateColors();
        repaintLayerLine();
    }
    return QWidget::event(event);
}

void MacHeroCard::updateColors() {
    if (!shadow_) return;
    const Appearance look = ViewAppearance::of(this);
    const bool charging = snapshot_ && snapshot_->isCharging;
    shadow_->setColor(
        charging ? withOpacity(heroColors(snapshot_).glow.resolve(look), kMetrics.chargingShadowOpacity)
                 : grey(0.0, kMetrics.restingShadowOpacity));
}

void MacHeroCard::paintLevel(QPainter& painter, const HeroColors& colors, Appearance look) {
    const QRectF card = rect();
    const double filled = fillWidth(card.width(), fraction_);
    QLinearGradient fill(0, 0, std::max(filled, 1.0), 0);
    fill.setColorAt(0, withOpacity(kWhite, kMetrics.fillStartOpacity));
    fill.setColorAt(1, withOpacity(kWhite, kMetrics.fillEndOpacity));
    painter.fillRect(QRectF(0, 0, filled, card.height()), fill);
    painter.fillRect(QRectF(filled, 0, card.width() - filled, card.height()),
                     grey(0.0, kMetrics.restOpacity));

    const QColor glow = colors.glow.resolve(look);
    if (snapshot_ && snapshot_->isCharging) {
        const double left = filled - kMetrics.glowStripWidth;
        QLinearGradient strip(left, 0, filled, 0);
        strip.setColorAt(0, withOpacity(glow, 0));
        strip.setColorAt(1, withOpacity(glow, kMetrics.glowStripOpacity));
        painter.fillRect(QRectF(left, 0, kMetrics.glowStripWidth, card.height()), strip);
    }

    // The breathing line draws the edge itself.
    if (layerView_) return;
    const QRectF line(filled - kMetrics.edgeLineWidth, 0, kMetrics.edgeLineWidth, card.height());
    painter.save();
    painter.setClipPath(edgeArea(card, textBoxesInCard(), kMetrics.edgeTextGap), Qt::IntersectClip);
    paintSoftShadow(painter, line, 0, withOpacity(glow, edge_.opacity * kMetrics.edgeHaloOpacity),
                    edge_.radius * kMetrics.edgeHaloRadius, QPointF());
    paintSoftShadow(painter, line, 0, withOpacity(glow, edge_.opacity), edge_.radius, QPointF());
    painter.fillRect(line, glow);
    painter.restore();
}

void MacHeroCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCard(painter);
}

void MacHeroCard::paintCard(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance look = ViewAppearance::of(this);
    const HeroColors colors = heroColors(snapshot_);
    const QRectF card = rect();
    const QPainterPath shape = cardShape(card);

    QLinearGradient background(card.topLeft(), card.bottomRight());
    background.setColorAt(0, colors.top.resolve(look));
    background.setColorAt(1, colors.bottom.resolve(look));
    painter.fillPath(shape, background);

    painter.save();
    painter.setClipPath(shape);
    paintLevel(painter, colors, look);
    painter.restore();

    const double half = kMetrics.borderWidth / 2;
    QLinearGradient border(0, 0, 0, card.height());
    border.setColorAt(0, withOpacity(kWhite, kMetrics.borderTopOpacity));
    border.setColorAt(1, withOpacity(kWhite, kMetrics.borderBottomOpacity));
    painter.setPen(QPen(QBrush(border), kMetrics.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card.adjusted(half, half, -half, -half), kMetrics.cornerRadius - half,
                            kMetrics.cornerRadius - half);

    const QString symbol = heroSymbol(snapshot_);
    const QSizeF size =
        Symbols::size(symbol, kMetrics.symbolPixelSize * kSymbolToFont)
            .scaled(QSizeF(kMetrics.symbolFrameWidth, kMetrics.symbolPixelSize), Qt::KeepAspectRatio);
    const QRectF frame(kMetrics.padding, kMetrics.padding, kMetrics.symbolFrameWidth,
                       card.height() - 2 * kMetrics.padding);
    Symbols::draw(painter, symbol,
                  QRectF(frame.center() - QPointF(size.width() / 2, size.height() / 2), size),
                  withOpacity(kWhite, kMetrics.symbolOpacity));
}
