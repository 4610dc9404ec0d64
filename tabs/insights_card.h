#pragma once

#include "insights/charging_coach.h"
#include "platform/clock.h"
#include "platform/date.h"
#include "ui/card_background.h"
#include "ui/dynamic_color.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <variant>

// The Insights tab's sizes, in points.
struct InsightsViewMetrics {
    double spacing = 14;  // between the cards and the export area
    double cardCornerRadius = 12;
    double cardPadding = 12;
    double cardSpacing = 6;  // between a card's heading and each of its elements
    double headingPixelSize = 12;
    double headingSymbolGap = 6;
    double calloutPixelSize = 12;
    double captionPixelSize = 10;
    double caption2PixelSize = 10;
    double tipSpacing = 8;  // between a tip's symbol and its two lines
    double cellSpacing = 16;
    double cellLineSpacing = 1;
    double rowSpacing = 8;  // between the texts of a sleep or heat row

    QFont headingFont() const;
    QFont headlineFont() const;  // callout, semibold
    QFont captionFont() const;
    QFont captionMediumFont() const;
    QFont caption2Font() const;
    QFont cellValueFont() const;  // callout size, semibold
};

// A text of a card, wrapped to its width.
struct InsightsText {
    enum class Style { Headline, Caption, Caption2 };

    QString text;
    Style style = Style::Caption2;

    bool operator==(const InsightsText&) const = default;
};

// A labelled figure of the Benchmark card.
struct InsightsStatCell {
    QString label;
    QString value;

    bool operator==(const InsightsStatCell&) const = default;
};
using InsightsStatCells = QList<InsightsStatCell>;

// One line of the Sleep Drain or Heat Events card: a coloured lead ("+3%", "43°C"), secondary
// texts after it (a duration, a process name: outside text, drawn as it is), and on the trailing
// edge when it happened, worked out relative to the moment of drawing.
struct InsightsRow {
    QString lead;
    DynamicColor leadColor;
    bool leadTabular = false;  // digits of equal width
    QStringList details;
    Date at;

    bool operator==(const InsightsRow&) const = default;
};

using InsightsBlock = std::variant<InsightsText, CoachTip, InsightsStatCells, InsightsRow>;

// What one card shows: its heading and its elements in order.
struct InsightsCardContent {
    QString title;
    QString symbol;
    QList<InsightsBlock> blocks;

    bool operator==(const InsightsCardContent&) const = default;
};

// Where a card's parts lie, the card's top-left corner at the origin.
struct InsightsCardLayout {
    QRectF headingSymbol, headingTitle;
    QList<QRectF> blocks;
    double height = 0;  // the whole card's, padding included
};

// One card of the Insights tab on the tabs' card background: the heading (symbol and title), then
// its elements, 6 apart, the content leading-aligned and padded 12 on every side.
class InsightsCard : public CardBackground {
    Q_OBJECT

public:
    explicit InsightsCard(const QString& objectName, const Clock& clock, QWidget* parent = nullptr);

    const InsightsCardContent& cardContent() const { return content_; }
    void setContent(const InsightsCardContent& content);

    static InsightsCardLayout layOut(const InsightsCardContent& content, double width,
                                     const InsightsViewMetrics& metrics = {});
    // The content in words, for assistive technology (rows without their times).
    static QString description(const InsightsCardContent& content);

private:
    InsightsCardContent content_;
};
