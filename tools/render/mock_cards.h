#pragma once

#include "tools/render/mock_tokens.h"

#include <QFont>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <functional>

// The building blocks both mock-up panels share: the card container, the time-left header, the
// energy card and the details row. Each is a plain value: it measures its height for a width and
// paints itself into a rectangle of that width, always the same for the same inputs.

// The text styles of the mock-ups, as pixel sizes.
namespace MockText {
constexpr double kTitle2 = 17;
constexpr double kTitle3 = 15;
constexpr double kCallout = 12;
constexpr double kCaption = 10;
constexpr double kCaption2 = 10;

QFont font(double pixelSize, QFont::Weight weight = QFont::Normal);
double lineHeight(const QFont& font);
double ascent(const QFont& font);
// Widths and drawing, with monospaced digits when `tabular`.
double width(const QFont& font, const QString& text, bool tabular = false);
void draw(QPainter& painter, const QFont& font, const QPointF& baselineStart, const QString& text,
          const QColor& color, bool tabular = false);
// Draws `text` with its line's top at `rect.top()` and its start at `rect.left()`.
void drawInLine(QPainter& painter, const QFont& font, const QRectF& rect, const QString& text, const QColor& color,
                bool tabular = false);
// A symbol `pointSize` high (its width from its proportions), centred on `centre`.
QRectF symbolBox(const QString& name, double pointSize, const QPointF& centre);
}  // namespace MockText

// A stroke of `width` drawn inside the edge of a rounded rectangle.
void strokeInside(QPainter& painter, const QRectF& rect, double cornerRadius, const QBrush& brush, double width);

// The card container: its content padded 13 on every edge, the full width it is offered, a
// rounded surface with a hairline and (light only) a soft shadow.
struct MockCard {
    static constexpr double kPadding = 13;
    static constexpr double kCornerRadius = 14;
    static constexpr double kHairlineWidth = 1;
    static constexpr double kShadowRadius = 9;
    static constexpr double kShadowOffsetY = 3;

    MockTokens t;

    static double height(double contentHeight) { return contentHeight + 2 * kPadding; }
    static QRectF contentRect(const QRectF& card);
    // The surface, then `content` in the content rectangle, leading-aligned.
    void paint(QPainter& painter, const QRectF& card,
               const std::function<void(QPainter&, const QRectF&)>& content) const;
};

// The time left, its caption, the temperature and the percent, on one first baseline.
struct MockHeader {
    static constexpr double kTimePixelSize = 27;
    static constexpr double kStackSpacing = 2;
    static constexpr double kGroupSpacing = 9;
    static constexpr double kTemperatureSpacing = 4;
    static constexpr double kThermometerPointSize = 12;
    static constexpr double kTemperaturePixelSize = 15;
    static constexpr double kSeparatorWidth = 1;
    static constexpr double kSeparatorHeight = 18;
    static constexpr double kSeparatorRise = 9;  // its centre above the baseline
    static constexpr double kSeparatorOpacity = 0.6;
    static constexpr double kBoltSpacing = 5;
    static constexpr double kPercentPixelSize = 26;

    MockTokens t;
    bool charging = false;

    struct Layout {
        QRectF time, caption;
        double baseline = 0;
        QRectF thermometer, temperature, separator;
        QRectF bolt;  // empty when not charging
        QRectF percent;
        double height = 0;
    };
    Layout layOut(double width) const;
    double height(double width) const { return layOut(width).height; }
    void paint(QPainter& painter, const QRectF& rect) const;

    QString timeText() const;
    QString captionText() const;
    QString percentText() const;
};

// "Using Significant Energy": three applications with their share bars on a 92-point track.
struct MockEnergy {
    static constexpr double kSpacing = 9;
    static constexpr double kTileSize = 22;
    static constexpr double kTileCornerRadius = 6;
    static constexpr double kBoltPointSize = 10;
    static constexpr double kTrackWidth = 92;
    static constexpr double kBarHeight = 5;

    struct Row {
        QString name;
        double share = 0;
    };
    static const QList<Row>& rows();
    static double barWidth(double share) { return share * kTrackWidth; }

    MockTokens t;

    struct RowLayout {
        QRectF tile, name, track, bar;
    };
    struct Layout {
        QRectF title;
        QList<RowLayout> rows;
        QRectF footnote;
        double height = 0;
    };
    // In the card's content rectangle.
    static Layout layOut(const QRectF& content);
    double height(double width) const;
    void paint(QPainter& painter, const QRectF& card) const;
};

// "Battery details" with its value and chevron.
struct MockDetails {
    static constexpr double kSpacing = 9;

    MockTokens t;

    double height(double width) const;
    void paint(QPainter& painter, const QRectF& card) const;
};
