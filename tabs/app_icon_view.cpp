/*
 * Paints the application icon: a body with continuous corners, its shadow, a diagonal background,
 * a light from the top, the glyph of the chosen style and a border. The widget's paintEvent and
 * other callers share the static paint, which moves the origin to the middle of the body before it
 * calls paintGlyph. The glyph painters therefore place their parts in points from the centre, with
 * y growing downwards. They paint back to front, so the order of their calls decides what covers
 * what. Nothing is cached between paints.
 */
#include "tabs/app_icon_view.h"

#include "ui/blur_layer.h"
#include "ui/dynamic_color.h"
#include "ui/palette.h"
#include "ui/symbols.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Glyph drawings are placed by the point size of the symbol they stand for; a symbol drawn as
// text stands this high for each point of its size.
constexpr double kBoltHeightPerPoint = 0.8;
constexpr double kLaptopHeightPerPoint = 0.62;
const QString kBolt = QStringLiteral("bolt.fill");
const QString kLaptop = QStringLiteral("laptopcomputer");

// The body.
constexpr double kBorderWidth = 2;
const Shadow kBodyShadow{Palette::appIconShadow, 42, {0, 28}};
// The light from the top, in shares of the body and in points.
constexpr double kLightCentreX = 0.5;
constexpr double kLightCentreY = 0.1;
constexpr double kLightStartRadius = 8;
// The share and the figure are tied together: 0.8 of a body of 824 is 659.2. Another body size
// needs a new number here.
constexpr double kLightEndRadius = 659.2;  // 0.8 of the body

// How far a continuous corner reaches along each side, for each point of its radius, and the
// control points of its three curves (the corner of a rectangle whose top-right corner is at the
// origin, x to the left and y down, in radii).
constexpr double kCornerReach = 1.52866483;
constexpr double kCorner[] = {1.08849323, 0.86840689, 0.63149399, 0.07491100, 0.37282392, 0.16905899};


QColor white(double opacity) {
    return withOpacity(Palette::white, opacity);
}
QColor black(double opacity) {
    return withOpacity(Palette::black, opacity);
}

// A w × h box whose centre is `offset` from the origin (the centre of the layer it belongs to).
QRectF centred(double width, double height, QPointF offset = {}) {
    return {offset.x() - width / 2, offset.y() - height / 2, width, height};
}

QLinearGradient topToBottom(const QRectF& box, const QList<QColor>& colors) {
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    for (qsizetype index = 0; index < colors.size(); ++index)
        gradient.setColorAt(colors.size() == 1 ? 0 : static_cast<double>(index) / (colors.size() - 1), colors[index]);
    return gradient;
}

// Reuses the even stops of topToBottom and only moves the end points to opposite corners.
QLinearGradient diagonal(const QRectF& box, const QList<QColor>& colors) {
    QLinearGradient gradient = topToBottom(box, colors);
    gradient.setStart(box.topLeft());
    gradient.setFinalStop(box.bottomRight());
    return gradient;
}

// Half the shorter side as radius makes the short ends full half circles: a 96 × 26 bar gets 13,
// and a square box becomes a circle.
QPainterPath capsule(const QRectF& box) {
    QPainterPath path;
    const double radius = std::min(box.width(), box.height()) / 2;
    path.addRoundedRect(box, radius, radius);
    return path;
}

QPainterPath rounded(const QRectF& box, double radius) {
    return AppIconView::continuousRoundedRect(box, radius);
}

// A line of `width` drawn inside the edge of the rounded rectangle `box`.
void strokeBorder(QPainter& painter, const QRectF& box, double radius, double width, const QColor& color) {
    // Qt centres a pen on its path, so the path is moved in by half the width to keep the whole
    // line inside the box. The radius shrinks by the same amount to stay parallel to the outer
    // edge: width 18 and radius 120 give an inset of 9 and a radius of 111.
    const double half = width / 2;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    painter.drawPath(rounded(box.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));
    painter.restore();
}

// The same shape again, filled from its top (`color`) to its middle (clear).
void glossToMiddle(QPainter& painter, const QPainterPath& shape, const QRectF& box, const QColor& color) {
    // Past its end a Qt gradient continues with the last stop by default, so the lower half of the
    // shape stays clear although the whole shape is filled.
    QLinearGradient gradient(box.topLeft(), QPointF(box.left(), box.center().y()));
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, QColor(color.red(), color.green(), color.blue(), 0));
    painter.fillPath(shape, gradient);
}

