#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QtGlobal>

// A colour given by its Display P3 components (0…1), opaque.
struct P3Color {
    float red = 0;
    float green = 0;
    float blue = 0;

    // The colour for Qt's painter, its components taken as they stand.
    QColor toQColor() const { return QColor::fromRgbF(red, green, blue); }

    bool operator==(const P3Color&) const = default;
};

// The comet's colour set: the bright head, the brand body and the deep tail of its light. Six
// presets exist, chosen by index in the alert settings; the drawn comet and the charge animation
// both take their colours from it.
struct CometPalette {
    P3Color bright;
    P3Color brand;
    P3Color deep;

    bool operator==(const CometPalette&) const = default;

    // The six presets in index order: Green, Blue, Purple, Orange, Pink, Silver.
    static const QList<CometPalette>& all();
    // The preset of an index, the index first clamped to 0…5.
    static const CometPalette& at(qint64 index);
    // The localized name of an index's preset: clamped at the top to the last preset, and "Green"
    // for any index that is not 1 to 5 (negative ones included).
    static QString name(qint64 index);
};
