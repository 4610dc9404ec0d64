/*
 * Draws a coloured card with a fill up to the charge level, two lines of live text and a bright
 * line at the fill's edge that stops around the letters. `setSnapshot` passes the reading to the
 * text widget and moves `fraction_`, at once or by a spring; the fill and the edge follow from
 * that. The text is laid out once as placed glyphs, which serve both for drawing and for the gaps
 * in the line. A breathing line, when set, is a view on top that calls back into the card for what
 * lies under it, the gaps and the text over it, so these painting functions must work on a painter
 * other than the card's own.
 */
#include "tabs/mac_hero_card.h"

#include "battery/formatting.h"
#include "battery/live_value.h"
#include "platform/localization.h"
#include "tabs/mac_tab_style.h"
#include "ui/banded_fill.h"
#include "ui/blur_layer.h"
#include "ui/kept_text.h"
#include "ui/palette.h"
#include "ui/soft_shadow.h"
#include "ui/spring_animation.h"
#include "ui/symbols.h"
#include "ui/view_appearance.h"

#include <QEvent>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace MacTabStyle;

const MacHeroCardMetrics kMetrics;
constexpr double kFull = 100;
constexpr double kLowPercent = 20;
constexpr double kCriticalPercent = 10;
constexpr int kVoltDecimals = 2;
constexpr double kSymbolToFont = 0.9;
constexpr int kOpaque = 255;
constexpr double kPixelTolerance = 1e-6;

QFont titleFont() {
    return styleFont(HeroCardLines::kTitlePixelSize, QFont::DemiBold);
}
QFont subtitleFont() {
    return styleFont(kCaption);
}

// Whether `rect` falls on whole device pixels of `painter`, which only scales and moves: a kept
// picture of a part of it lands on the pixels painting it would.
bool fallsOnWholePixels(const QPainter& painter, const QRectF& rect) {
    // Anything beyond moving and scaling, such as a rotation, is refused: a mapped rectangle would
    // then say nothing about pixel edges.
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale) return false;
    // The tolerance absorbs rounding in the transform. At a scale of 1.5, a width of 100 ends on
    // pixel 150 and passes, while 101 ends at 151.5 and fails.
    const auto whole = [](double value) { return std::abs(value - std::round(value)) < kPixelTolerance; };
    const QRectF pixels = device.mapRect(rect);
    return whole(pixels.left()) && whole(pixels.top()) && whole(pixels.right()) && whole(pixels.bottom());
}

QPainterPath cardShape(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, kMetrics.cornerRadius, kMetrics.cornerRadius);
    return path;
}

}  // namespace

// --- HeroCardLines ---

double HeroCardLines::height() {
    // The same stacking as in `layOut`, where the subtitle starts one title line and the spacing
    // below the top; the two must change together.
    return lineHeight(titleFont()) + kSpacing + lineHeight(subtitleFont());
}

// Places both lines in the coordinates of `topLeft`, each shortened to `width`. `boxes` runs
// parallel to `runs`: entry [i][j] is the ink box of glyph j in run i, and `paint` and
// `HeroLetters::of` rely on that pairing.
HeroCardLines::Lines HeroCardLines::layOut(const QPointF& topLeft, double width, const QString& title,
                                           const QString& subtitle) {
    const auto line = [width](const QFont& font, const QPointF& at, const QString& text,
                              const QColor& color) {
        Line laid{{}, {}, color};
        // The positions are on the baseline, from the line's top left; the line is shaped once
        // for its text and font.
        for (QGlyphRun run : KeptText::glyphRuns(font, MeasuredText::elided(font, text, width))) {
            QList<QPointF> positions = run.positions();
            QList<QRectF> boxes;
            const QList<quint32> indexes = run.glyphIndexes();
            for (qsizetype glyph = 0; glyph < positions.size(); ++glyph) {
                positions[glyph] += at;
                // The font gives the box relative to the glyph's origin, so it is moved by the
                // position, which must already include `at`.
                boxes.append(run.rawFont().boundingRect(indexes.at(glyph)).translated(positions.at(glyph)));
            }
            run.setPositions(positions);
            laid.runs.append(run);
            laid.boxes.append(boxes);
        }
        return laid;
    };
    return {line(titleFont(), topLeft, title, Palette::white),
            line(subtitleFont(), topLeft + QPointF(0, lineHeight(titleFont()) + kSpacing), subtitle,
                 withOpacity(Palette::white, kSubtitleOpacity))};
}