// "bolt.fill" at `pointSize`, centred on the origin, with its shadows.
void paintBolt(QPainter& painter, double pointSize, const QList<QColor>& colors, const QList<Shadow>& shadows) {
    // The height follows from the point size, 168 giving 134.4, and the box serves both for
    // placing the symbol and for its gradient. A caller that wants the bolt elsewhere translates
    // the painter first, as paintPremiumBattery does.
    const QSizeF size = Symbols::size(kBolt, pointSize * kBoltHeightPerPoint);
    const QRectF box = centred(size.width(), size.height());
    paintWithShadows(painter, box, shadows,
                     [&](QPainter& layer) { Symbols::drawPalette(layer, kBolt, box, topToBottom(box, colors), {}); });
}

// A lying battery, painted as a blurred shade, the body, its border, the charge, the terminal, the
// gloss and the bolt. The charge is 64 smaller in both directions, which leaves a frame of 32 on
// each side.
void paintGraphite(QPainter& painter) {
    constexpr double w = 500;
    constexpr double h = 250;
    const QRectF body = centred(w, h);
    paintBlurred(painter, body.translated(0, 40), 34,
                 [&](QPainter& layer) { layer.fillPath(rounded(body.translated(0, 40), 64), black(0.30)); });
    painter.fillPath(rounded(body, 62), topToBottom(body, {Palette::appIconGraphiteBodyTop,
                                                           Palette::appIconGraphiteBodyBottom}));
    strokeBorder(painter, body, 62, 3, white(0.22));
    const QRectF charge = centred(w - 64, h - 64);
    paintWithShadows(
        painter, charge, {{withOpacity(Palette::appIconChargeGlow, 0.55), 26, {}}}, [&](QPainter& layer) {
            layer.fillPath(rounded(charge, 42),
                           topToBottom(charge, {Palette::appIconChargeTop, Palette::appIconChargeBottom}));
        });
    // The terminal's centre is at x 270 and it is 28 wide, so it starts at 256, a gap of 6 from
    // the body's right edge at 250.
    painter.fillPath(capsule(centred(28, 84, {w / 2 + 20, 0})), white(0.85));
    // The gloss is centred at y -67 and 90 high, so it runs from -112 to -22, starting 13 below
    // the body's top edge.
    const QRectF gloss = centred(w - 80, 90, {0, 58 - h / 2});
    painter.save();
    // Soft light blends with what is already painted, so the gloss has to follow the body and the
    // charge. The restore ends that mode before the bolt, which is painted normally.
    painter.setCompositionMode(QPainter::CompositionMode_SoftLight);
    painter.fillPath(rounded(gloss, 44), topToBottom(gloss, {white(0.5), white(0)}));
    painter.restore();
    paintBolt(painter, 168, {white(1)}, {{black(0.25), 10, {0, 4}}});
}

void paintRing(QPainter& painter) {
    constexpr double t = 74;
    constexpr double d = 470;
    constexpr double kFilled = 0.78;
    constexpr double kTopDegrees = 90;  // Qt counts angles anticlockwise from three o'clock
    const QRectF circle = centred(d, d);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the circle, so a diameter of 470 with a width of 74 reaches 544
    // across. The box given for the glow below is widened by 37 on each side for the same reason.
    painter.setPen(QPen(white(0.12), t));
    painter.drawEllipse(circle);
    painter.restore();
    paintWithShadows(painter, circle.adjusted(-t / 2, -t / 2, t / 2, t / 2),
                     {{withOpacity(Palette::appIconChargeGlow, 0.5), 22, {}}}, [&](QPainter& layer) {
                         QPainterPath arc;
                         // Without this move, arcTo would first draw a line from the path's start
                         // at the origin to the beginning of the arc.
                         arc.arcMoveTo(circle, kTopDegrees);
                         // A negative sweep runs clockwise in Qt: 0.78 of the circle is 280.8
                         // degrees from the top. The round caps add another 37 points beyond each
                         // end.
                         arc.arcTo(circle, kTopDegrees, -kFilled * 360);
                         const QLinearGradient gradient =
                             diagonal(circle, {Palette::appIconRingArcStart, Palette::appIconRingArcEnd});
                         layer.setBrush(Qt::NoBrush);
                         layer.setPen(QPen(QBrush(gradient), t, Qt::SolidLine, Qt::RoundCap));
                         layer.drawPath(arc);
                     });
    paintBolt(painter, 200, {white(1), Palette::appIconRingBoltBottom}, {{black(0.30), 14, {0, 6}}});
}

