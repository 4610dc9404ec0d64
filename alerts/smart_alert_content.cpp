/*
 * Lays out and paints the body of an alert card. layOut turns the texts and metrics into a card
 * size and positions, breaking the title and detail with wrap; paint takes that layout, moves the
 * painter to the card's corner and draws the tile, the symbol and the two text blocks. The widget
 * is a thin shell over the same static functions, so a caller can paint a card without a widget.
 * The only shared state is a short per-thread list of recent layouts. Positions are in points,
 * relative to the card's top-left corner.
 */
#include "alerts/smart_alert_content.h"

#include "alerts/island_shadows.h"
#include "alerts/liquid_shape.h"
#include "ui/blur_layer.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/symbols.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

using Metrics = SmartAlertContent::Metrics;

// Multiplied with the next constant when the glow is drawn: 0.45 × 0.5 gives 0.225.
constexpr double kGlowOpacity = 0.45;
constexpr double kGlowLayerOpacity = 0.5;
constexpr double kLiquidTopOpacity = 0.92;
constexpr double kLiquidShadowOpacity = 0.7;
constexpr double kPercentSignOpacity = 0.7;

QFont titleFont(const Metrics& m) {
    return interfaceFont(m.titleSize, QFont::DemiBold);
}
QFont detailFont(const Metrics& m) {
    return interfaceFont(m.detailSize, QFont::Normal);
}

// drawText takes a baseline, not a top edge, so the first line starts one ascent below topLeft.
void drawBlock(QPainter& painter, const SmartAlertContent::TextBlock& block, const QFont& font,
               const QPointF& topLeft, const QColor& color) {
    painter.setFont(font);
    painter.setPen(color);
    double y = topLeft.y() + block.ascent;
    for (const QString& line : block.lines) {
        painter.drawText(QPointF(topLeft.x(), y), line);
        y += block.lineHeight;
    }
}

void paintTile(QPainter& painter, const QRectF& tile, const SmartAlert& alert, double fill,
               const Metrics& m) {
    const QColor tint = Palette::alertTint(alert);
    // The tile frame is wider than the body: by default the body takes 100 points, then come a gap
    // of 2 and a cap of 4, which leaves 2 of the 108 free.
    const QRectF body(tile.topLeft(), m.tileBody);
    const double radius = m.tileCornerRadius;

    // The glow behind the glass: the body's shape in the tint, blurred where it lies.
    paintRoundedShadows(painter, body, radius,
                        {{withOpacity(tint, kGlowOpacity * kGlowLayerOpacity), m.glowRadius, {}}});

    // The glass body.
    QLinearGradient glass(body.topLeft(), body.bottomLeft());
    glass.setColorAt(0, Palette::islandTileGlassTop);
    glass.setColorAt(1, Palette::islandTileGlassBottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glass);
    painter.drawRoundedRect(body, radius, radius);
    // A pen is centred on its path, so the path is moved in by half the rim. At 1.5 points that is
    // 0.75, and the radius drops from 15 to 14.25, which keeps the rim's outer edge on the body's
    // edge.
    const double half = m.tileRimWidth / 2;
    painter.setPen(QPen(Palette::islandTileRim, m.tileRimWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body.adjusted(half, half, -half, -half), radius - half, radius - half);

    // The liquid, clipped to the inner rounded rectangle, with its glow.
    const QRectF inner = body.adjusted(m.liquidInset, m.liquidInset, -m.liquidInset, -m.liquidInset);
    const double level = SmartAlertContent::liquidLevel(alert.percent, fill);
    // The string names what makes this drawing differ from another: the tint with its alpha, and
    // the level. Seventeen significant digits tell any two doubles apart, so close levels of a
    // rising liquid get different strings.
    paintWithKeptShadows(
        painter, inner, {{withOpacity(tint, kLiquidShadowOpacity), m.liquidShadowRadius, QPointF()}},
        QStringLiteral("alert liquid %1 %2").arg(tint.name(QColor::HexArgb)).arg(level, 0, 'g', 17),
        [&](QPainter& p) {
            QPainterPath clip;
            clip.addRoundedRect(inner, m.liquidCornerRadius, m.liquidCornerRadius);
            p.setClipPath(clip);
            // The path is built from a size alone, then moved to where the liquid lies.
            const QPainterPath liquid = LiquidShape::path(level, inner.size()).translated(inner.topLeft());
            QLinearGradient colour(inner.topLeft(), inner.bottomLeft());
            colour.setColorAt(0, withOpacity(tint, kLiquidTopOpacity));
            colour.setColorAt(1, tint);
            p.fillPath(liquid, colour);
            // The gradient ends at mid-height and stays transparent below it, so the sheen shows
            // only in the upper half.
            QLinearGradient sheen(inner.topLeft(), QPointF(inner.left(), inner.center().y()));
            sheen.setColorAt(0, Palette::islandLiquidSheen);
            sheen.setColorAt(1, Qt::transparent);
            p.fillPath(liquid, sheen);
        });

    // The cap.
    const QRectF cap(body.right() + m.capGap, body.center().y() - m.cap.height() / 2, m.cap.width(),
                     m.cap.height());
    // A corner radius of half the cap's width rounds both ends fully.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::islandTileCap);
    painter.drawRoundedRect(cap, m.cap.width() / 2, m.cap.width() / 2);

    // The percent over the body.
    const QFont percentFont = interfaceFont(m.percentSize, QFont::ExtraBold);
    const QFont signFont = interfaceFont(m.percentSignSize, QFont::ExtraBold);
    const QString percent = QString::number(alert.percent);
    const QFontMetricsF percentMetrics(percentFont);
    const QFontMetricsF signMetrics(signFont);
    const QSizeF bolt = alert.charging ? Symbols::size(QStringLiteral("bolt.fill"), m.boltSize) : QSizeF();
    const double percentWidth = percentMetrics.horizontalAdvance(percent);
    const double signWidth = signMetrics.horizontalAdvance(QStringLiteral("%"));
    // The label is centred as one piece, so the bolt and its spacing count only while charging.
    const double labelWidth =
        (alert.charging ? bolt.width() + m.labelSpacing : 0) + percentWidth + m.labelSpacing + signWidth;
    const double midY = body.center().y();
    const QRectF labelBounds(body.center().x() - labelWidth / 2, midY - percentMetrics.height() / 2,
                             labelWidth, percentMetrics.height());
    // Here the string holds the digits, the bolt flag and both fonts, since each changes the
    // glyphs that are drawn.
    paintWithKeptShadows(
        painter, labelBounds, {{Palette::islandLabelShadow, m.labelShadowRadius, QPointF()}},
        QStringLiteral("alert label %1 %2 %3 %4")
            .arg(percent)
            .arg(alert.charging)
            .arg(percentFont.key(), signFont.key()),
        [&](QPainter& p) {
            double x = labelBounds.left();
            if (alert.charging) {
                Symbols::draw(p, QStringLiteral("bolt.fill"),
                              QRectF(QPointF(x, midY - bolt.height() / 2), bolt), Palette::islandText);
                x += bolt.width() + m.labelSpacing;
            }
            p.setPen(Palette::islandText);
            p.setFont(percentFont);
            // Centres the font's full height on the middle line, then goes down by the ascent to
            // reach the baseline.
            p.drawText(QPointF(x, midY - percentMetrics.height() / 2 + percentMetrics.ascent()), percent);
            x += percentWidth + m.labelSpacing;
            p.setFont(signFont);
            // Multiplied with the current opacity, so a painter that is already faded stays faded.
            p.setOpacity(p.opacity() * kPercentSignOpacity);
            p.drawText(
                QPointF(x, midY - signMetrics.height() / 2 + signMetrics.ascent() - m.percentSignRaise),
                QStringLiteral("%"));
        });
}

}  // namespace

