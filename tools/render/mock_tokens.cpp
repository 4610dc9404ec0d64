#include "tools/render/mock_tokens.h"

namespace {

const QColor kInk = mockRgb(27, 29, 34);  // the light set's text

QColor white(double opacity) {
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity));
}

QColor black(double opacity) {
    return QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity));
}

}  // namespace

QColor mockOpacity(const QColor& color, double opacity) {
    QColor c = color;
    c.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return c;
}

QColor mockRgb(int red, int green, int blue) {
    return QColor(red, green, blue);
}

QColor MockTokens::text() const {
    return dark ? white(1) : kInk;
}

QColor MockTokens::secondaryText() const {
    return dark ? white(0.55) : mockOpacity(kInk, 0.55);
}

QColor MockTokens::tertiaryText() const {
    return dark ? white(0.35) : mockOpacity(kInk, 0.38);
}

QColor MockTokens::green() const {
    return dark ? mockRgb(54, 217, 125) : mockRgb(29, 138, 75);
}

QColor MockTokens::amber() const {
    return dark ? mockRgb(255, 160, 40) : mockRgb(238, 146, 16);
}

QColor MockTokens::amberDeep() const {
    return dark ? mockRgb(255, 160, 40) : mockRgb(179, 100, 0);
}

QColor MockTokens::amberTop() const {
    return dark ? mockRgb(255, 185, 69) : mockRgb(255, 181, 52);
}

QColor MockTokens::amberBottom() const {
    return dark ? mockRgb(238, 134, 0) : mockRgb(232, 127, 0);
}

QColor MockTokens::cardFill() const {
    return dark ? white(0.07) : white(0.85);
}

QColor MockTokens::hairline() const {
    return dark ? white(0.07) : black(0.075);
}

QColor MockTokens::cardShadow() const {
    return dark ? QColor(Qt::transparent) : black(0.1);
}

QColor MockTokens::track() const {
    return dark ? white(0.09) : black(0.08);
}