// A standing battery shown only as an outline. The cap's centre is 26 above the top edge at -270
// and the cap is 26 high, so it ends at -283 and leaves a gap of 13. The bolt is 256 high and
// comes last.
void paintEclipse(QPainter& painter) {
    constexpr double w = 360;
    constexpr double h = 540;
    strokeBorder(painter, centred(w, h), 120, 18, white(0.85));
    painter.fillPath(capsule(centred(96, 26, {0, -26 - h / 2})), white(0.85));
    paintBolt(painter, 320, {Palette::appIconEclipseBoltTop, Palette::appIconEclipseBoltBottom},
              {{Palette::appIconEclipseBoltGlow, 40, {}}, {black(0.25), 12, {0, 6}}});
}

// The battery on the laptop's screen, centred on the origin.
void paintScreenBattery(QPainter& painter) {
    constexpr double w = 300;
    constexpr double h = 148;
    const QRectF body = centred(w, h);
    paintWithShadows(
        painter, body, {{withOpacity(Palette::appIconChargeGlow, 0.60), 22, {}}}, [&](QPainter& layer) {
            layer.fillPath(rounded(body, 40),
                           topToBottom(body, {Palette::appIconChargeTop, Palette::appIconChargeBottom}));
            strokeBorder(layer, body, 40, 5, white(0.92));
        });
    // Centred at x 164 and 18 wide, the terminal begins at 155, which is 5 beyond the body's edge.
    // These are sizes before the scaling in paintMacbook.
    painter.fillPath(capsule(centred(18, 56, {w / 2 + 14, 0})), white(1));
    paintBolt(painter, 92, {white(1)}, {{black(0.20), 6, {0, 3}}});
}

// Only the laptop symbol follows laptopSize. The strip, the small light and the battery have fixed
// places and sizes, so another laptopSize changes how they sit on the screen.
void paintMacbook(QPainter& painter, double laptopSize) {
    constexpr double kScreenBatteryScale = 1.18;
    const QSizeF size = Symbols::size(kLaptop, laptopSize * kLaptopHeightPerPoint);
    const QRectF laptop = centred(size.width(), size.height());
    paintWithShadows(painter, laptop, {{black(0.35), 22, {0, 14}}}, [&](QPainter& layer) {
        Symbols::drawPalette(layer, kLaptop, laptop,
                             topToBottom(laptop, {Palette::appIconLaptopTop, Palette::appIconLaptopBottom}),
                             Palette::appIconLaptopScreen);
    });
    painter.fillPath(rounded(centred(506, 16, {0, -150}), 3), white(0.07));
    painter.fillPath(capsule(centred(11, 11, {226, -150})), Palette::appIconLaptopLight);
    painter.save();
    // Translating before scaling keeps the shift at 6 points; in the other order it would be
    // scaled too. The scale makes the 300 × 148 battery body 354 × 174.64.
    painter.translate(0, 6);
    painter.scale(kScreenBatteryScale, kScreenBatteryScale);
    paintScreenBattery(painter);
    painter.restore();
}

void paintPremiumBattery(QPainter& painter, QPointF centre) {
    constexpr double w = 496;
    constexpr double h = 252;
    const QRectF body = centred(w, h, centre);
    paintBlurred(painter, body.translated(0, 32), 40,
                 [&](QPainter& layer) { layer.fillPath(rounded(body.translated(0, 32), 66), black(0.22)); });
    painter.fillPath(rounded(body, 64), topToBottom(body, {white(1), Palette::appIconPremiumBodyBottom}));
    // The sheen covers half the height left after a margin of 40, which is 106. Its centre lies 53
    // - 126 + 12 = -61 from the battery's centre, so its top edge is 12 below the body's top edge.
    const QRectF sheen = centred(w - 40, (h - 40) / 2, centre + QPointF(0, (h - 40) / 4 - h / 2 + 12));
    painter.save();
    // Plus adds the sheen's light to the colours below, at half strength through the opacity. Both
    // settings end with the restore, before the charge is painted.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setOpacity(0.5);
    painter.fillPath(rounded(sheen, 52), topToBottom(sheen, {white(0.9), white(0)}));
    painter.restore();
    const QRectF charge = centred(w - 72, h - 72, centre);
    const QPainterPath chargeShape = rounded(charge, 44);
    painter.fillPath(chargeShape, topToBottom(charge, {Palette::appIconPremiumChargeTop,
                                                       Palette::appIconPremiumChargeBottom}));
    glossToMiddle(painter, chargeShape, charge, white(0.35));
    painter.fillPath(capsule(centred(28, 88, centre + QPointF(w / 2 + 22, 0))),
                     Palette::appIconPremiumTerminal);
    painter.save();
    // paintBolt draws around the origin, so the origin is moved to the battery's centre for this
    // call only.
    painter.translate(centre);
    paintBolt(painter, 124, {white(1)}, {{Palette::appIconPremiumBoltShadow, 8, {0, 3}}});
    painter.restore();
}

