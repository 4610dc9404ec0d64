/*
 * Paints a round battery gauge and wraps it in a widget of fixed size. `paint` only reads the
 * ring's fields and stacks its layers in order: track, arc, symbol, then badge, so the badge
 * covers whatever it overlaps. Drawing and sizing share the same geometry: the badge's offset and
 * outline width, which `paint` uses, also make up `overhang`, from which the view takes its
 * margin. A change to either therefore reaches the view's size too.
 */
#include "ui/battery_ring.h"

#include "ui/blur_layer.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kRedAtOrBelowPercent = 10;
constexpr qint64 kOrangeAtOrBelowPercent = 20;
constexpr double kTrackOpacity = 0.12;
// The badge sits this share of its diameter right of and above the ring's top trailing corner.
constexpr double kBadgeOffsetShare = 0.18;
constexpr double kBadgeBoltShare = 0.5;
constexpr double kBadgeOutlineShare = 0.09;
constexpr double kBadgeOutlineMinimum = 1;
constexpr double kBadgeOutlineOpacity = 0.28;
constexpr int kDegreesToQtAngle = 16;  // Qt measures arcs in sixteenths of a degree
constexpr int kTopDegrees = 90;
constexpr double kFullCircleDegrees = 360;

}  // namespace

DynamicColor BatteryRing::color() const {
    // The missing level is ruled out first, so the lines below may dereference `percent`. At 15 %
    // the arc is orange on battery and green while charging.
    if (!percent || stale) return SystemColors::secondaryLabel;
    if (!charging && *percent <= kRedAtOrBelowPercent) return Palette::alertRed;
    if (!charging && *percent <= kOrangeAtOrBelowPercent) return Palette::awakeOrange;
    return Palette::brandGreen;
}

double BatteryRing::arcFraction(qint64 percent) {
    return static_cast<double>(std::clamp<qint64>(percent, 1, 100)) / 100.0;
}

double BatteryRing::badgeOutlineWidth(double badge) {
    // A badge of 12 gets 1.08; below a diameter of about 11.1 the minimum takes over.
    return std::max(badge * kBadgeOutlineShare, kBadgeOutlineMinimum);
}

QRectF BatteryRing::badgeRect() const {
    const double b = sizes.badge;
    // For a ring of 29 with a badge of 12, the offset is 2.16: the badge starts at x 19.16 and y
    // -2.16 and ends at x 31.16.
    return {sizes.size - b + b * kBadgeOffsetShare, -b * kBadgeOffsetShare, b, b};
}

double BatteryRing::overhang() const {
    // A pen is centred on the ellipse it strokes, so only half of the outline lies outside the
    // badge: 2.16 + 0.54 = 2.7 for a badge of 12.
    return sizes.badge * kBadgeOffsetShare + badgeOutlineWidth(sizes.badge) / 2;
}

void BatteryRing::paint(QPainter& painter, const QPointF& origin, Appearance appearance) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin);

    // The stroke stays inside the frame.
    const double inset = sizes.line / 2;
    const QRectF circle = QRectF(0, 0, sizes.size, sizes.size).adjusted(inset, inset, -inset, -inset);
    const QColor primary = SystemColors::label.resolve(appearance);
    const QColor secondary = SystemColors::secondaryLabel.resolve(appearance);

    // The track and the arc are each a single stroke, so a kept picture of one gives the pixels
    // stroking it would; the views that show rings build them afresh at every opening.
    const QRectF frame(0, 0, sizes.size, sizes.size);
    const QColor track = withOpacity(primary, kTrackOpacity);
    const QString sizeKey = QStringLiteral("%1 %2").arg(keyNumber(sizes.size), keyNumber(sizes.line));
    // The key must name everything the picture depends on, here the sizes and the resolved colour;
    // otherwise a ring could be given the picture of another size or appearance.
    paintKept(painter, frame, QStringLiteral("ring-track %1 %2").arg(sizeKey).arg(track.rgba()), [&](QPainter& layer) {
        layer.setBrush(Qt::NoBrush);
        layer.setPen(QPen(track, sizes.line, Qt::SolidLine, Qt::FlatCap));
        layer.drawEllipse(circle);
    });

    if (percent) {
        const QColor arc = color().resolve(appearance);
        // From the top, clockwise (Qt's positive angles run counter-clockwise).
        const int span =
            -static_cast<int>(std::lround(arcFraction(*percent) * kFullCircleDegrees * kDegreesToQtAngle));
        // The span belongs in the key because it alone tells two levels of the same colour apart.
        // At 50 % it is -(0.5 × 360 × 16) = -2880, at 100 % -5760, a whole turn.
        paintKept(painter, frame, QStringLiteral("ring-arc %1 %2 %3").arg(sizeKey).arg(arc.rgba()).arg(span),
                  [&](QPainter& layer) {
                      layer.setBrush(Qt::NoBrush);
                      layer.setPen(QPen(arc, sizes.line, Qt::SolidLine, Qt::RoundCap));
                      layer.drawArc(circle, kTopDegrees * kDegreesToQtAngle, span);
                  });
    }

    const QSizeF glyph = Symbols::size(symbol, sizes.glyph);
    const QPointF centre(sizes.size / 2, sizes.size / 2);
    Symbols::draw(painter, symbol, QRectF(centre - QPointF(glyph.width() / 2, glyph.height() / 2), glyph),
                  stale ? secondary : primary);

    if (showsBadge()) {
        const QRectF badge = badgeRect();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::brandGreen.resolve(appearance));
        painter.drawEllipse(badge);
        const QSizeF bolt = Symbols::size(QStringLiteral("bolt.fill"), sizes.badge * kBadgeBoltShare);
        Symbols::draw(painter, QStringLiteral("bolt.fill"),
                      QRectF(badge.center() - QPointF(bolt.width() / 2, bolt.height() / 2), bolt),
                      Palette::white);
        // The outline goes on after the bolt, so the brush has to be off: a filled ellipse here
        // would cover the bolt.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(
            QPen(withOpacity(Palette::black, kBadgeOutlineOpacity), badgeOutlineWidth(sizes.badge)));
        painter.drawEllipse(badge);
    }
    painter.restore();
}

BatteryRingView::BatteryRingView(const BatteryRing& ring, QWidget* parent) : QWidget(parent), ring_(ring) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The view has no way to replace its ring, so the size worked out here holds for its lifetime.
    setFixedSize(sizeHint());
}

QSize BatteryRingView::sizeHint() const {
    // Rounded up so the overhang is not cut off: 29 + 2 × 2.7 = 34.4 becomes 35.
    const int side = static_cast<int>(std::ceil(ring_.sizes.size + 2 * margin()));
    return {side, side};
}

void BatteryRingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Centring shares out what the rounding added: (35 - 29) / 2 = 3 on each side, enough for the
    // overhang of 2.7.
    const double offset = (width() - ring_.sizes.size) / 2;
    ring_.paint(painter, QPointF(offset, (height() - ring_.sizes.size) / 2), ViewAppearance::of(this));
}
