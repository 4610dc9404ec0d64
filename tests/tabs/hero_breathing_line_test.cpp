// The hero's breathing line in a shown window: what a frame of its breath repaints, and what the
// window shows after it.
#include "tabs/mac_hero_card.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// Counts the paints of the widgets it watches.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A see-through panel, as the popover's backdrop is, with the hero charging at 62 % on it.
struct HeroScene {
    QWidget window;
    QWidget* panel = new QWidget(&window);
    MacHeroCard* hero = new MacHeroCard(nullptr, panel);
    PaintCount under;

    explicit HeroScene(bool fast) {
        fillWindow(window, QColor(40, 40, 43));
        window.resize(400, 120);
        panel->setGeometry(0, 0, 400, 120);
        hero->setGeometry(16, 20, 368, hero->sizeHint().height());
        BatterySnapshot charging;
        charging.percent = 62;
        charging.isCharging = true;
        charging.isPluggedIn = true;
        charging.timeToFullMinutes = 60;
        charging.voltageV = 12.61;
        hero->setSnapshot(charging, false);
        hero->setLayerLine(BreathingGlowLine{MacHeroCard::heroColors(charging).glow, 0.6});
        if (!fast) {
            // See-through, with the text above it as a widget and the core cut as the card's own
            // line cuts it.
            hero->layerLine()->setUnderlay({});
            hero->layerLine()->setOverlay({});
            hero->lines()->raise();
        }
        for (QWidget* widget : {panel, static_cast<QWidget*>(hero), static_cast<QWidget*>(hero->lines())})
            widget->installEventFilter(&under);
        window.show();
        QCoreApplication::processEvents();
    }
    QImage shown() { return shownPicture(window); }
};

int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (const int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((a.pixel(x, y) >> shift) & 0xff) -
                                                     int((b.pixel(x, y) >> shift) & 0xff)));
    return largest;
}

}  // namespace

// A frame repaints the line alone (not the card, its text or the panel beneath), and the window
// shows what it shows with the line drawn see-through over a repainted card, under the text.
TEST(HeroBreathingLine, AFrameRepaintsTheLineAloneAndShowsWhatTheCardAndLineShow) {
    HeroScene fast(true);
    HeroScene seeThrough(false);
    ASSERT_NE(fast.hero->layerLine(), nullptr);
    EXPECT_TRUE(fast.hero->layerLine()->testAttribute(Qt::WA_OpaquePaintEvent));

    // Nothing above the line draws through a graphics effect (the card's shadow is a widget of its
    // own): through one, each frame would be drawn down from the window through every widget.
    for (QWidget* widget = fast.hero->layerLine(); widget != nullptr; widget = widget->parentWidget())
        EXPECT_EQ(widget->graphicsEffect(), nullptr) << widget->metaObject()->className();

    const int paints = fast.under.paints;
    fast.hero->layerLine()->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(fast.under.paints, paints);
    EXPECT_LE(largestDifference(fast.shown(), seeThrough.shown()), 1);

    // The card changes (a new colour at the same place): the line's underlay follows.
    BatterySnapshot resting;
    resting.percent = 62;
    resting.isPluggedIn = true;
    for (HeroScene* scene : {&fast, &seeThrough}) {
        scene->hero->setSnapshot(resting, false);
        QCoreApplication::processEvents();
    }
    EXPECT_LE(largestDifference(fast.shown(), seeThrough.shown()), 1);
}
