#pragma once

#include "alerts/sticky_alert.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

struct StickyPillMetrics {
    double height = 32;
    double leadingPadding = 11;
    double trailingPadding = 14;
    double gaugeToLabel = 8;
    double segmentSpacing = 5;
    double fontSize = 13;
    double symbolSize = 13;
    double symbolWidth = 23;
};

// The live pill, 32 points high: the battery gauge (or a device's symbol) and the percent, with
// the time left or "Charging". Its title and detail are not drawn; screen readers hear them
// through the pill's announcement.
class StickyPillContent : public QWidget {
    Q_OBJECT

public:
    using Metrics = StickyPillMetrics;

    // One piece of the label, drawn in a row.
    struct Segment {
        QString text;
        QFont font;
        QColor color;
        bool tabular = false;  // monospaced digits

        bool operator==(const Segment&) const = default;
    };
    static QList<Segment> segments(const StickyAlert& sticky, const Metrics& m = {});

    static QSizeF size(const StickyAlert& sticky, const Metrics& m = {});
    // Draws the pill's content (no surface) in `rect`, vertically centred.
    static void paint(QPainter& painter, const QRectF& rect, const StickyAlert& sticky,
                      const Metrics& m = {});

    explicit StickyPillContent(const StickyAlert& sticky, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StickyAlert sticky_;
};
