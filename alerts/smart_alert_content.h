#pragma once

#include "settings/smart_alert.h"

#include <QFont>
#include <QRectF>
#include <QStringList>
#include <QWidget>

struct SmartAlertContentMetrics {
    double width = 358;
    double leadingPadding = 16;
    double trailingPadding = 22;
    double verticalPadding = 15;
    double spacing = 16;  // between the tile, the texts and the space after them
    QSizeF tile{108, 47};
    QSizeF tileBody{100, 47};
    double tileCornerRadius = 15;
    double tileRimWidth = 1.5;
    double glowRadius = 18;
    double liquidInset = 5;
    double liquidCornerRadius = 11;
    double liquidShadowRadius = 8;
    QSizeF cap{4, 16};
    double capGap = 2;
    double labelSpacing = 2;
    double percentSize = 18;
    double percentSignSize = 10;
    double percentSignRaise = 0.5;
    double boltSize = 13;
    double labelShadowRadius = 2;
    double columnSpacing = 4;
    double symbolToTitle = 6;
    double symbolSize = 11;
    double titleSize = 15.5;
    int titleLines = 2;
    double detailSize = 12.5;
    int detailLines = 4;

    double textWidth() const { return width - leadingPadding - trailingPadding - tile.width() - 2 * spacing; }
    bool operator==(const SmartAlertContentMetrics&) const = default;
};

// The body of an alert card, 358 points wide: the battery tile (its liquid at the card's percent
// times `fill`, glowing in the card's tint, with the percent over it), then the symbol and title
// over the detail. Its height follows the texts.
class SmartAlertContent : public QWidget {
    Q_OBJECT

public:
    using Metrics = SmartAlertContentMetrics;

    // Lines of text broken to a width, at most some lines, the last one elided when cut.
    struct TextBlock {
        QStringList lines;
        double lineHeight = 0;
        double ascent = 0;
        double height() const { return lineHeight * static_cast<double>(lines.size()); }
    };
    static TextBlock wrap(const QString& text, const QFont& font, double width, int maxLines);

    struct Layout {
        QSizeF size;
        QRectF tile;    // the tile's 108-point frame
        QRectF symbol;  // the kind's symbol before the title
        QPointF title;  // the top-left of the title's first line
        TextBlock titleText;
        QPointF detail;
        TextBlock detailText;
    };
    static Layout layOut(const SmartAlert& alert, const Metrics& m = {});

    // The liquid's level: the percent clamped to 0-100, over 100, times `fill`.
    static double liquidLevel(qint64 percent, double fill);
    // How far the liquid reaches across the tile, in points.
    static double liquidWidth(qint64 percent, double fill, const Metrics& m = {});
    // The fill nearest to `fill` whose liquid ends on a whole pixel at `scale` pixels a point (a
    // full tile stays full): a rising liquid moves in whole pixels.
    static double fillOnPixel(qint64 percent, double fill, double scale, const Metrics& m = {});

    // Draws the card's content with its top-left corner at `origin`.
    static void paint(QPainter& painter, const QPointF& origin, const SmartAlert& alert, double fill,
                      const Metrics& m = {});

    SmartAlertContent(const SmartAlert& alert, double fill, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static Layout layOutNow(const SmartAlert& alert, const Metrics& m);

    SmartAlert alert_;
    double fill_;
};