// Without an area whole runs are drawn; with one, just the glyphs whose boxes meet it. The
// positions are final, hence the zero offset given to the painter.
void HeroCardLines::paint(QPainter& painter, const Lines& lines, const std::optional<QRectF>& area) {
    for (const Line& line : lines) {
        painter.setPen(line.color);
        for (qsizetype at = 0; at < line.runs.size(); ++at) {
            const QGlyphRun& run = line.runs.at(at);
            if (!area) {
                painter.drawGlyphRun(QPointF(), run);
                continue;
            }
            // Each frame of the breathing line draws these: the run's lists are taken once.
            const QList<quint32> allIndexes = run.glyphIndexes();
            const QList<QPointF> allPositions = run.positions();
            QList<quint32> indexes;
            QList<QPointF> positions;
            const QList<QRectF>& boxes = line.boxes.at(at);
            for (qsizetype glyph = 0; glyph < boxes.size(); ++glyph) {
                // Qt counts an empty rectangle as meeting nothing, so spaces drop out here as
                // well.
                if (!boxes.at(glyph).intersects(*area)) continue;
                indexes.append(allIndexes.at(glyph));
                positions.append(allPositions.at(glyph));
            }
            if (indexes.isEmpty()) continue;
            // The copy keeps the run's font. Indexes and positions were filtered together, so they
            // still match one to one.
            QGlyphRun part = run;
            part.setGlyphIndexes(indexes);
            part.setPositions(positions);
            painter.drawGlyphRun(QPointF(), part);
        }
    }
}

// --- HeroLetters ---

HeroLetters::HeroLetters(const QList<QPainterPath>& glyphs, double gap) : gap_(gap) {
    for (const QPainterPath& shape : glyphs) {
        Glyph glyph;
        // The reach is the glyph's box grown by the gap: 10 by 14 with a gap of 2 becomes 14 by
        // 18. It serves as a cheap test before an outline is looked at.
        glyph.reach = shape.boundingRect().adjusted(-gap, -gap, gap, gap);
        glyph.shape = shape;
        glyphs_.append(glyph);
    }
}

// Records font, index and place for each inked glyph but builds no outline; `outlined` does that
// when the line first comes near the glyph. `offset` takes the text's coordinates to those of the
// caller, here from the text widget to the card.
HeroLetters HeroLetters::of(const HeroCardLines::Lines& lines, double gap, const QPointF& offset) {
    HeroLetters letters;
    letters.gap_ = gap;
    for (const HeroCardLines::Line& line : lines) {
        for (qsizetype at = 0; at < line.runs.size(); ++at) {
            const QGlyphRun& run = line.runs.at(at);
            const QRawFont font = run.rawFont();
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            const QList<QRectF>& boxes = line.boxes.at(at);
            for (qsizetype index = 0; index < indexes.size(); ++index) {
                if (boxes.at(index).isEmpty()) continue;  // a space
                Glyph glyph;
                glyph.font = font;
                glyph.index = indexes.at(index);
                glyph.origin = offset + positions.at(index);
                glyph.reach = boxes.at(index).translated(offset).adjusted(-gap, -gap, gap, gap);
                letters.glyphs_.append(glyph);
            }
        }
    }
    return letters;
}

const HeroLetters::Glyph& HeroLetters::outlined(const Glyph& glyph) const {
    // Made once and kept in the glyph, although the glyph is const here. Glyphs built from given
    // paths already have their shape and do not ask a font.
    if (!glyph.shape) glyph.shape = glyph.font.pathForGlyph(glyph.index).translated(glyph.origin);
    // An empty margin stands for one not made yet. The second test keeps a glyph without an
    // outline from being stroked again at each call.
    if (glyph.margin.isEmpty() && !glyph.shape->isEmpty()) {
        // Kept apart from the glyph: joined into one path, the glyph's turning and the band's could
        // cancel out where they overlap, and a boolean union costs far more than two fills.
        QPainterPathStroker band;
        // The stroke is centred on the outline, so half of its width falls outside: a gap of 2
        // needs a band 4 wide.
        band.setWidth(2 * gap_);
        // Round joins keep the band at the same distance around corners; pointed ones could stick
        // out beyond the glyph's reach.
        band.setJoinStyle(Qt::RoundJoin);
        band.setCapStyle(Qt::RoundCap);
        glyph.margin = band.createStroke(*glyph.shape);
    }
    return glyph;
}