void paintKeyboard(QPainter& painter, QPointF centre) {
    constexpr double kKey = 60;
    constexpr double kKeyGap = 26;
    const QRectF plate = centred(560, 104, centre);
    painter.fillPath(rounded(plate, 32), white(0.20));
    strokeBorder(painter, plate, 32, 2, white(0.30));
    const QColor keys[] = {Palette::appIconKeyRed, Palette::appIconKeyYellow, Palette::appIconKeyGreen,
                           Palette::appIconKeyBlue, Palette::appIconKeyPurple};
    const double count = std::size(keys);
    // The row is centred by its full length: five keys of 60 and four gaps of 26 make 404. With
    // the plate centred at 0, the first key's centre is at -202 + 30 = -172, and the next ones
    // follow in steps of 86 up to 172.
    double x = centre.x() - (count * kKey + (count - 1) * kKeyGap) / 2 + kKey / 2;
    for (const QColor& color : keys) {
        QColor faded = color;
        faded.setAlphaF(0.96F);
        const QRectF cap = centred(kKey, kKey, {x, centre.y()});
        paintWithShadows(painter, cap, {{black(0.18), 5, {0, 3}}}, [&](QPainter& layer) {
            const QPainterPath shape = rounded(cap, 18);
            layer.fillPath(shape, topToBottom(cap, {faded, color}));
            glossToMiddle(layer, shape, cap, white(0.45));
        });
        x += kKey + kKeyGap;
    }
}

void paintPremium(QPainter& painter) {
    // A column framed to the body: a flexible space, the battery's 252 pt frame, a gap of 92, the
    // 104 pt keyboard and 86 pt at the bottom.
    constexpr double kBatteryFrame = 252;
    // The frame height of 252 and the keyboard height of 104 repeat the sizes used in
    // paintPremiumBattery and paintKeyboard, so they have to change together.
    constexpr double kGap = 92;
    constexpr double kKeyboard = 104;
    constexpr double kBottom = 86;
    // The flexible space takes what is left: 824 - 252 - 92 - 104 - 86 = 290. Measured from the
    // body's centre, the battery's centre then falls at -412 + 290 + 126 = 4 and the keyboard's at
    // 4 + 126 + 92 + 52 = 274.
    const double top = AppIconView::kBodySize - kBatteryFrame - kGap - kKeyboard - kBottom;
    const double bodyTop = -AppIconView::kBodySize / 2;
    const double batteryCentre = bodyTop + top + kBatteryFrame / 2;
    const double keyboardCentre = batteryCentre + kBatteryFrame / 2 + kGap + kKeyboard / 2;
    paintPremiumBattery(painter, {0, batteryCentre});
    paintKeyboard(painter, {0, keyboardCentre});
}

// Expects the origin at the centre of the body. The laptop size matters to the Macbook style
// alone.
void paintGlyph(QPainter& painter, IconStyle style, double laptopSize) {
    switch (style) {
        case IconStyle::Graphite:
            return paintGraphite(painter);
        case IconStyle::Ring:
            return paintRing(painter);
        case IconStyle::Eclipse:
            return paintEclipse(painter);
        case IconStyle::Macbook:
            return paintMacbook(painter, laptopSize);
        case IconStyle::Premium:
            return paintPremium(painter);
    }
}

// The list goes to diagonal, which spaces its colours evenly, so the middle colour of Premium lies
// halfway between the top-left and bottom-right corners.
QList<QColor> backgroundColors(IconStyle style) {
    switch (style) {
        case IconStyle::Graphite:
        case IconStyle::Macbook:
            return {Palette::appIconGraphiteTop, Palette::appIconGraphiteBottom};
        case IconStyle::Ring:
            return {Palette::appIconRingTop, Palette::appIconRingBottom};
        case IconStyle::Eclipse:
            return {Palette::appIconEclipseTop, Palette::appIconEclipseBottom};
        case IconStyle::Premium:
            return {Palette::violet, Palette::whatsNewWashIndigo, Palette::whatsNewWashBlue};
    }
    return {};
}

}  // namespace

AppIconView::AppIconView(IconStyle style, double canvas, double laptopSize, QWidget* parent)
    : QWidget(parent), style_(style), canvas_(canvas), laptopSize_(laptopSize) {
    setObjectName("app-icon");
    // Leaves the canvas around the body and its shadow transparent instead of filling it with the
    // widget's background.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
}

