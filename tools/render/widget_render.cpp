/*
 * Paints battery widget cards and arranges them on two kinds of sheet: a test sheet of five rows
 * with a backdrop, and a clear web sheet with one medium card over two small ones. Both go through
 * paintCard, which draws the card's shape and leaves the inside to the widget's view. The variants
 * copy a base snapshot and change the copy, so one base serves a whole sheet. Layout is in points
 * throughout; the image's pixel ratio turns them into pixels.
 */
#include "tools/render/widget_render.h"

#include "tools/render/render_frame.h"
#include "ui/palette.h"
#include "ui/render_flags.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>

namespace WidgetRender {

namespace {

constexpr QSizeF kMediumCard{364, 170};
constexpr QSizeF kSmallCard{170, 170};
constexpr double kCardPadding = 16;
constexpr double kCardCornerRadius = 22;
constexpr double kSheetPadding = 24;
constexpr double kSheetSpacing = 18;
constexpr double kWebPadding = 40;
constexpr double kWebRowSpacing = 18;
constexpr double kWebCardSpacing = 24;
constexpr double kSheetScale = 2;
constexpr double kWebScale = 3;

constexpr qint64 kLowPercent = 14;
constexpr qint64 kLowMinutesToEmpty = 38;
constexpr qint64 kChargingPercent = 63;
constexpr qint64 kChargingMinutesToFull = 47;

// Takes points and allocates pixels, rounded up: 444 × 438 at scale 3 gives 1332 × 1314. The pixel
// ratio lets painters go on working in points. The fill is needed because a new QImage starts with
// undefined contents.
QImage blankImage(const QSizeF& points, double scale, const QColor& fill) {
    QImage image(QSize(static_cast<int>(std::ceil(points.width() * scale)),
                       static_cast<int>(std::ceil(points.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(fill);
    return image;
}

struct Card {
    std::optional<WidgetSnapshot> snapshot;
    WidgetFamily family;
    Appearance appearance;
};

// Cards side by side from `origin`, aligned to the top; the height of the row.
double paintRow(QPainter& painter, QPointF origin, const QList<Card>& cards, double spacing, Date now) {
    // The origin is a copy, so moving it along leaves the caller's point alone. On the test sheet
    // a small card at 24 puts the next one at 24 + 170 + 18 = 212.
    double height = 0;
    for (const Card& card : cards) {
        paintCard(painter, origin, card.snapshot, card.family, card.appearance, now);
        origin.rx() += cardSize(card.family).width() + spacing;
        height = std::max(height, cardSize(card.family).height());
    }
    return height;
}

}  // namespace

QSizeF cardSize(WidgetFamily family) {
    return family == WidgetFamily::Medium ? kMediumCard : kSmallCard;
}

void paintCard(QPainter& painter, const QPointF& origin, const std::optional<WidgetSnapshot>& snapshot,
               WidgetFamily family, Appearance appearance, Date now) {
    const QRectF frame(origin, cardSize(family));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(frame, kCardCornerRadius, kCardCornerRadius);
    // Intersecting keeps a clip the caller has already set. The clip rounds off both the
    // background and the content, and the restore at the end lifts it again; without that the next
    // card would be cut away.
    painter.setClipPath(shape, Qt::IntersectClip);
    QLinearGradient background(frame.topLeft(), frame.bottomLeft());
    background.setColorAt(0, Palette::widgetCardTop.resolve(appearance));
    background.setColorAt(1, Palette::widgetCardBottom.resolve(appearance));
    painter.fillRect(frame, background);

    BatteryWidgetView::Inputs inputs;
    inputs.snapshot = snapshot;
    // Without a snapshot the Mac stays unset as well, and the view paints from the date and family
    // alone.
    if (snapshot) inputs.mac = snapshot->mac;
    inputs.date = now;
    inputs.family = family;
    BatteryWidgetView::paint(painter,
                             frame.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding), inputs,
                             appearance);
    painter.restore();
}

WidgetSnapshot lowVariant(const WidgetSnapshot& base, Date now) {
    WidgetSnapshot low = base;
    // Without a Mac the copy goes back unchanged, with the base's own devices.
    if (!low.mac) return low;
    low.mac->percent = kLowPercent;
    low.mac->minutesToEmpty = kLowMinutesToEmpty;
    // Replaces the base's devices instead of adding to them. The readings have different ages: 540
    // s is 9 minutes, 2460 s is 41 minutes, and the phone's is from now.
    low.devices = {
        {"a", QString::fromUtf8("Halvard’s AirPods Pro"), "airPods", "airpods.pro", 18, false,
         now.addingSeconds(-540)},
        {"p", "iPhone", "iPhone", "iphone.gen3", 52, true, now},
        {"w", "Apple Watch", "watch", "applewatch.watchface", 9, false, now.addingSeconds(-2460)},
    };
    return low;
}

// Changes the Mac's charge and power state and keeps the devices. A base without a Mac comes back
// as it is.
WidgetSnapshot chargingVariant(const WidgetSnapshot& base) {
    WidgetSnapshot charging = base;
    if (!charging.mac) return charging;
    charging.mac->charging = true;
    charging.mac->plugged = true;
    charging.mac->minutesToFull = kChargingMinutesToFull;
    charging.mac->percent = kChargingPercent;
    return charging;
}

WidgetSnapshot noDevicesVariant(const WidgetSnapshot& base) {
    WidgetSnapshot bare = base;
    // The devices go only when there is a Mac to show; a base without one keeps them.
    if (bare.mac) bare.devices.clear();
    return bare;
}

QImage widgetSheet(const WidgetSnapshot& base, Date now) {
    using F = WidgetFamily;
    using A = Appearance;
    QList<QList<Card>> rows;
    // Adds two rows, a dark one and a light one, each with a small and a medium card.
    for (A look : {A::Dark, A::Light}) rows.append({{base, F::Small, look}, {base, F::Medium, look}});
    const WidgetSnapshot low = lowVariant(base, now);
    rows.append({{low, F::Small, A::Dark}, {low, F::Medium, A::Dark}});
    rows.append({{chargingVariant(base), F::Small, A::Dark}, {noDevicesVariant(base), F::Medium, A::Dark}});
    // The last card has no snapshot at all, to show the widget before it has data.
    rows.append({{base, F::Small, A::Dark}, {std::nullopt, F::Small, A::Light}});

    double width = 0;
    double height = 0;
    for (const QList<Card>& row : rows) {
        // Starts one gap below zero because each card adds a gap: -18 + 188 + 382 = 552 for a
        // small and a medium card, with one gap between them.
        double rowWidth = -kSheetSpacing;
        double rowHeight = 0;
        for (const Card& card : row) {
            rowWidth += cardSize(card.family).width() + kSheetSpacing;
            rowHeight = std::max(rowHeight, cardSize(card.family).height());
        }
        width = std::max(width, rowWidth);
        height += rowHeight;
    }
    // Four gaps for five rows: 5 × 170 + 4 × 18 = 922. With the padding the sheet is 600 × 970
    // points, or 1200 × 1940 pixels.
    height += kSheetSpacing * static_cast<double>(rows.size() - 1);
    const QSizeF sheet(width + 2 * kSheetPadding, height + 2 * kSheetPadding);

    QImage image = blankImage(sheet, kSheetScale, Qt::transparent);
    QPainter painter(&image);
    QLinearGradient backdrop(QPointF(0, 0), QPointF(sheet.width(), sheet.height()));
    backdrop.setColorAt(0, Palette::widgetSheetBackdropStart);
    backdrop.setColorAt(1, Palette::widgetSheetBackdropEnd);
    painter.fillRect(QRectF(QPointF(0, 0), sheet), backdrop);
    // Rows start at 24, 212, 400, 588 and 776. The last one ends at 946, which leaves the 24
    // points of padding below it.
    double y = kSheetPadding;
    for (const QList<Card>& row : rows)
        y += paintRow(painter, QPointF(kSheetPadding, y), row, kSheetSpacing, now) + kSheetSpacing;
    // The painter has to let go of the image before it is handed out.
    painter.end();
    return image;
}

QSizeF webWidgetSheetSize() {
    const QSizeF medium = cardSize(WidgetFamily::Medium);
    const QSizeF small = cardSize(WidgetFamily::Small);
    // Both come to 364 points at present, 2 × 170 + 24 for the pair. paintWebWidgetSheet works out
    // the same width again, so the two have to change together.
    const double contentWidth = std::max(medium.width(), 2 * small.width() + kWebCardSpacing);
    return {contentWidth + 2 * kWebPadding, medium.height() + kWebRowSpacing + small.height() + 2 * kWebPadding};
}

void paintWebWidgetSheet(QPainter& painter, const WidgetSnapshot& a, const WidgetSnapshot& b, Date now) {
    const QSizeF medium = cardSize(WidgetFamily::Medium);
    const QSizeF small = cardSize(WidgetFamily::Small);
    const double pairWidth = 2 * small.width() + kWebCardSpacing;
    const double contentWidth = std::max(medium.width(), pairWidth);
    // The second snapshot appears only on the right small card; this one and the left small card
    // both show the first.
    paintCard(painter, QPointF(kWebPadding, kWebPadding), a, WidgetFamily::Medium, Appearance::Dark, now);
    // The pair of small cards is centred under the medium one.
    const QPointF pair(kWebPadding + (contentWidth - pairWidth) / 2,
                       kWebPadding + medium.height() + kWebRowSpacing);
    paintRow(painter, pair,
             {{a, WidgetFamily::Small, Appearance::Dark}, {b, WidgetFamily::Small, Appearance::Dark}},
             kWebCardSpacing, now);
}

QImage webWidgetSheet(const WidgetSnapshot& base, Date now) {
    QImage image = blankImage(webWidgetSheetSize(), kWebScale, Qt::transparent);
    QPainter painter(&image);
    paintWebWidgetSheet(painter, base, chargingVariant(base), now);
    painter.end();
    return image;
}

void renderWidget(const QString& path, bool web) {
    // The flags are set before anything is painted, so that drawing code which reads them sees
    // them from the start.
    RenderFlags::assetRenderMode = true;
    RenderFlags::renderingImage = true;
    const Date now = Date::now();
    const WidgetSnapshot& base = WidgetSnapshot::sample();
    const QImage image = web ? webWidgetSheet(base, now) : widgetSheet(base, now);
    const QString word = web ? QStringLiteral("rendered web widget ") : QStringLiteral("rendered widget ");
    RenderFrame::finish(RenderFrame::writeRendered(
        image, path, word + RenderFrame::sizeText(RenderFrame::pointSize(image)) + " -> " + path,
        "widget render failed"));
}

}  // namespace WidgetRender