// Clears the letters and their margins to transparent, whatever the painter holds there. It is
// therefore meant for a layer that holds the line alone: on the card's own painter it would take
// the background away too.
void HeroLetters::erase(QPainter& painter, const QRectF& area) const {
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const Glyph& glyph : glyphs_) {
        if (!glyph.reach.intersects(area)) continue;
        // Must come before the fills, since it makes the shape and the margin they use.
        outlined(glyph);
        painter.fillPath(*glyph.shape, Palette::black);
        painter.fillPath(glyph.margin, Palette::black);
    }
    // The caller's mode is put back, or its later drawing would erase as well.
    painter.setCompositionMode(mode);
}

bool HeroLetters::contains(const QPointF& point) const {
    return std::any_of(glyphs_.begin(), glyphs_.end(), [&](const Glyph& glyph) {
        // The same quick test as in `erase`; a point within the box still has to lie in the glyph
        // or its band.
        if (!glyph.reach.contains(point)) return false;
        outlined(glyph);
        return glyph.shape->contains(point) || glyph.margin.contains(point);
    });
}

QPainterPath HeroLetters::shapes() const {
    QPainterPath all;
    // With the default odd-even rule, two glyphs that overlap would leave a hole where they cross.
    all.setFillRule(Qt::WindingFill);
    for (const Glyph& glyph : glyphs_) all.addPath(*outlined(glyph).shape);
    return all;
}

QRectF HeroLetters::bounds() const {
    // Without glyphs this stays a null rectangle, which meets nothing, so `paintEdgeCore` then
    // fills its line directly.
    QRectF all;
    for (const Glyph& glyph : glyphs_) all |= glyph.reach;
    return all;
}

// --- HeroLivePowerLines ---

HeroLivePowerLines::HeroLivePowerLines(LiveValue* live, QWidget* parent) : QWidget(parent), live_(live) {
    setObjectName("hero-live-lines");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // `live` may be null; the lines then show the snapshot alone.
    if (live_) connect(live_, &LiveValue::readingChanged, this, &HeroLivePowerLines::liveChanged);
}

void HeroLivePowerLines::setSnapshot(const std::optional<BatterySnapshot>& snapshot) {
    snapshot_ = snapshot;
    liveChanged();
}

void HeroLivePowerLines::liveChanged() {
    // A reading that says what the lines say already changes nothing.
    const QString newTitle = title();
    const QString newSubtitle = subtitle();
    // The accessible name and description double as the record of what was last shown, so no
    // separate copy of the texts is kept.
    if (newTitle == accessibleName() && newSubtitle == accessibleDescription()) return;
    // Dropped before the signal goes out: the card answers by discarding its letters, and the next
    // ones must come from the new text.
    laidOut_.reset();
    setAccessibleName(newTitle);
    setAccessibleDescription(newSubtitle);
    update();
    Q_EMIT textChanged();
}

// Works on its own copy of the snapshot. Both live fields are written even without a reading, so
// older live values in the snapshot do not linger.
BatterySnapshot HeroLivePowerLines::applyLiveReading(BatterySnapshot snapshot,
                                                     const std::optional<LiveReading>& reading) {
    snapshot.livePowerW = reading ? std::optional<double>(reading->watts) : std::nullopt;
    snapshot.liveVoltageV = reading ? std::optional<double>(reading->volts) : std::nullopt;
    return snapshot;
}

