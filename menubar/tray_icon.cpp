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

Colors colorsFor(const MenuBarLabel& label) {
    const Appearance look = label.colorScheme;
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

    // The digits take the whole body; the green level says it charges.
    if (solid && paintNumberInside(painter, inner, fillWidth, snapshot->percent, colors, metrics)) return;
    // The bolt or plug as tall as the body, over the outline, in the text's colour on its rim (a
    // white glyph over an empty track is lost on a light panel).
    if (snapshot->isCharging || snapshot->isPluggedIn) {
        const QString symbol = snapshot->isCharging ? QStringLiteral("bolt.fill") : QStringLiteral("powerplug.fill");
        drawSymbolWithHalo(painter, symbol, fitSymbol(symbol, body), colors.glyph, colors.halo, metrics.haloPixels);
    }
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
        case IconStyle::None:
            paintBattery(painter, area, label, colors, pixels, metrics);
            return;
    }
}

// The text as large as the box allows: its digits' height fills the box unless its width does not
// fit, and then it is centred in the box's height.
void paintText(QPainter& painter, const QRectF& box, const QString& text, const Colors& colors,
               const TrayIconMetrics& metrics) {
    const QFont font = fittedFont(text, box.size(), QFont::Bold);
    if (font.pixelSize() <= 0) return;
    fillWithHalo(painter, centredText(text, font, box), colors.text, colors.halo, metrics.haloPixels);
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

TrayIconLayout layOutTrayIcon(int pixels, bool showsGauge, bool showsText, bool showsMug,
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
    const double rowHeight =
        std::round(side * (showsText ? metrics.gaugeRowWithText : metrics.gaugeRowAlone));
    const double rowTop = showsText ? content.top() : std::round(content.center().y() - rowHeight / 2);
    QRectF row(content.left(), rowTop, content.width(), rowHeight);
    if (showsMug) {
        const double mugWidth = rowHeight;
        const double gap = showsGauge ? atLeastOnePixel(side * metrics.rowGap) : 0.0;
        const double left = showsGauge ? row.right() - mugWidth : row.center().x() - mugWidth / 2;
        layout.mug = QRectF(left, row.top(), mugWidth, rowHeight);
        row.setRight(row.right() - mugWidth - gap);
    }
    if (showsGauge) layout.gauge = row;
    if (showsText) {
        const double top = rowTop + rowHeight + atLeastOnePixel(side * metrics.rowGap);
        layout.text = QRectF(content.left(), top, content.width(), content.bottom() - top);
    }
    return layout;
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
    TrayIconMetrics metrics;
    if (styleOf(label) == IconStyle::Inside) metrics.gaugeRowAlone = metrics.numberGaugeRowAlone;
    const QString shown = text(pixels);
    const TrayIconLayout layout =
        layOutTrayIcon(pixels, showsGauge(styleOf(label), showsText), !shown.isEmpty(), label.keepAwakeActive, metrics);
    const Colors colors = colorsFor(label);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!layout.gauge.isEmpty()) paintGauge(painter, layout.gauge, label, colors, pixels, metrics);
    if (!layout.mug.isEmpty()) {
        const QString mug = QStringLiteral("mug.fill");
        drawSymbolWithHalo(painter, mug, fitSymbol(mug, layout.mug), colors.foreground, colors.halo,
                           metrics.haloPixels);
    }
    if (!layout.text.isEmpty()) paintText(painter, layout.text, shown, colors, metrics);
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
