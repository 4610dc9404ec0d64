#pragma once

#include "ui/dynamic_color.h"

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QString>

// Two lines about a charger or a charging tip: the title (caption, medium weight) over the detail
// (caption2, secondary), each wrapping onto as many lines as it needs.
struct ChargerLineText {
    static constexpr double kTitlePixelSize = 10;
    static constexpr double kDetailPixelSize = 10;
    static constexpr double kSpacing = 1;

    QString title;
    QString detail;

    static QFont titleFont();
    static QFont detailFont();

    double height(double width) const;
    void paint(QPainter& painter, const QPointF& topLeft, double width, Appearance appearance) const;
};