QString HeroLivePowerLines::liveLine(const BatterySnapshot& snapshot) {
    // The live voltage comes first and the snapshot's own is the fallback. At 12.61 volts the line
    // reads "Power adapter · Battery 12.61 V" when plugged in and "Battery · 12.61 V" otherwise;
    // with neither value just the source is named.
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

const HeroCardLines::Lines& HeroLivePowerLines::laidOut() const {
    // Built on first use after a change of text or size. The two lines are centred in the height:
    // with 50 available and 44 needed they start at 3.
    if (!laidOut_)
        laidOut_ = HeroCardLines::layOut(QPointF(0, (height() - HeroCardLines::height()) / 2), width(),
                                         title(), subtitle());
    return *laidOut_;
}

void HeroLivePowerLines::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width decides where the text is shortened and the height where it is centred, so a new
    // size needs a new layout.
    laidOut_.reset();
}

// Used by the widget's own paint event for the whole text and by the card for the part under the
// breathing line. Both draw the same laid-out glyphs, so they coincide.
void HeroLivePowerLines::paintText(QPainter& painter, const std::optional<QRectF>& area) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    HeroCardLines::paint(painter, laidOut(), area);
}

void HeroLivePowerLines::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintText(painter);
}

// --- MacHeroCard ---

MacHeroCard::MacHeroCard(LiveValue* live, QWidget* parent)
    : QWidget(parent), lines_(new HeroLivePowerLines(live, this)), edge_{0.85, 5} {
    setObjectName("mac-hero");
    setAccessibleName(accessibleText(std::nullopt));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    const int padding = static_cast<int>(kMetrics.padding);
    // The left margin also leaves room for the symbol, which is no widget: `paintCard` draws it
    // straight into that space.
    row->setContentsMargins(padding + static_cast<int>(kMetrics.symbolFrameWidth + kMetrics.spacing), padding,
                            padding, padding);
    row->addWidget(lines_);
    connect(lines_, &HeroLivePowerLines::textChanged, this, &MacHeroCard::textChanged);
    // Blurred once per size and colour, and drawn beside the card rather than as an effect on it,
    // so a frame of the breathing line repaints the line alone.
    shadow_ =
        new RoundedShadowView(this, kMetrics.cornerRadius,
                              {Qt::transparent, kMetrics.shadowRadius, QPointF(0, kMetrics.shadowOffsetY)});
    // Has to follow the creation of `shadow_`, which starts out transparent and gets its first
    // real colour here.
    updateColors();
}

// Charging and plugged in are settled first, so the warning colours show on battery power alone.
// There 10 and below is critical, and above that up to 20 is low; critical is tested first because
// 10 would pass the low test too.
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
    // 62 percent gives 0.62; a reading outside 0 to 100 is held at the nearer end.
    return std::clamp(static_cast<double>(s->percent), 0.0, kFull) / kFull;
}

double MacHeroCard::fillWidth(double cardWidth, double fraction) {
    // A fraction below 0 gives no fill instead of a negative width. There is no upper limit here;
    // the card's clip cuts off what passes its right edge.
    return std::max(0.0, cardWidth * fraction);
}

const HeroLetters& MacHeroCard::letters() const {
    // The letters are kept for as long as the text widget stays at the same place and size.
    // `textChanged` clears the stored place, which makes this comparison fail and forces new ones.
    if (lettersPlace_ != lines_->geometry()) {
        letters_ = HeroLetters::of(lines_->laidOut(), kMetrics.edgeTextGap, lines_->pos());
        lettersPlace_ = lines_->geometry();
    }
    return letters_;
}

void MacHeroCard::textChanged() {
    lettersPlace_.reset();
    if (layerView_) layerView_->lineGapsChanged();
}

void MacHeroCard::setSnapshot(const std::optional<BatterySnapshot>& snapshot, bool popoverOpen) {
    // Taken before `snapshot_` is replaced. A missing reading counts as not charging, so a first
    // reading that charges is a change.
    const bool chargingChanged = (snapshot && snapshot->isCharging) != (snapshot_ && snapshot_->isCharging);
    snapshot_ = snapshot;
    lines_->setSnapshot(snapshot);
    const double target = levelFraction(snapshot);
    // The spring runs just when it can be seen and has somewhere to go; otherwise the fill jumps
    // to its target.
    if (popoverOpen && isVisible() && target != fraction_) {
        SpringAnimation::drive(*this, fillAnimation_, fraction_, target, kMetrics.fillResponse,
                               kMetrics.fillDampingFraction);
        // The breathing line rides the fill's edge.
        connect(fillAnimation_, &QVariantAnimation::valueChanged, this, [this] {
            // Moved first, so that the repaint draws the part of the card under the new place.
            placeLayerLine();
            repaintLayerLine();
        });
    } else {
        // A spring left running would go on changing `fraction_` after it is set here.
        if (fillAnimation_) fillAnimation_->stop();
        fraction_ = target;
        placeLayerLine();
    }
    // Of the reading, the shadow depends on charging alone, so a new percentage leaves it as it
    // is.
    if (chargingChanged) updateColors();
    setAccessibleName(accessibleText(snapshot));
    update();
    // The line's view draws the card under its glow by itself, so it has to be told in addition to
    // the card's own `update`.
    repaintLayerLine();
}