QSize AppIconView::sizeHint() const {
    // Rounds up so that a fractional canvas is not cut off at the right and bottom.
    const int side = static_cast<int>(std::ceil(canvas_));
    return {side, side};
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Paints for the stored canvas, not the widget's current size, so a layout that enlarges the
    // widget does not enlarge the icon.
    paint(painter, style_, canvas_, laptopSize_);
}

// The body keeps its size and only its margin varies: a canvas of 1024 leaves 100 on each side of
// a body of 824. A canvas smaller than the body gives a negative margin, and the body then runs
// past the edges.
QRectF AppIconView::bodyRect(double canvas) {
    const double margin = (canvas - kBodySize) / 2;
    return {margin, margin, kBodySize, kBodySize};
}

// The names are matched exactly, so a word in another case also ends at Graphite.
IconStyle AppIconView::styleForWord(const QString& word) {
    return IconStyles::fromRaw(word).value_or(IconStyle::Graphite);
}

void AppIconView::paint(QPainter& painter, IconStyle style, double canvas, double laptopSize) {
    const QRectF body = bodyRect(canvas);
    const QPainterPath shape = continuousRoundedRect(body, kCornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintWithShadows(painter, body, {kBodyShadow}, [&](QPainter& layer) {
        layer.save();
        // Keeps the glyph, with its glows and shades, inside the rounded body.
        layer.setClipPath(shape);
        layer.fillPath(shape, diagonal(body, backgroundColors(style)));
        const QPointF lightCentre(body.left() + kLightCentreX * body.width(), body.top() + kLightCentreY * body.height());
        // The outer circle is given first and the focal circle second. Stop 0 therefore belongs to
        // the small radius of 8 and stop 1, clear, to 659.2. The centre is 82.4 below the body's
        // top edge.
        QRadialGradient light(lightCentre, kLightEndRadius, lightCentre, kLightStartRadius);
        light.setColorAt(0, Palette::appIconLight);
        light.setColorAt(1, white(0));
        layer.fillPath(shape, light);
        layer.translate(body.center());
        paintGlyph(layer, style, laptopSize);
        // Ends the clip and the shift of the origin. The border needs this because its box is in
        // canvas coordinates, and coming last it lies over the glyph.
        layer.restore();
        strokeBorder(layer, body, kCornerRadius, kBorderWidth, Palette::appIconBorder);
    });
    painter.restore();
}

QPainterPath AppIconView::continuousRoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    const double r = std::max(0.0, radius);
    const double shortest = std::min(rect.width(), rect.height());
    // Each curve reaches about 1.53 radii along a side, so two corners need about 3.06 radii of
    // the shorter side. Where that does not fit, ordinary round corners are used, with the radius
    // limited to half that side. The 90 high gloss of Graphite with radius 44 would need 134.5, so
    // it gets plain corners of 44.
    if (r * kCornerReach * 2 > shortest) {
        const double plain = std::min(r, shortest / 2);
        path.addRoundedRect(rect, plain, plain);
        return path;
    }
    // One corner's curves, in radii from the corner along its two sides; turned for each corner.
    const auto [c1, c2, c3, c4, c5, c6] = kCorner;
    // Draws the straight side up to the corner and then three curves. The third mirrors the first
    // across the corner's diagonal and the middle one is its own mirror image, which is why six
    // numbers are enough. With a radius of 100 the curve leaves the side 152.9 before the corner.
    const auto corner = [&](QPointF at, QPointF along, QPointF across) {
        // `along` points back along the side the path arrives on, `across` along the side it leaves on.
        const auto p = [&](double a, double b) { return at + along * (a * r) + across * (b * r); };
        path.lineTo(p(kCornerReach, 0));
        path.cubicTo(p(c1, 0), p(c2, 0), p(c3, c4));
        path.cubicTo(p(c5, c6), p(c6, c5), p(c4, c3));
        path.cubicTo(p(0, c2), p(0, c1), p(0, kCornerReach));
    };
    // Starts just after the top-left corner and goes clockwise. The corners must keep this order,
    // because each one begins with a line from the end of the one before. The top-left corner
    // comes last and ends at the starting point.
    path.moveTo(rect.left() + kCornerReach * r, rect.top());
    corner(rect.topRight(), {-1, 0}, {0, 1});
    corner(rect.bottomRight(), {0, -1}, {-1, 0});
    corner(rect.bottomLeft(), {1, 0}, {0, -1});
    corner(rect.topLeft(), {0, 1}, {1, 0});
    path.closeSubpath();
    return path;
}
