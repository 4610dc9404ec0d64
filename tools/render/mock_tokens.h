#pragma once

#include "ui/dynamic_color.h"

#include <QColor>

// The colours of the promotional mock-ups, for the dark or the light appearance: the palette's
// colours picked for the set drawn. The mock-ups read no setting, so one drawing serves both
// appearances.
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

private:
    Appearance appearance() const { return dark ? Appearance::Dark : Appearance::Light; }
};

// `color` with its opacity multiplied by `opacity`.
QColor mockOpacity(const QColor& color, double opacity);
