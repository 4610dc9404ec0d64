#include "menubar/tray_icon.h"

#include "menubar/mini_gauge.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// A few recent sets: the label flips between a handful of states (a percent, charging or not).
constexpr int kCachedSets = 8;
const QString kPercentSign = QStringLiteral("%");
const QString kSeparator = QString::fromUtf8(" · ");

// The "number inside" style's mark beside its battery, as a share of the row's height.
constexpr double kInsideMarkShare = 0.55;

double atLeastOnePixel(double pixels) {
    return std::max(1.0, std::round(pixels));
}

using IconStyle = MenuBarSettings::IconStyle;

IconStyle styleOf(const MenuBarLabel& label) {
    return label.settings ? label.settings->iconStyle() : IconStyle::Gauge;
}

// Where the host draws the text itself, the picture still needs something to show: the gauge.
bool showsGauge(IconStyle style, bool showsText) {
    return style != IconStyle::None || !showsText;
}

struct Colors {
    QColor foreground;
    QColor text;
    QColor outline;
    QColor track;
    QColor halo;
    QColor level;
    QColor glyph;
};

// A few pixels of gauge cannot carry a legible bolt, so while charging the digits say it too: in
// a green that reads as text on either panel, unless the label warns in a colour of its own (low,
// hot).
QColor textColor(const MenuBarLabel& label, Appearance look) {
    const std::optional<DynamicColor> tint = label.tint();
    const bool charging = label.snapshot && label.snapshot->isCharging;
    if (charging && (!tint || *tint == SystemColors::green)) return Palette::goodGreen.resolve(look);
    return (tint ? *tint : SystemColors::label).resolve(look);
}

Colors colorsFor(const MenuBarLabel& label, bool groundUnknown) {
    // On a ground nobody tells, the light pictures on their dark rim, the text on a plate.
    const Appearance look = groundUnknown ? Appearance::Dark : label.colorScheme;
    const std::optional<DynamicColor> tint = label.tint();
    const std::optional<BatterySnapshot>& snapshot = label.snapshot;
    Colors colors;
    colors.foreground = (tint ? *tint : SystemColors::label).resolve(look);
    colors.text = textColor(label, look);
    colors.outline = Palette::trayOutline.resolve(look);
    colors.track = Palette::trayTrack.resolve(look);
    colors.halo = Palette::trayHalo.resolve(look);
    colors.glyph = SystemColors::label.resolve(look);
    if (snapshot)
        colors.level = MiniGauge{snapshot->percent, snapshot->isCharging, snapshot->isPluggedIn}.fillColor().resolve(look);
    if (groundUnknown) colors.halo.setAlphaF(1);
    return colors;
}