void MacHeroCard::repaintLayerLine() {
    if (layerView_) layerView_->underlayChanged();
}

// Passing nothing removes the line, a first line creates the view, and later ones update that
// view, which keeps the callbacks given to it here.
void MacHeroCard::setLayerLine(const std::optional<BreathingGlowLine>& line) {
    if (!line) {
        if (!layerView_) return;
        BreathingGlowLine::dismantleView(*layerView_);
        delete layerView_;
        // `paintLevel` and the helpers test this pointer: once it is null, the card draws its edge
        // itself again.
        layerView_ = nullptr;
        update();
        return;
    }
    if (layerView_) {
        line->updateView(*layerView_);
    } else {
        layerView_ = line->makeView(this);
        layerView_->setAccessibleName(QString());
        // On top, drawing the card under its glow and the text over it itself: a breath repaints
        // the line alone. The line's core stops at the letters.
        layerView_->setUnderlay([this](QPainter& painter) { paintCard(painter); });
        layerView_->setLineGaps([this](QPainter& painter) {
            // The letters are in the card's coordinates while the line's frame is in the view's,
            // so the frame is moved by the view's position before the two are compared.
            letters().erase(painter, layerView_->line.frame.translated(layerView_->pos()));
        });
        layerView_->setOverlay([this](QPainter& painter) { paintLinesOver(painter); });
        layerView_->raise();
        layerView_->show();
    }
    placeLayerLine();
    update();
}

void MacHeroCard::placeLayerLine() {
    if (!layerView_) return;
    const double filled = fillWidth(width(), fraction_);
    // The view ends `layerLineShift` to the right of the fill's edge. If the fill ended at 150, a
    // view 40 wide with a shift of 20 would span 130 to 170.
    const double left = filled - kMetrics.layerLineWidth + kMetrics.layerLineShift;
    const QRect frame = QRectF(left, 0, kMetrics.layerLineWidth, height()).toRect();
    layerView_->setGeometry(frame);
}

void MacHeroCard::paintLinesOver(QPainter& painter) const {
    painter.save();
    painter.translate(lines_->pos());
    // Only the glyphs under the line: a frame draws them again.
    lines_->paintText(painter, QRectF(layerView_->geometry()).translated(-lines_->pos()));
    painter.restore();
}

void MacHeroCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The line's height is the card's and its place a share of the width, so both follow a new
    // size.
    placeLayerLine();
}

void MacHeroCard::setEdgeStyle(HeroEdgeStyle style) {
    if (style == edge_) return;
    edge_ = style;
    update();
}

QSize MacHeroCard::sizeHint() const {
    // The taller of the text and the symbol's line sets the height, with the padding added above
    // and below.
    const double content = std::max(HeroCardLines::height(), lineHeight(styleFont(kMetrics.symbolPixelSize)));
    return {0, static_cast<int>(std::ceil(content + 2 * kMetrics.padding))};
}

bool MacHeroCard::event(QEvent* event) {
    if (ViewAppearance::changes(event)) {
        // The shadow view holds a resolved colour, so a change of appearance has to be handed to
        // it; the card's other colours are resolved at each paint.
        updateColors();
        repaintLayerLine();
    }
    return QWidget::event(event);
}

void MacHeroCard::updateColors() {
    // Does nothing until the constructor has made the shadow.
    if (!shadow_) return;
    const Appearance look = ViewAppearance::of(this);
    const bool charging = snapshot_ && snapshot_->isCharging;
    shadow_->setColor(
        charging ? withOpacity(heroColors(snapshot_).glow.resolve(look), kMetrics.chargingShadowOpacity)
                 : withOpacity(Palette::shadow, kMetrics.restingShadowOpacity));
}

