#include "ui/card_background.h"

#include "platform/render.h"
#include "ui/blur_layer.h"
#include "ui/view_appearance.h"

#include <gtest/gtest.h>

namespace {

// The card's fill comes from a kept picture: cards of other sizes, corners and looks, one after
// the other, each show what a card painted afresh shows.
TEST(CardBackgroundTest, KeptFillShowsEachCardAsPaintedAfresh) {
    struct Case {
        const char* name;
        QSize size;
        double radius;
        Appearance look;
        double scale;
    };
    const Case cases[] = {
        {"light", {368, 97}, 12, Appearance::Light, 1},
        {"dark", {368, 97}, 12, Appearance::Dark, 1},
        {"taller", {368, 117}, 12, Appearance::Dark, 1},
        {"rounder", {368, 117}, 16, Appearance::Dark, 1},
        {"twice the scale", {368, 117}, 16, Appearance::Dark, 2},
    };
    KeptPictures::clear();
    for (const Case& c : cases) {
        CardBackground card(nullptr, c.radius);
        card.resize(c.size);
        ViewAppearance::set(&card, c.look);
        const QImage shown = renderToImage(&card, c.scale);
        KeptPictures::clear();
        EXPECT_EQ(shown, renderToImage(&card, c.scale)) << c.name;
    }
}

}  // namespace
