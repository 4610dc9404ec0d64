#include "alerts/charge_label.h"

#include "ui/interface_font.h"
#include "ui/palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSmallestFontPixels = 13;
constexpr double kFontPerHeight = 0.0185;
const QString kGap = QStringLiteral("  ");

// The texts sit in a box two pixels wider than the text on each side and one pixel taller above
// and below.
constexpr double kBoxPadX = 2;
constexpr double kBoxPadY = 1;
// Under a hanging notch the label's middle is this fraction of the frame height below the top;
// beside a pill the texts keep this fraction of the height from its ends.
constexpr double kBelowNotch = 0.046;
constexpr double kBesidePill = 0.012;

// The spring's frequency and damping, and the fade out's length.
constexpr double kSpringFrequency = 11;
constexpr double kSpringDamping = 7;
constexpr double kFadeOutSeconds = 0.45;
// The opacity mapping: the spring's overshoot is cut so the label shows fully while it settles.
constexpr double kOpacityFloor = 0.55;
constexpr double kOpacitySpan = 0.35;

double textWidth(const QList<ChargeText>& texts) {
    double width = 0;
    for (const ChargeText& text : texts) width += TabularText::width(text.font, text.text);
    return width;
}

// The texts drawn in their box, on a transparent layer of the box's whole-pixel size.
QImage textLayer(const QList<ChargeText>& texts) {
    const QFontMetricsF metrics(texts.front().font);
    const QSize box(static_cast<int>(std::ceil(textWidth(texts)) + 2 * kBoxPadX),
                    static_cast<int>(std::ceil(metrics.height()) + 2 * kBoxPadY));
    QImage layer(box, QImage::Format_RGBA8888_Premultiplied);
    if (layer.isNull()) return layer;
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    double x = kBoxPadX;
    for (const ChargeText& text : texts) {
        painter.setPen(text.color);
        TabularText::draw(painter, text.font, QPointF(x, kBoxPadY + metrics.ascent()), text.text);
        x += TabularText::width(text.font, text.text);
    }
    return layer;
}

std::uint8_t blendByte(std::uint8_t label, std::uint8_t frame, double alpha, double labelAlpha) {
    const double value = label * alpha + frame * (1.0 - labelAlpha);
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Blends a text layer over the frame at `left`, `top` (whole pixels); pixels the layer leaves
// transparent keep their bytes.
void blendLayer(QImage& frame, const QImage& layer, int left, int top, double alpha) {
    for (int y = 0; y < layer.height(); ++y) {
        const int frameY = top + y;
        if (frameY < 0 || frameY >= frame.height()) continue;
        const std::uint8_t* source = layer.constScanLine(y);
        std::uint8_t* target = frame.scanLine(frameY);
        for (int x = 0; x < layer.width(); ++x) {
            const int frameX = left + x;
            const std::uint8_t* s = source + 4 * x;
            if (frameX < 0 || frameX >= frame.width() || s[3] == 0) continue;
            std::uint8_t* t = target + 4 * frameX;
            const double coverage = s[3] / 255.0 * alpha;
            for (int c = 0; c < 4; ++c) t[c] = blendByte(s[c], t[c], alpha, coverage);
        }
    }
}

// Draws texts with their box's vertical middle at `middleY` and its left edge at `left`.
void drawTexts(QImage& frame, const QList<ChargeText>& texts, double left, double middleY, double alpha) {
    const QImage layer = textLayer(texts);
    if (layer.isNull()) return;
    blendLayer(frame, layer, static_cast<int>(std::floor(left)),
               static_cast<int>(std::floor(middleY - layer.height() * 0.5)), alpha);
}

double boxWidth(const QList<ChargeText>& texts) {
    return std::ceil(textWidth(texts)) + 2 * kBoxPadX;
}

}  // namespace

ChargeLabel ChargeLabel::make(qint64 percent, std::optional<qint64> minutes, const QColor& accent, double height) {
    const QFont font = interfaceFont(std::max(kSmallestFontPixels, kFontPerHeight * height), QFont::DemiBold);
    ChargeLabel label;
    label.percent = {QString::number(percent) + "%", font, accent};
    if (minutes && *minutes > 0) {
        const QString time = QString::number(*minutes / 60) + ":" + QString("%1").arg(*minutes % 60, 2, 10, QChar('0'));
        label.time = ChargeText{time, font, Palette::white};
    }
    return label;
}

QList<ChargeText> ChargeLabel::joined() const {
    QList<ChargeText> texts{percent};
    if (!time) return texts;
    texts.append({kGap, percent.font, percent.color});
    texts.append(*time);
    return texts;
}

QString ChargeLabel::plainText(const QList<ChargeText>& texts) {
    QString plain;
    for (const ChargeText& text : texts) plain += text.text;
    return plain;
}

std::optional<QImage> ChargeLabel::composite(const QImage& frame, const ChargeLabel& label, float notch, Vec2 center,
                                             Vec2 half, double alpha) {
    if (!(alpha > 0)) return frame;
    if (frame.isNull() || frame.format() != QImage::Format_RGBA8888_Premultiplied) return std::nullopt;
    QImage result = frame;
    const double width = result.width();
    const double height = result.height();
    const double opacity = std::min(alpha, 1.0);
    const double middleX = center.x * height + width * 0.5;
    if (notch > 0.5f) {
        const QList<ChargeText> texts = label.joined();
        drawTexts(result, texts, middleX - boxWidth(texts) * 0.5, kBelowNotch * height, opacity);
        return result;
    }
    const double gap = (half.x + kBesidePill) * height;
    const double middleY = center.y * height;
    const QList<ChargeText> percentText{label.percent};
    drawTexts(result, percentText, middleX - gap - boxWidth(percentText), middleY, opacity);
    if (label.time) drawTexts(result, {*label.time}, middleX + gap, middleY, opacity);
    return result;
}

double ChargeLabel::opacity(double t, double in, double out) {
    return std::clamp((labelAlpha(t, in, out) - kOpacityFloor) / kOpacitySpan, 0.0, 1.0);
}

double labelAlpha(double t, double in, double out) {
    const double since = t - in;
    const double spring = t <= in ? 0.0
                                  : 1.0 - std::cos(kSpringFrequency * since) * std::exp(-kSpringDamping * since);
    const double f = std::clamp((t - out) / kFadeOutSeconds, 0.0, 1.0);
    return (1.0 - f * f * (3.0 - 2.0 * f)) * std::max(0.0, spring);
}