void MacHeroCard::paintFill(QPainter& painter, const HeroColors& colors, Appearance look) const {
    const QRectF card = rect();
    const double filled = fillWidth(card.width(), fraction_);
    // At least 1 long, so the gradient keeps a direction when the fill is empty.
    QLinearGradient fill(0, 0, std::max(filled, 1.0), 0);
    fill.setColorAt(0, withOpacity(Palette::white, kMetrics.fillStartOpacity));
    fill.setColorAt(1, withOpacity(Palette::white, kMetrics.fillEndOpacity));
    fillRectInBands(painter, QRectF(0, 0, filled, card.height()), fill);
    // The rest of the card is darkened: at 0.62 of a card 300 wide, the light part ends at 186 and
    // the dark part takes the remaining 114.
    fillRectInBands(painter, QRectF(filled, 0, card.width() - filled, card.height()),
                    withOpacity(Palette::black, kMetrics.restOpacity));

    if (snapshot_ && snapshot_->isCharging) {
        const QColor glow = colors.glow.resolve(look);
        // At a low level the strip starts left of the card; the clip set by the callers cuts that
        // part off.
        const double left = filled - kMetrics.glowStripWidth;
        QLinearGradient strip(left, 0, filled, 0);
        strip.setColorAt(0, withOpacity(glow, 0));
        strip.setColorAt(1, withOpacity(glow, kMetrics.glowStripOpacity));
        fillRectInBands(painter, QRectF(left, 0, kMetrics.glowStripWidth, card.height()), strip);
    }
}

// Lays two soft shadows of the same line over each other, a halo scaled from the edge style and
// then the glow itself.
void MacHeroCard::paintEdgeGlows(QPainter& painter, const QRectF& line, const QColor& glow) const {
    paintSoftShadow(painter, line, 0, withOpacity(glow, edge_.opacity * kMetrics.edgeHaloOpacity),
                    edge_.radius * kMetrics.edgeHaloRadius, QPointF());
    paintSoftShadow(painter, line, 0, withOpacity(glow, edge_.opacity), edge_.radius, QPointF());
}

void MacHeroCard::paintLevel(QPainter& painter, const HeroColors& colors, Appearance look) {
    paintFill(painter, colors, look);
    // The breathing line draws the edge itself.
    if (layerView_) return;
    // The glows pass under the text (drawn over them); the core stops at the letters.
    const QRectF card = rect();
    const QColor glow = colors.glow.resolve(look);
    const double filled = fillWidth(card.width(), fraction_);
    // The line lies inside the fill, with its right side on the fill's edge.
    const QRectF line(filled - kMetrics.edgeLineWidth, 0, kMetrics.edgeLineWidth, card.height());
    // The larger of the two blur radii, so the rectangle below takes in both glows.
    const double reach = std::max(edge_.radius, edge_.radius * kMetrics.edgeHaloRadius);
    const QRectF glows = line.adjusted(-reach, 0, reach, 0);
    // Dozens of rings fill the glows: they are kept as a picture of the card's straight middle
    // under them, which its opaque fills cover whole, so the picture gives the pixels painting
    // would. It is painted from the card's whole width, where painting starts each row's gradients.
    const bool opaque =
        colors.top.resolve(look).alpha() == kOpaque && colors.bottom.resolve(look).alpha() == kOpaque;
    // Near either end the rounded corners would come into the picture, whose pixels are then no
    // longer covered whole by the card.
    const bool inMiddle =
        glows.left() >= kMetrics.cornerRadius && glows.right() <= card.width() - kMetrics.cornerRadius;
    if (!opaque || !inMiddle || !fallsOnWholePixels(painter, card)) {
        paintEdgeGlows(painter, line, glow);
    } else {
        // The key has to name what the picture depends on besides the card's size: the resolved
        // colours, the level, charging and the edge style. A new input to the fill or the glows
        // must be added, or an outdated picture would be shown.
        const QString key = QStringLiteral("mac-hero-edge %1 %2 %3 %4 %5 %6 %7")
                                .arg(colors.top.resolve(look).rgba())
                                .arg(colors.bottom.resolve(look).rgba())
                                .arg(glow.rgba())
                                .arg(keyNumber(fraction_))
                                .arg(snapshot_ && snapshot_->isCharging)
                                .arg(keyNumber(edge_.opacity), keyNumber(edge_.radius));
        // The picture holds the card's own layers as well as the glows, so they are painted again
        // here in the card's order: background, fill, glows.
        paintKeptPart(painter, glows.intersected(card), card, key, [&](QPainter& layer) {
            paintBackground(layer, colors, look);
            // Intersected, so a clip the layer already has stays in force.
            layer.setClipPath(cardShape(card), Qt::IntersectClip);
            paintFill(layer, colors, look);
            paintEdgeGlows(layer, line, glow);
        });
    }
    // Kept out of the picture because its gaps depend on the text, which is not in the key.
    paintEdgeCore(painter, line, glow);
}

