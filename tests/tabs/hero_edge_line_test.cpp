// The hero's edge line where it crosses the text: its bright core stops at the letters' own
// outline, while its glow passes under them uncut, whether the line breathes or is painted.
#include "tabs/mac_hero_card.h"

#include "platform/render.h"
#include "ui/blur_layer.h"
#include "ui/view_appearance.h"
#include "test_paths.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kCardWidth = 368;
const QPoint kCardCorner(16, 20);

BatterySnapshot onBattery(int percent) {
    BatterySnapshot s;
    s.percent = percent;
    s.voltageV = 12.0;
    s.amperageA = -1.475;  // "Discharging with 17.7 W"
    return s;
}

BatterySnapshot charging(int percent, double amperes = 2.0) {
    BatterySnapshot s;
    s.percent = percent;
    s.isCharging = true;
    s.isPluggedIn = true;
    s.timeToFullMinutes = 60;
    s.voltageV = 11.6;
    s.amperageA = amperes;  // 2 A: "Charging with 23.2 W"
    return s;
}

enum class Edge { painted, breathing, none };

// The hero in a shown window, its edge painted, breathing at the peak of its glow, or painted
// without any glow (the fill as it is under the line's glow).
struct EdgeScene {
    QWidget window;
    MacHeroCard* hero = new MacHeroCard(nullptr, &window);

    EdgeScene(const BatterySnapshot& snapshot, Edge edge) {
        fillWindow(window, QColor(40, 40, 43));
        window.resize(400, 120);
        hero->setGeometry(QRect(kCardCorner, QSize(kCardWidth, hero->sizeHint().height())));
        hero->setSnapshot(snapshot, false);
        if (edge == Edge::none) hero->setEdgeStyle({0, 0});
        if (edge == Edge::breathing) hero->setLayerLine(BreathingGlowLine{MacHeroCard::heroColors(snapshot).glow, 1.0});
        window.show();
        QCoreApplication::processEvents();
    }
    QImage shown() { return shownPicture(window); }
    QRgb at(const QImage& picture, int x, int y) const { return picture.pixel(kCardCorner + QPoint(x, y)); }
};

int channelDifference(QRgb a, QRgb b) {
    int largest = 0;
    for (const int shift : {0, 8, 16, 24})
        largest = std::max(largest, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return largest;
}

// The centre of the edge line's core in a card at `percent`.
double coreCentre(int percent) {
    return MacHeroCard::fillWidth(kCardWidth, percent / 100.0) - 1;
}

// The charge, from 40 to 95 %, at which the edge line's core runs longest through the glyphs.
int percentCrossingMostLetters(const HeroLetters& letters, double height) {
    const QPainterPath shapes = letters.shapes();
    int best = 0;
    int longest = -1;
    for (int percent = 40; percent <= 95; ++percent) {
        int inside = 0;
        for (double y = 0; y < height; y += 0.5) inside += shapes.contains(QPointF(coreCentre(percent), y));
        if (inside > longest) {
            longest = inside;
            best = percent;
        }
    }
    return best;
}

}  // namespace

