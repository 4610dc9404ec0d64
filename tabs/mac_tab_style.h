#pragma once

#include "ui/interface_font.h"
#include "ui/kept_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>

#include <cmath>

// The text styles the Mac tab's sections share, by pixel size, and two small text helpers.
namespace MacTabStyle {

// The width a tab's content has in the panel.
constexpr double kContentWidth = 368;

constexpr double kCaption2 = 10;
constexpr double kCaption = 10.5;
constexpr double kCallout = 12;
constexpr double kTitle2 = 17;

inline QFont styleFont(double pixelSize, QFont::Weight weight = QFont::Normal) {
    return interfaceFont(pixelSize, weight);
}

inline double lineHeight(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

inline double textWidth(const QFont& font, const QString& text) {
    return MeasuredText::advance(font, text);
}

// One line with its top at `top` and its left end at `left`, in `color`.
inline void drawLine(QPainter& painter, const QFont& font, double left, double top, const QString& text,
                     const QColor& color) {
    painter.setFont(font);
    painter.setPen(color);
    KeptText::draw(painter, font, QPointF(left, top + QFontMetricsF(font).ascent()), text);
}

}  // namespace MacTabStyle
