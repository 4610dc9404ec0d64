#pragma once

#include <QColor>

// The colours of the promotional mock-ups, for the dark or the light appearance. The mock-ups read
// no setting or palette: every colour they draw comes from here (or is fixed in the panel that
// draws it), so one drawing serves both appearances.
struct MockTokens {
    bool dark = true;

    QColor text() const;
    QColor secondaryText() const;
    QColor tertiaryText() const;
    QColor green() const;
    QColor amber() const;
    QColor amberDeep() const;
    QColor amberTop() const;
    QColor amberBottom() const;
    QColor cardFill() const;
    QColor hairline() const;
    QColor cardShadow() const;  // clear in the dark set
    QColor track() const;

    // A value of the dark set or of the light one.
    double pick(double darkValue, double lightValue) const { return dark ? darkValue : lightValue; }
};

// `color` with its opacity multiplied by `opacity`.
QColor mockOpacity(const QColor& color, double opacity);
// An opaque sRGB colour from components out of 255.
QColor mockRgb(int red, int green, int blue);