void MacHeroCard::paintEdgeCore(QPainter& painter, const QRectF& line, const QColor& color) const {
    const HeroLetters& stops = letters();
    // With no letter near the line, a plain fill does and the extra layer is spared.
    if (!stops.bounds().intersects(line)) {
        painter.fillRect(line, color);
        return;
    }
    // Drawn apart and the letters erased from it, so only the core's own pixels go.
    BlurLayer core(painter, line);
    core.painter().fillRect(line, color);
    // Takes the layer's painter, not the card's, so the background behind the gaps stays.
    stops.erase(core.painter(), line);
    core.drawInto(painter);
}

void MacHeroCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCard(painter);
}

void MacHeroCard::paintBackground(QPainter& painter, const HeroColors& colors, Appearance look) const {
    const QRectF card = rect();
    QLinearGradient background(card.topLeft(), card.bottomRight());
    background.setColorAt(0, colors.top.resolve(look));
    background.setColorAt(1, colors.bottom.resolve(look));
    painter.fillPath(cardShape(card), background);
}

// Paints everything but the text, which the child widget draws over it. Called from the paint
// event and, with a breathing line, as the underlay of its view.
void MacHeroCard::paintCard(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance look = ViewAppearance::of(this);
    const HeroColors colors = heroColors(snapshot_);
    const QRectF card = rect();
    const QPainterPath shape = cardShape(card);
    paintBackground(painter, colors, look);

    // The clip keeps the square-cornered fills within the rounded card. It is lifted again before
    // the border and the symbol are drawn.
    painter.save();
    painter.setClipPath(shape);
    paintLevel(painter, colors, look);
    painter.restore();

    const double half = kMetrics.borderWidth / 2;
    QLinearGradient border(0, 0, 0, card.height());
    border.setColorAt(0, withOpacity(Palette::white, kMetrics.borderTopOpacity));
    border.setColorAt(1, withOpacity(Palette::white, kMetrics.borderBottomOpacity));
    painter.setPen(QPen(QBrush(border), kMetrics.borderWidth));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, with the radius reduced to match, so the border stays within
    // the card's outline.
    painter.drawRoundedRect(card.adjusted(half, half, -half, -half), kMetrics.cornerRadius - half,
                            kMetrics.cornerRadius - half);

    const QString symbol = heroSymbol(snapshot_);
    // Fitted into the frame with its proportions kept: a symbol of 40 by 20 in a space 20 by 20
    // would be drawn 20 by 10.
    const QSizeF size =
        Symbols::size(symbol, kMetrics.symbolPixelSize * kSymbolToFont)
            .scaled(QSizeF(kMetrics.symbolFrameWidth, kMetrics.symbolPixelSize), Qt::KeepAspectRatio);
    // This frame fills the space the layout's left margin keeps free, so the symbol and the text
    // do not meet.
    const QRectF frame(kMetrics.padding, kMetrics.padding, kMetrics.symbolFrameWidth,
                       card.height() - 2 * kMetrics.padding);
    Symbols::draw(painter, symbol,
                  QRectF(frame.center() - QPointF(size.width() / 2, size.height() / 2), size),
                  withOpacity(Palette::white, kMetrics.symbolOpacity));
}
