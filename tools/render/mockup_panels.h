#pragma once

#include "tools/render/mock_cards.h"

#include <QList>
#include <QRectF>

// The two mock-up panels: the header, a power card, a keep-awake card, the energy card and the
// details row, stacked 12 points apart. Panel A draws the power information as a card with a thin
// charge bar; panel B as a dark hero card whose surface shows the level with a glowing edge, and
// its selected controls with an amber gradient.

// The samples that follow the charging state.
struct MockPowerSample {
    QString title;
    QString subtitle;
    QString symbol;
    double level = 0;

    static MockPowerSample of(bool charging);
};

struct MockupA {
    static constexpr double kSpacing = 12;
    static constexpr double kBarHeight = 6;
    static constexpr double kLeastFill = 6;  // the fill is never narrower
    static constexpr double kMarkWidth = 1.5;

    MockTokens t;
    bool charging = false;

    // The charge bar's green fill and its three marks (at 20, 50 and 80 %) for a bar and a level.
    static QRectF chargeFill(const QRectF& bar, double level);
    static QList<QRectF> marks(const QRectF& bar);

    double height(double width) const;
    void paint(QPainter& painter, const QRectF& rect) const;
};

struct MockupB {
    static constexpr double kSpacing = 12;
    static constexpr double kHeroCornerRadius = 16;
    static constexpr double kBandWidth = 56;  // brightens the charged part's end while charging
    static constexpr double kEdgeWidth = 2;

    MockTokens t;
    bool charging = false;

    // The hero card's charged part, its band (empty while not charging) and its edge line.
    struct HeroFill {
        QRectF charged, band, edge, rest;
    };
    static HeroFill heroFill(const QRectF& card, double level, bool charging);

    double height(double width) const;
    void paint(QPainter& painter, const QRectF& rect) const;
};