// A path filled in `color` over a rim of `halo`, the rim `haloPixels` wide outside the shape.
void fillWithHalo(QPainter& painter, const QPainterPath& path, const QColor& color, const QColor& halo,
                  double haloPixels) {
    painter.setPen(QPen(halo, 2 * haloPixels, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
}

// A symbol drawn over its own shape in the halo colour, shifted a pixel each way.
void drawSymbolWithHalo(QPainter& painter, const QString& name, const QRectF& box, const QColor& color,
                        const QColor& halo, double haloPixels) {
    for (const QPointF shift : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
        Symbols::draw(painter, name, box.translated(shift * haloPixels), halo);
    Symbols::draw(painter, name, box, color);
}

// The largest box of the symbol's shape that fits `area`, centred in it.
QRectF fitSymbol(const QString& name, const QRectF& area) {
    const double aspect = Symbols::aspectRatio(name);
    double width = area.width();
    double height = aspect > 0 ? width / aspect : area.height();
    if (height > area.height()) {
        height = area.height();
        width = height * aspect;
    }
    return QRectF(area.center().x() - width / 2, area.center().y() - height / 2, width, height);
}

// The font of `weight` whose digits' height fills `box` unless the text's width does not fit.
QFont fittedFont(const QString& text, const QSizeF& box, QFont::Weight weight) {
    constexpr double kProbePixels = 100;
    QFont font = interfaceFont(kProbePixels, weight);
    const QFontMetricsF probe(font);
    const double capRatio = probe.capHeight() / kProbePixels;
    const double widthRatio = probe.horizontalAdvance(text) / kProbePixels;
    if (capRatio <= 0 || widthRatio <= 0) return {};
    const double pixelSize = std::min(box.height() / capRatio, box.width() / widthRatio);
    font.setPixelSize(std::max(1, static_cast<int>(std::floor(pixelSize))));
    return font;
}

// `text` as a path centred in `box` on its digits' height, in `font`.
QPainterPath centredText(const QString& text, const QFont& font, const QRectF& box) {
    const QFontMetricsF fitted(font);
    const double width = fitted.horizontalAdvance(text);
    const double baseline = std::round(box.center().y() + fitted.capHeight() / 2);
    QPainterPath path;
    path.addText(QPointF(std::round(box.center().x() - width / 2), baseline), font, text);
    return path;
}

// The level's digits in a solid battery: the halo's colour over the filled part and the
// foreground over the track, so they read on either. False, and nothing drawn, where the body is
// too small for legible digits.
bool paintNumberInside(QPainter& painter, const QRectF& body, double filledWidth, qint64 percent,
                       const Colors& colors, const TrayIconMetrics& metrics) {
    const QString number = QString::number(std::clamp<qint64>(percent, 0, 100));
    const double capHeight = body.height() * metrics.numberCapHeight;
    if (capHeight < metrics.numberLeastCapPixels) return false;
    const double side = atLeastOnePixel(body.height() * metrics.cornerRadius / 2);
    const QFont font = fittedFont(number, QSizeF(body.width() - 2 * side, capHeight), QFont::Black);
    if (font.pixelSize() <= 0) return false;
    const QPainterPath digits = centredText(number, font, body);
    QColor onFill = colors.halo;
    onFill.setAlphaF(1);
    const QRectF filled(body.left(), body.top(), filledWidth, body.height());
    const QRectF track(filled.right(), body.top(), body.right() - filled.right(), body.height());
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setClipRect(filled);
    painter.fillPath(digits, onFill);
    painter.setClipRect(track);
    painter.fillPath(digits, colors.foreground);
    painter.restore();
    return true;
}

void paintBattery(QPainter& painter, const QRectF& area, const MenuBarLabel& label, const Colors& colors,
                  int pixels, const TrayIconMetrics& metrics) {
    const double outline = atLeastOnePixel(pixels * metrics.outlineWidth);
    const double capWidth = atLeastOnePixel(pixels * metrics.capWidth);
    const double capHeight = std::max(2.0, std::round(area.height() * metrics.capHeight));
    const QRectF body(area.left(), area.top(), area.width() - capWidth, area.height());
    const double radius = body.height() * metrics.cornerRadius;
    const bool solid = styleOf(label) == IconStyle::Inside;
    const std::optional<BatterySnapshot>& snapshot = label.snapshot;

    // The rim first, around the body and cap together.
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);
    const QRectF cap(body.right(), body.center().y() - capHeight / 2, capWidth, capHeight);
    shape.addRect(cap);
    painter.setPen(QPen(colors.halo, 2 * metrics.haloPixels + outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape.simplified());

    const double half = outline / 2;
    const QRectF stroke = body.adjusted(half, half, -half, -half);
    if (solid) {
        // On a ground of the halo's colour, so the digits read on a panel of either brightness.
        QColor ground = colors.halo;
        ground.setAlphaF(1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawRoundedRect(body, radius, radius);
        painter.setBrush(colors.track);
        painter.drawRoundedRect(body, radius, radius);
    } else {
        painter.setPen(QPen(colors.outline, outline));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(stroke, std::max(radius - half, 0.0), std::max(radius - half, 0.0));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.outline);
    painter.drawRect(cap);

    if (!snapshot) return;
    const double inset = solid ? 0.0 : outline + std::floor(pixels * metrics.fillInset);
    const QRectF inner = body.adjusted(inset, inset, -inset, -inset);
    const double fraction = static_cast<double>(std::clamp<qint64>(snapshot->percent, 0, 100)) / 100.0;
    const double fillWidth = std::max(std::round(inner.width() * fraction), 1.0);
    const QColor fill = solid && !snapshot->isCharging ? colors.foreground : colors.level;
    const double innerRadius = std::max(radius - inset, 0.0);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(inner, innerRadius, innerRadius);
    painter.setClipPath(clip);
    painter.setBrush(fill);
    painter.drawRect(QRectF(inner.left(), inner.top(), fillWidth, inner.height()));
    painter.restore();

    if (solid) paintNumberInside(painter, inner, fillWidth, snapshot->percent, colors, metrics);
}

// The bolt while charging, else the plug while plugged in (held): a solid shape in the text's
// colour on its rim, so its shape alone says which, on a panel of either brightness.
void paintMark(QPainter& painter, const QRectF& box, const BatterySnapshot& snapshot, const Colors& colors,
               const TrayIconMetrics& metrics) {
    const QPainterPath path = snapshot.isCharging ? trayBoltPath(box) : trayPlugPath(box);
    // An opaque rim, so the mark stands apart from the level and the outline under it.
    QColor rim = colors.halo;
    rim.setAlphaF(1);
    fillWithHalo(painter, path, colors.glyph, rim, metrics.haloPixels);
}

bool showsMark(const MenuBarLabel& label) {
    return label.snapshot && (label.snapshot->isCharging || label.snapshot->isPluggedIn);
}

// The mark's box in the gauge row: as tall as the row, whole pixels. The "number inside" style's
// digits fill its battery, so there the mark stands at the row's right end and the battery
// gives way; elsewhere it stands over the middle of the battery's body.
struct MarkPlace {
    QRectF battery;
    QRectF mark;
};
MarkPlace placeMark(const QRectF& row, const MenuBarLabel& label, const TrayIconMetrics& metrics, int pixels) {
    if (!showsMark(label)) return {row, {}};
    const double aspect = label.snapshot->isCharging ? kTrayBoltAspect : kTrayPlugAspect;
    if (styleOf(label) == IconStyle::Inside) {
        // Lower than the row, so the battery keeps the most width for its digits.
        const double height = std::min(std::round(row.height()), std::max(metrics.markLeastPixels,
                                                                          std::round(row.height() * kInsideMarkShare)));
        const double width = std::max(2.0, std::round(height * aspect));
        const double gap = atLeastOnePixel(pixels * metrics.rowGap);
        const QRectF mark(row.right() - width, std::round(row.center().y() - height / 2), width, height);
        QRectF battery = row;
        battery.setRight(mark.left() - gap);
        return {battery, mark};
    }
    const double height = std::round(row.height());
    const double width = std::max(2.0, std::round(height * aspect));
    const double capWidth = atLeastOnePixel(pixels * metrics.capWidth);
    const double bodyCentre = row.left() + (row.width() - capWidth) / 2;
    return {row, QRectF(std::round(bodyCentre - width / 2), row.top(), width, height)};
}

void paintDot(QPainter& painter, const QRectF& area, const Colors& colors, const MenuBarLabel& label,
              const TrayIconMetrics& metrics) {
    const double diameter = std::min(area.width(), area.height());
    const QRectF circle(area.center().x() - diameter / 2, area.center().y() - diameter / 2, diameter, diameter);
    QPainterPath path;
    path.addEllipse(circle);
    const QColor color = label.snapshot ? colors.level : colors.outline;
    fillWithHalo(painter, path, color, colors.halo, metrics.haloPixels);
}

void paintGauge(QPainter& painter, const QRectF& area, const MenuBarLabel& label, const Colors& colors,
                int pixels, const TrayIconMetrics& metrics) {
    switch (styleOf(label)) {
        case IconStyle::Dot:
            paintDot(painter, area, colors, label, metrics);
            return;
        case IconStyle::System: {
            const QString symbol = label.systemSymbol();
            drawSymbolWithHalo(painter, symbol, fitSymbol(symbol, area), colors.foreground, colors.halo,
                               metrics.haloPixels);
            return;
        }
        case IconStyle::Gauge:
        case IconStyle::Inside:
        case IconStyle::None: {
            const MarkPlace place = placeMark(area, label, metrics, pixels);
            paintBattery(painter, place.battery, label, colors, pixels, metrics);
            if (!place.mark.isEmpty()) paintMark(painter, place.mark, *label.snapshot, colors, metrics);
            return;
        }
    }
}

// The text as large as the box allows: its digits' height fills the box unless its width does not
// fit, and then it is centred in the box's height.
void paintText(QPainter& painter, const QRectF& box, const QString& text, const Colors& colors,
               const TrayIconMetrics& metrics, bool onPlate) {
    const QFont font = fittedFont(text, box.size(), QFont::Bold);
    if (font.pixelSize() <= 0) return;
    const QPainterPath digits = centredText(text, font, box);
    if (onPlate) {
        // A ground of its own under the text, to the square's edges, where the panel's is unknown.
        const QRectF plate = box.adjusted(-metrics.haloPixels, -metrics.haloPixels, metrics.haloPixels,
                                          metrics.haloPixels);
        const double radius = atLeastOnePixel(plate.height() * metrics.cornerRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.halo);
        painter.drawRoundedRect(plate, radius, radius);
        painter.fillPath(digits, colors.text);
        return;
    }
    fillWithHalo(painter, digits, colors.text, colors.halo, metrics.haloPixels);
}

// The first piece of the label's text: as the label shows it, so never the inside style's
// percentage, which its battery carries.
QString firstText(const MenuBarLabel& label) {
    const QString percent = label.snapshot ? QString::number(label.snapshot->percent) + kPercentSign : QString();
    if (label.snapshot && !label.settings) return percent;
    if (!label.snapshot || label.settings->smart()) {
        const QList<MenuBarSegment> segments = label.segments();
        return segments.isEmpty() ? QString() : segments.first().text;
    }
    for (MenuBarSettings::Metric metric :
         MenuBarLabel::textMetrics(label.settings->iconStyle(), label.settings->metrics())) {
        if (const std::optional<MenuBarSegment> segment = MenuBarSettings::segment(metric, *label.snapshot))
            return segment->text;
    }
    if (label.settings->iconStyle() == IconStyle::None) return percent;
    return {};
}

}  // namespace

TrayIconLayout layOutTrayIcon(int pixels, bool showsGauge, bool showsText, bool showsMug, bool showsMark,
                              const TrayIconMetrics& metrics) {
    TrayIconLayout layout;
    const double side = pixels;
    const QRectF content = QRectF(0, 0, side, side).adjusted(metrics.haloPixels, metrics.haloPixels,
                                                             -metrics.haloPixels, -metrics.haloPixels);
    const bool hasRow = showsGauge || showsMug;
    if (!hasRow) {
        if (showsText) layout.text = content;
        return layout;
    }
    double rowHeight = std::round(side * (showsText ? metrics.gaugeRowWithText : metrics.gaugeRowAlone));
    double gap = atLeastOnePixel(side * metrics.rowGap);
    const double markRow = std::max(metrics.markLeastPixels, std::round(side * metrics.markRow));
    if (showsMark && showsGauge && rowHeight < markRow) {
        // The row grows to hold the mark, into the gap first (the rims of mark and text may meet).
        const double grown = markRow - rowHeight;
        rowHeight += grown;
        gap = std::max(0.0, gap - grown);
    }
    const double rowTop = showsText ? content.top() : std::round(content.center().y() - rowHeight / 2);
    QRectF row(content.left(), rowTop, content.width(), rowHeight);
    if (showsMug) {
        const double mugWidth = rowHeight;
        const double mugGap = showsGauge ? atLeastOnePixel(side * metrics.rowGap) : 0.0;
        const double left = showsGauge ? row.right() - mugWidth : row.center().x() - mugWidth / 2;
        layout.mug = QRectF(left, row.top(), mugWidth, rowHeight);
        row.setRight(row.right() - mugWidth - mugGap);
    }
    if (showsGauge) layout.gauge = row;
    if (showsText) {
        const double top = rowTop + rowHeight + gap;
        layout.text = QRectF(content.left(), top, content.width(), content.bottom() - top);
    }
    return layout;
}

QPainterPath trayBoltPath(const QRectF& box) {
    // A zigzag whose two arms keep a flat end each, so neither thins to a hairline at 7 px.
    static const QPointF kCorners[] = {{0.42, 0.0},  {0.0, 0.6},  {0.44, 0.6},  {0.14, 1.0},
                                       {0.56, 1.0},  {1.0, 0.4},  {0.56, 0.4},  {0.86, 0.0}};
    QPolygonF polygon;
    for (const QPointF& corner : kCorners)
        polygon << QPointF(box.left() + corner.x() * box.width(), box.top() + corner.y() * box.height());
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

QPainterPath trayPlugPath(const QRectF& box) {
    const double unitX = box.width();
    const double unitY = box.height();
    const auto part = [&](double x, double y, double width, double height) {
        return QRectF(box.left() + x * unitX, box.top() + y * unitY, width * unitX, height * unitY);
    };
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const double prong = std::max(1.0, std::round(unitX * 0.2)) / unitX;
    path.addRect(part(0.2, 0.0, prong, 0.34));
    path.addRect(part(0.8 - prong, 0.0, prong, 0.34));
    const QRectF body = part(0.0, 0.28, 1.0, 0.44);
    path.addRoundedRect(body, body.height() * 0.35, body.height() * 0.35);
    path.addRect(part(0.5 - 0.17, 0.6, 0.34, 0.4));
    return path.simplified();
}

const QList<int>& TrayIcon::pixelSizes() {
    static const QList<int> sizes = [] {
        QList<int> list;
        for (int size : {16, 22, 24, 32, 48, 64}) {
            for (int pixels : {size, 2 * size}) {
                if (!list.contains(pixels)) list.append(pixels);
            }
        }
        std::sort(list.begin(), list.end());
        return list;
    }();
    return sizes;
}

QString TrayIcon::text(int pixels) const {
    if (!showsText) return {};
    QString first = firstText(label);
    if (pixels <= TrayIconMetrics{}.dropsPercentAtOrBelow && first.endsWith(kPercentSign)) first.chop(1);
    return first;
}

QImage TrayIcon::render(int pixels) const {
    if (pixels <= 0) return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    const TrayIconMetrics metrics;
    const QString shown = text(pixels);
    const TrayIconLayout layout = layOutTrayIcon(pixels, showsGauge(styleOf(label), showsText), !shown.isEmpty(),
                                                 label.keepAwakeActive, showsMark(label), metrics);
    const Colors colors = colorsFor(label, groundUnknown);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!layout.gauge.isEmpty()) paintGauge(painter, layout.gauge, label, colors, pixels, metrics);
    if (!layout.mug.isEmpty()) {
        const QString mug = QStringLiteral("mug.fill");
        drawSymbolWithHalo(painter, mug, fitSymbol(mug, layout.mug), colors.foreground, colors.halo,
                           metrics.haloPixels);
    }
    if (!layout.text.isEmpty()) paintText(painter, layout.text, shown, colors, metrics, groundUnknown);
    return image;
}

QString TrayIcon::cacheKey() const {
    const std::optional<BatterySnapshot>& snapshot = label.snapshot;
    const std::optional<DynamicColor> tint = label.tint();
    QStringList parts;
    parts << QString::number(static_cast<int>(styleOf(label)));
    parts << (snapshot ? QString::number(snapshot->percent) : QStringLiteral("none"));
    parts << QString::number(snapshot && snapshot->isCharging) << QString::number(snapshot && snapshot->isPluggedIn);
    parts << QString::number(label.keepAwakeActive) << QString::number(label.colorScheme == Appearance::Dark);
    parts << (tint ? tint->resolve(label.colorScheme).name(QColor::HexArgb) : QString());
    parts << (showsText ? text(TrayIconMetrics{}.dropsPercentAtOrBelow + 1) : QString());
    parts << QString::number(groundUnknown);
    return parts.join(kSeparator);
}

QList<QImage> TrayIcon::renderSet() const {
    static QCache<QString, QList<QImage>> cache(kCachedSets);
    const QString key = cacheKey();
    if (const QList<QImage>* found = cache.object(key)) return *found;
    auto set = std::make_unique<QList<QImage>>();
    for (int pixels : pixelSizes()) {
        QImage image = render(pixels);
        if (image.isNull()) return {};
        set->append(std::move(image));
    }
    const QList<QImage> result = *set;
    cache.insert(key, set.release());
    return result;
}
