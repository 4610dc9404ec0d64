#pragma once

#include "ui/dynamic_color.h"

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

// The sizes of one caller of the ring: outer width and height, width of track and arc, the middle
// symbol's size and the charging badge's diameter, all in points.
struct BatteryRingSizes {
    double size = 29;
    double line = 2.7;
    double glyph = 12;
    double badge = 12;

    bool operator==(const BatteryRingSizes&) const = default;
};

// The small round gauge that stands for one device wherever device batteries are listed: a thin
// track, an arc filling clockwise from the top with the level, the device's symbol in the middle,
// and a bolt badge at the upper right while the device charges. A value with no state of its own:
// the widget's device rows, the devices card and the Devices tab's rings paint it at their sizes.
// Shared with the desktop widget program.
struct BatteryRing {
    using Sizes = BatteryRingSizes;
    static constexpr Sizes kWidgetRowSizes{29, 2.7, 12, 12};
    static constexpr Sizes kDevicesCardSizes{44, 3.6, 18, 16};
    static constexpr Sizes kDeviceRingSizes{46, 3.8, 19, 17};

    QString symbol;
    std::optional<qint64> percent;  // none: no arc
    bool charging = false;
    bool stale = false;  // an old reading: drawn subdued, without the badge
    Sizes sizes;

    bool operator==(const BatteryRing&) const = default;

    // The arc's colour: secondary without a level or when stale; else red at 10 % and below and
    // orange at 20 % and below while not charging; green otherwise.
    DynamicColor color() const;
    // The share of the circle the arc covers: the level clamped to 1…100 %, so 0 % still shows a
    // short rounded arc and anything above 100 % a full circle.
    static double arcFraction(qint64 percent);
    // The badge's outline: 9 % of its diameter, never thinner than 1.
    static double badgeOutlineWidth(double badge);
    // Whether the charging badge shows: while charging, unless stale.
    bool showsBadge() const { return charging && !stale; }
    // The badge's circle relative to the ring's top-left corner: at the top trailing corner,
    // moved right and up by 18 % of its diameter, so it overhangs the ring.
    QRectF badgeRect() const;
    // How far the badge and its outline reach beyond the ring's frame, to the right and above.
    double overhang() const;

    // Paints the ring with the top-left corner of its size × size frame at `origin`; the badge
    // reaches beyond the frame by `overhang()`.
    void paint(QPainter& painter, const QPointF& origin, Appearance appearance) const;
};

// A ring as a view of its own: as big as the ring plus its badge's overhang on every side, the
// ring centred, in the appearance handed down the widget tree. It says nothing to assistive
// technology: the rows that show it name the device and its level themselves.
class BatteryRingView : public QWidget {
    Q_OBJECT

public:
    explicit BatteryRingView(const BatteryRing& ring, QWidget* parent = nullptr);

    const BatteryRing& ring() const { return ring_; }
    // The margin around the ring's frame on every side.
    double margin() const { return ring_.overhang(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BatteryRing ring_;
};
