#pragma once

#include <QColor>

// Light or dark drawing. Views and images are always handed the appearance they draw for; nothing
// asks the desktop while drawing.
enum class Appearance { Light, Dark };

// A colour with one value for each appearance.
struct DynamicColor {
    QColor light;
    QColor dark;

    QColor resolve(Appearance appearance) const { return appearance == Appearance::Dark ? dark : light; }

    bool operator==(const DynamicColor&) const = default;
};

// One colour for both appearances.
inline DynamicColor sameInBoth(const QColor& color) {
    return {color, color};
}

// An sRGB colour from 0-255 components and an opacity from 0 to 1.
inline QColor srgb255(int red, int green, int blue, double opacity = 1.0) {
    return QColor::fromRgbF(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                            static_cast<float>(blue / 255.0), static_cast<float>(opacity));
}
// An sRGB colour from 0-1 components.
inline QColor srgbUnit(double red, double green, double blue, double opacity = 1.0) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(opacity));
}
// A grey of the given white level (0 black, 1 white) and opacity.
inline QColor grey(double whiteLevel, double opacity = 1.0) {
    return srgbUnit(whiteLevel, whiteLevel, whiteLevel, opacity);
}
// `color` with its opacity multiplied by `opacity`.
inline QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}