TEST(HeroEdgeLine, TheCoreStopsAtTheLettersOutlineAndTheGlowPassesUnderThem) {
    ScopedLocale english(kEnglish);
    const QString out = QDir(testpaths::buildDir()).filePath("hero-edge");
    QDir().mkpath(out);
    const struct {
        const char* name;
        bool charging;
        Edge edge;
    } cases[] = {
        {"painted, on battery", false, Edge::painted},
        {"breathing, charging", true, Edge::breathing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto snapshot = [&](int percent) { return c.charging ? charging(percent) : onBattery(percent); };
        EdgeScene probe(snapshot(67), Edge::none);
        const int percent = percentCrossingMostLetters(probe.hero->letters(), probe.hero->height());
        ASSERT_GT(percent, 0);

        EdgeScene scene(snapshot(percent), c.edge);
        EdgeScene bare(snapshot(percent), Edge::none);
        const QImage shown = scene.shown();
        const QImage fill = bare.shown();
        writePng(shown, QStringLiteral("%1/%2-%3.png").arg(out, c.charging ? "charging" : "on-battery").arg(percent));
        const HeroLetters& letters = scene.hero->letters();
        // The letters' own pixels, their antialiased rims included, are the text's; a pixel from
        // the edge of the gap around them may be cut in part.
        const double gap = MacHeroCardMetrics{}.edgeTextGap;
        const HeroLetters text({letters.shapes()}, 1);
        const HeroLetters deepInGap({letters.shapes()}, gap - 1);
        const HeroLetters pastGap({letters.shapes()}, gap + 1);
        const QColor core = MacHeroCard::heroColors(snapshot(percent)).glow.resolve(ViewAppearance::of(scene.hero));
        const QRectF oldBox = letters.bounds();

        const double centre = coreCentre(percent);
        int besideInBox = 0, coreInLetters = 0, coreClear = 0;
        for (int y = 1; y < scene.hero->height() - 1; ++y) {
            for (int x = static_cast<int>(centre) - 4; x <= static_cast<int>(centre) + 4; ++x) {
                const QPointF point(x + 0.5, y + 0.5);
                if (text.contains(point)) continue;
                const QRgb pixel = scene.at(shown, x, y);
                const double away = std::abs(point.x() - centre);
                if (away >= 2.5) {
                    // Beside the core, the glow shows over the fill, around the letters too.
                    EXPECT_GE(channelDifference(pixel, bare.at(fill, x, y)), 6) << x << "," << y;
                    besideInBox += oldBox.contains(point);
                } else if (away <= 0.5 && deepInGap.contains(point)) {
                    EXPECT_GE(channelDifference(pixel, core.rgba()), 20) << "the core at " << x << "," << y;
                    ++coreInLetters;
                } else if (away <= 0.5 && !pastGap.contains(point)) {
                    EXPECT_LE(channelDifference(pixel, core.rgba()), 2) << "no core at " << x << "," << y;
                    ++coreClear;
                }
            }
        }
        EXPECT_GT(besideInBox, 10);
        EXPECT_GT(coreInLetters, 2);
        EXPECT_GT(coreClear, 10);
    }
}

// A live change of the text moves the letters the breathing line stops at and draws over its glow.
TEST(HeroEdgeLine, TheBreathingLineFollowsANewText) {
    ScopedLocale english(kEnglish);
    EdgeScene probe(charging(67), Edge::none);
    const int percent = percentCrossingMostLetters(probe.hero->letters(), probe.hero->height());
    EdgeScene scene(charging(percent), Edge::breathing);
    const QImage before = scene.shown();
    scene.hero->setSnapshot(charging(percent, 0.5), false);  // "Charging with 5.8 W"
    QCoreApplication::processEvents();
    const QImage after = scene.shown();
    EdgeScene fresh(charging(percent, 0.5), Edge::breathing);
    const QImage expected = fresh.shown();
    int largest = 0, changed = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            largest = std::max(largest, channelDifference(after.pixel(x, y), expected.pixel(x, y)));
            changed += after.pixel(x, y) != before.pixel(x, y);
        }
    }
    EXPECT_GT(changed, 50) << "the text changed";
    EXPECT_LE(largest, 1);
}

// The edge's glows come from a picture kept across paints and openings: driven through the changes
// a panel sees, the card shows what a card painted afresh shows, at either scale.
TEST(HeroEdgeLine, KeptGlowsFollowEveryChangeOfTheCard) {
    EdgeScene scene(onBattery(60), Edge::painted);
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"dark", [&] { ViewAppearance::set(&scene.window, Appearance::Dark); }},
        {"a new charge", [&] { scene.hero->setSnapshot(onBattery(61), false); }},
        {"charging", [&] { scene.hero->setSnapshot(charging(61), false); }},
        {"a softer edge",
         [&] {
             scene.hero->setEdgeStyle({0.6, 4});
         }},
        {"light", [&] { ViewAppearance::set(&scene.window, Appearance::Light); }},
        {"wider", [&] { scene.hero->resize(kCardWidth - 40, scene.hero->height()); }},
    };
    for (const double scale : {1.0, 2.0}) {
        KeptPictures::clear();
        QImage before;
        for (const Step& step : steps) {
            step.change();
            const QImage shown = renderToImage(&scene.window, scale);
            KeptPictures::clear();
            EXPECT_EQ(shown, renderToImage(&scene.window, scale)) << step.name << " at " << scale;
            EXPECT_NE(shown, before) << step.name << " at " << scale;
            before = shown;
        }
        scene.hero->resize(kCardWidth, scene.hero->height());
        scene.hero->setEdgeStyle({0.85, 5});
        scene.hero->setSnapshot(onBattery(60), false);
    }
}