// Lets QTextLayout find the breaks and copies each line's text out of it. maxLines must be at
// least 1: the test for the last line is an equality, so zero would never match and the text would
// take as many lines as it needs.
SmartAlertContent::TextBlock SmartAlertContent::wrap(const QString& text, const QFont& font, double width,
                                                     int maxLines) {
    const QFontMetricsF metrics(font);
    TextBlock block;
    block.lineHeight = metrics.height();
    block.ascent = metrics.ascent();
    // An empty text has no lines and a height of 0, yet its ascent is set, which the symbol's
    // baseline needs.
    if (text.isEmpty()) return block;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before textLength is read, because it decides where the line
        // breaks.
        line.setLineWidth(width);
        if (block.lines.size() + 1 == maxLines) {
            // The last line takes the rest of the text, cut with an ellipsis when it does not fit.
            const QString rest = text.mid(line.textStart()).trimmed();
            block.lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        block.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return block;
}

// Returns a kept layout when everything the layout depends on is equal, otherwise makes one. A new
// input to layOutNow has to join the comparison too, or stale positions come back. The percent is
// left out because it moves nothing.
SmartAlertContent::Layout SmartAlertContent::layOut(const SmartAlert& alert, const Metrics& m) {
    // Breaking the texts into lines shapes them, and the island lays out the same card at every
    // frame while it moves: the last few layouts are kept.
    struct Kept {
        QString title, detail, symbol;
        QFont titleFont, detailFont;
        Metrics metrics;
        Layout layout;
    };
    constexpr qsizetype kKeptLayouts = 4;
    // One list per thread, so no lock is needed.
    thread_local QList<Kept> kept;
    const QFont title = titleFont(m), detail = detailFont(m);
    const QString symbol = alert.symbol();
    for (qsizetype index = 0; index < kept.size(); ++index) {
        const Kept& entry = kept.at(index);
        if (entry.title == alert.title && entry.detail == alert.detail && entry.symbol == symbol &&
            entry.metrics == m && entry.titleFont == title && entry.detailFont == detail) {
            // The list runs from the most to the least recently used. Moving shifts its elements,
            // so the result is read from the front and not through entry.
            kept.move(index, 0);
            return kept.front().layout;
        }
    }
    const Layout layout = layOutNow(alert, m);
    kept.prepend({alert.title, alert.detail, symbol, title, detail, m, layout});
    if (kept.size() > kKeptLayouts) kept.removeLast();
    return layout;
}

// Centres the tile and the text column on one middle line. With texts shorter than the 47-point
// tile, the default card is 47 + 30 = 77 high, its middle lies at 38.5, the tile's top at 15, and
// the texts start at 16 + 108 + 16 = 140.
SmartAlertContent::Layout SmartAlertContent::layOutNow(const SmartAlert& alert, const Metrics& m) {
    Layout layout;
    const QSizeF symbol = Symbols::size(alert.symbol(), m.symbolSize);
    // The title shares its row with the symbol; the detail has the full width, by default 358 - 16
    // - 22 - 108 - 32 = 180 points.
    const double titleWidth = m.textWidth() - symbol.width() - m.symbolToTitle;
    layout.titleText = wrap(alert.title, titleFont(m), titleWidth, m.titleLines);
    layout.detailText = wrap(alert.detail, detailFont(m), m.textWidth(), m.detailLines);
    const double textHeight = layout.titleText.height() + m.columnSpacing + layout.detailText.height();
    const double contentHeight = std::max(m.tile.height(), textHeight);
    // Rounded up, so that sizeHint's conversion to whole numbers cannot cut the card short.
    layout.size = QSizeF(m.width, std::ceil(contentHeight + 2 * m.verticalPadding));

    const double midY = layout.size.height() / 2;
    layout.tile = QRectF(QPointF(m.leadingPadding, midY - m.tile.height() / 2), m.tile);
    const double textLeft = layout.tile.right() + m.spacing;
    const double textTop = midY - textHeight / 2;
    // The symbol sits on the title's first baseline.
    const double baseline = textTop + layout.titleText.ascent;
    layout.symbol = QRectF(QPointF(textLeft, baseline - symbol.height()), symbol);
    layout.title = QPointF(textLeft + symbol.width() + m.symbolToTitle, textTop);
    layout.detail = QPointF(textLeft, textTop + layout.titleText.height() + m.columnSpacing);
    return layout;
}

// Half-way through a rise, a card at 14% has the level 0.14 × 0.5 = 0.07. Only the percent is
// clamped; fill is used as it comes.
double SmartAlertContent::liquidLevel(qint64 percent, double fill) {
    return static_cast<double>(std::clamp<qint64>(percent, 0, 100)) / 100.0 * fill;
}

// Counts the full liquid in pixels and rounds the wanted part to a whole one. At 14% and one pixel
// a point the full width is 0.14 × 90 = 12.6, so a fill of 0.5 reaches 6.3, is rounded to 6 and
// comes back as 6 / 12.6, about 0.476.
double SmartAlertContent::fillOnPixel(qint64 percent, double fill, double scale, const Metrics& m) {
    const double full = liquidWidth(percent, 1.0, m) * scale;
    // Written as negations so that NaN returns early as well. A percent of 0 would otherwise lead
    // to a division by zero.
    if (!(full > 0) || !(fill < 1)) return fill;
    return std::round(std::max(fill, 0.0) * full) / full;
}

// By default the inner width is 100 - 2 × 5 = 90 points, so 80% at full fill reaches 72. The clamp
// holds a fill outside 0-1 within the tile.
double SmartAlertContent::liquidWidth(qint64 percent, double fill, const Metrics& m) {
    return std::clamp(liquidLevel(percent, fill), 0.0, 1.0) * (m.tileBody.width() - 2 * m.liquidInset);
}

void SmartAlertContent::paint(QPainter& painter, const QPointF& origin, const SmartAlert& alert, double fill,
                              const Metrics& m) {
    const Layout layout = layOut(alert, m);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin);
    paintTile(painter, layout.tile, alert, fill, m);
    Symbols::draw(painter, alert.symbol(), layout.symbol, Palette::alertTint(alert));
    drawBlock(painter, layout.titleText, titleFont(m), layout.title, Palette::islandText);
    drawBlock(painter, layout.detailText, detailFont(m), layout.detail, Palette::islandSecondaryText);
    painter.restore();
}

SmartAlertContent::SmartAlertContent(const SmartAlert& alert, double fill, QWidget* parent)
    : QWidget(parent), alert_(alert), fill_(fill) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
}

// Uses the default metrics, as paintEvent does; the two have to agree, or the card would not fit
// its widget.
QSize SmartAlertContent::sizeHint() const {
    return layOut(alert_).size.toSize();
}

void SmartAlertContent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QPointF(), alert_, fill_);
}
