/*
 * Picks the colours for the dark or light set from the single `dark` flag. The text, surface and
 * line colours are white, black or ink at a set opacity, while the green and amber family is
 * resolved from the palette for the matching appearance. Nothing is stored, so a changed flag
 * takes effect at the next call.
 */
#include "tools/render/mock_tokens.h"

#include "ui/palette.h"

namespace {

QColor white(double opacity) {
    return withOpacity(Palette::white, opacity);
}

QColor black(double opacity) {
    return withOpacity(Palette::black, opacity);
}

}  // namespace

// Multiplies rather than replaces the alpha, so a colour that is already translucent gets fainter:
// alpha 0.5 with opacity 0.6 gives 0.3. An opaque colour simply takes on `opacity`.
QColor mockOpacity(const QColor& color, double opacity) {
    QColor c = color;
    c.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return c;
}

QColor MockTokens::text() const {
    return dark ? white(1) : Palette::mockupInk;
}

QColor MockTokens::secondaryText() const {
    return dark ? white(0.55) : mockOpacity(Palette::mockupInk, 0.55);
}

QColor MockTokens::tertiaryText() const {
    return dark ? white(0.35) : mockOpacity(Palette::mockupInk, 0.38);
}

QColor MockTokens::green() const {
    return Palette::goodGreen.resolve(appearance());
}

QColor MockTokens::amber() const {
    return Palette::awakeOrange.resolve(appearance());
}

QColor MockTokens::amberDeep() const {
    return Palette::warnAmber.resolve(appearance());
}

QColor MockTokens::amberTop() const {
    return Palette::goldTop.resolve(appearance());
}

QColor MockTokens::amberBottom() const {
    return Palette::goldBottom.resolve(appearance());
}

QColor MockTokens::cardFill() const {
    return dark ? white(0.07) : white(0.85);
}

QColor MockTokens::hairline() const {
    return dark ? white(0.07) : black(0.075);
}

// MockCard::paint tests this alpha and draws no shadow when it is 0.
QColor MockTokens::cardShadow() const {
    return dark ? QColor(Qt::transparent) : black(0.1);
}

QColor MockTokens::track() const {
    return dark ? white(0.09) : black(0.08);
}
