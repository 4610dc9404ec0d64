/*
 * Checks how variant names turn into alerts, and the alerts into pictures. Two tables feed names
 * to AlertRenders and compare the parsed result field by field; a third does the same for the
 * sample alerts. Names that are not known, also ones that differ just in case, give a fallback
 * instead of an error. The last test draws parsed variants and samples and looks at sizes and at
 * the opacity of a few pixels, not at the design. Expected durations are built with
 * formatDuration, so its wording is not fixed here.
 */
#include "tools/render/alert_renders.h"

#include "alerts/smart_alert_samples.h"
#include "alerts/sticky_pill_content.h"
#include "battery/formatting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Tone = StickyAlert::Tone;

// A row without a card expects the pill face, a row with one the card face. The two hover and low
// card rows differ in the close button alone, so that flag cannot come from the alert itself.
TEST(IslandVariant, EachNameSetsItsPillCardAndFace) {
    struct Case {
        const char* variant;
        Tone tone;
        qint64 percent;
        // Empty for alerts about the computer's own battery; a device alert carries an id whose
        // prefix tells the sort of device.
        std::optional<QString> deviceID;
        std::optional<AlertKind> card;
        IslandFace face;
        bool showsClose;
    };
    const Case cases[] = {
        {"pill-airpods", Tone::low, 18, "airpods:x", std::nullopt, IslandFace::pill, false},
        {"pill-iphone", Tone::critical, 8, "ios:x", std::nullopt, IslandFace::pill, false},
        {"pill-airpods-charging", Tone::charging, 19, "airpods:x", std::nullopt, IslandFace::pill, false},
        {"card-airpods", Tone::low, 18, "airpods:x", AlertKind::deviceLow, IslandFace::card, false},
        {"pill-critical", Tone::critical, 4, std::nullopt, std::nullopt, IslandFace::pill, false},
        {"pill-charging", Tone::charging, 4, std::nullopt, std::nullopt, IslandFace::pill, false},
        {"card-low", Tone::low, 18, std::nullopt, AlertKind::lowPredictive, IslandFace::card, false},
        {"card-hover", Tone::low, 18, std::nullopt, AlertKind::lowPredictive, IslandFace::card, true},
        {"card-critical", Tone::critical, 4, std::nullopt, AlertKind::critical, IslandFace::card, false},
        // Names outside the table, also in another case, show the low pill.
        {"pill-low", Tone::low, 18, std::nullopt, std::nullopt, IslandFace::pill, false},
        {"Card-Low", Tone::low, 18, std::nullopt, std::nullopt, IslandFace::pill, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        const AlertRenders::IslandVariant v = AlertRenders::islandVariant(c.variant);
        // ASSERT, because the next lines dereference the optional. It ends the whole test, so the
        // rows after a failing one are not tried.
        ASSERT_TRUE(v.sticky);
        EXPECT_EQ(v.sticky->tone, c.tone);
        EXPECT_EQ(v.sticky->percent, c.percent);
        EXPECT_EQ(v.sticky->deviceID, c.deviceID);
        // Compared before the contents, so a card missing on one side is reported as a failure,
        // and the block below is skipped instead of reading an empty optional.
        EXPECT_EQ(v.card.has_value(), c.card.has_value());
        if (v.card && c.card) {
            EXPECT_EQ(v.card->kind, *c.card);
            EXPECT_TRUE(v.card->sticky);
            // Holds for each card in the table, since the charging variants are pills.
            EXPECT_FALSE(v.card->charging);
            // The card tells what its pill tells.
            EXPECT_EQ(v.card->percent, v.sticky->percent);
            EXPECT_EQ(v.card->title, v.sticky->title);
            EXPECT_EQ(v.card->detail, v.sticky->detail);
        }
        EXPECT_EQ(v.face, c.face);
        EXPECT_EQ(v.showsClose, c.showsClose);
    }
}

TEST(IslandVariant, DemonstrationTexts) {
    // Copied on purpose: the variant is a temporary that is gone at the end of the statement, and
    // a reference into it would dangle.
    const StickyAlert low = *AlertRenders::islandVariant("pill-low").sticky;
    EXPECT_EQ(low.minutesLeft, 22);
    EXPECT_EQ(low.title, "About " + formatDuration(22) + " left");
    EXPECT_EQ(low.detail, "Chrome is the heaviest right now — wrap up or plug in.");
    const StickyAlert critical = *AlertRenders::islandVariant("pill-critical").sticky;
    EXPECT_EQ(critical.title, "4% — plug in now");
    EXPECT_EQ(critical.detail, "Your computer will sleep in about 5 minutes.");
    const StickyAlert airPods = *AlertRenders::islandVariant("pill-airpods").sticky;
    EXPECT_EQ(airPods.title, "Halvard’s AirPods Pro at 18%");
    EXPECT_EQ(airPods.detail, "Put them in the case before they run out.");
    // Dereferences the card unchecked, relying on this name having one, as its row in the table
    // test requires.
    EXPECT_EQ(AlertRenders::islandVariant("card-airpods").card->symbolOverride, "airpods.pro");
    const StickyAlert iPhone = *AlertRenders::islandVariant("pill-iphone").sticky;
    EXPECT_EQ(iPhone.title, "iPhone at 8%");
    EXPECT_EQ(iPhone.detail, "Charge it before it runs out.");
    EXPECT_EQ(iPhone.symbol, "iphone");
}

TEST(IslandVariant, StageRestsBelowTheStrip) {
    NotchStage stage;
    // The hover variant is used because it has both a card and a close button, so one setup shows
    // that each reaches the stage.
    AlertRenders::setUpStage(stage, AlertRenders::islandVariant("card-hover"));
    EXPECT_EQ(stage.restInset(), 47);
    EXPECT_EQ(stage.face(), IslandFace::card);
    EXPECT_TRUE(stage.card());
    EXPECT_TRUE(stage.showsClose());
}

// The parts are a name, a percentage and, for some names, minutes. Dropping empty parts moves
// later ones forward: "critical::5:2" reads as critical, 5 percent, 2 minutes, and "::critical:5"
// still finds its name.
TEST(StickyVariant, PartsSplitAtColonsWithEmptyOnesDropped) {
    struct Case {
        const char* variant;
        bool drawsCard;
        Tone tone;
        qint64 percent;
        std::optional<qint64> minutes;
        QString title;
        std::optional<QString> deviceID;
    };
    // A low alert without minutes words its title as for zero minutes, yet its minutesLeft stays
    // empty. The rows expect both, so the missing value must not be stored as 0.
    const QString noMinutes = "About " + formatDuration(0) + " left";
    // A percentage that is missing or not a number becomes 14 for the low pill and the card, as in
    // "card:abc". A sign is accepted and no range is enforced, so "+40" gives 40 and "-5" stays
    // -5. Devices turn critical at 10 percent and are low at 11. An unknown name falls back to the
    // low pill but keeps its number, so "Low:30" shows 30. Charging ignores minutes:
    // "charging:30:9" leaves them empty.
    const Case cases[] = {
        {"critical:5:3", false, Tone::critical, 5, 3, "5% — plug in now", std::nullopt},
        {"critical:5", false, Tone::critical, 5, std::nullopt, "5% — plug in now", std::nullopt},
        {"critical:-5", false, Tone::critical, -5, std::nullopt, "-5% — plug in now", std::nullopt},
        {"airpods:10", false, Tone::critical, 10, std::nullopt, "AirPods Pro at 10%", "airpods:web"},
        {"airpods:11", false, Tone::low, 11, std::nullopt, "AirPods Pro at 11%", "airpods:web"},
        {"airpods-charging:+40", false, Tone::charging, 40, std::nullopt, "AirPods Pro", "airpods:web"},
        {"charging:30:9", false, Tone::charging, 30, std::nullopt, "Charging", std::nullopt},
        {"card:abc", true, Tone::low, 14, std::nullopt, noMinutes, std::nullopt},
        {"card:20:45", true, Tone::low, 20, 45, "About " + formatDuration(45) + " left", std::nullopt},
        {"airpods-card:9", true, Tone::critical, 9, std::nullopt, "AirPods Pro at 9%", "airpods:web"},
        {"low", false, Tone::low, 14, std::nullopt, noMinutes, std::nullopt},
        {"Low:30", false, Tone::low, 30, std::nullopt, noMinutes, std::nullopt},
        {"", false, Tone::low, 14, std::nullopt, noMinutes, std::nullopt},
        {"::", false, Tone::low, 14, std::nullopt, noMinutes, std::nullopt},
        {"::critical:5", false, Tone::critical, 5, std::nullopt, "5% — plug in now", std::nullopt},
        {"critical::5:2", false, Tone::critical, 5, 2, "5% — plug in now", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        const AlertRenders::StickyVariant v = AlertRenders::stickyVariant(c.variant);
        EXPECT_EQ(v.drawsCard, c.drawsCard);
        EXPECT_EQ(v.sticky.tone, c.tone);
        EXPECT_EQ(v.sticky.percent, c.percent);
        // Both sides are optionals, so an empty value and a zero count as different.
        EXPECT_EQ(v.sticky.minutesLeft, c.minutes);
        EXPECT_EQ(v.sticky.title, c.title);
        EXPECT_EQ(v.sticky.deviceID, c.deviceID);
    }
    // A card variant draws the pill's sticky card.
    const SmartAlert card = AlertRenders::stickyVariant("airpods-card:9").sticky.card();
    EXPECT_TRUE(card.sticky);
    // The kind follows from the device: at 9 percent the tone is critical, but the card is still a
    // device alert and not the computer's critical one.
    EXPECT_EQ(card.kind, AlertKind::deviceLow);
    EXPECT_EQ(AlertRenders::stickyVariant("critical:5").sticky.detail, "");
}

TEST(AlertKindWord, SamplesByExactName) {
    struct Case {
        const char* kind;
        AlertKind alertKind;
        qint64 percent;
        QString title;
    };
    // The match is exact. "Low" with a capital is not a known kind and gets the fallback, the
    // charge-protect sample at 80 percent, which is not the low pill that unknown variants get.
    const Case cases[] = {
        {"heat", AlertKind::heat, 73, "Running hot · 41°C"},
        {"health", AlertKind::health, 78, "Capacity below 80%"},
        {"Low", AlertKind::chargeProtect, 80, "80% — you’re set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const SmartAlert alert = SmartAlertSamples::sample(c.kind);
        EXPECT_EQ(alert.kind, c.alertKind);
        EXPECT_EQ(alert.percent, c.percent);
        EXPECT_EQ(alert.title, c.title);
    }
}

// The pictures: their sizes, and which are opaque.
TEST(AlertPictures, SizesAndOpacity) {
    NotchStage stage;
    // The stage must be set up before the scene is drawn, because the picture is taken from the
    // stage's state.
    AlertRenders::setUpStage(stage, AlertRenders::islandVariant("card-low"));
    const QImage island = AlertRenders::islandSceneImage(stage);
    EXPECT_EQ(island.size(), QSize(1440, 750));
    EXPECT_EQ(qAlpha(island.pixel(0, 0)), 255);
    // Pixels count from zero, so 1439 and 749 address the last corner of a 1440 by 750 picture.
    // Together with the first corner it shows that the backdrop reaches both ends.
    EXPECT_EQ(qAlpha(island.pixel(1439, 749)), 255);

    const QImage scene = AlertRenders::alertSceneImage(SmartAlertSamples::sample("heat"));
    EXPECT_EQ(scene.size(), QSize(920, 400));
    EXPECT_EQ(qAlpha(scene.pixel(0, 399)), 255);

    const QImage card = AlertRenders::alertCardImage(SmartAlertSamples::sample("heat"));
    const QImage pill = AlertRenders::stickyAssetImage(AlertRenders::stickyVariant("low"));
    for (const QImage& asset : {card, pill}) {
        // Assets are cut out to be placed on other backgrounds: the corner lies in the margin and
        // must be fully transparent, unlike in the scenes above.
        EXPECT_EQ(qAlpha(asset.pixel(0, 0)), 0);
        // The surface's middle is drawn.
        EXPECT_EQ(qAlpha(asset.pixel(asset.width() / 2, asset.height() / 2)), 255);
    }
    // 56 points of margin around the pill, at scale 3.
    const QSizeF pillPoints = StickyPillContent::size(AlertRenders::stickyVariant("low").sticky);
    // Both margins add 112 points, and the sum is rounded up before it is scaled. A pill 200.4
    // points wide would give 313 points and 939 pixels; rounding after scaling would give 938.
    EXPECT_EQ(pill.width(), static_cast<int>(std::ceil(pillPoints.width() + 112)) * 3);
}

}  // namespace
