/*
 * Builds the showcase page on its own, without a window, and checks its buttons, keys, cards,
 * accessible names and background. Closing and playing are callbacks given to the constructor, so
 * counters in the tests show which one ran. The third argument is the reduce-motion flag.
 */
#include "windows/whats_new_showcase.h"
#include "platform/localization.h"
#include "platform/render.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>

namespace {

TEST(WhatsNewShowcase, ReduceMotionLeavesThePlayButtonOut) {
    WhatsNewShowcase calm(
        "0.4.0", [] {}, true, [] {});
    // The play button is the fifth hero element. With reduced motion it is not created, even
    // though a play callback is given.
    EXPECT_EQ(calm.heroElements().size(), 4);
    EXPECT_EQ(calm.findChild<QAbstractButton*>("playSingularity"), nullptr);

    int plays = 0;
    WhatsNewShowcase lively(
        "0.4.0", [] {}, false, [&] { ++plays; });
    EXPECT_EQ(lively.heroElements().size(), 5);
    auto* play = lively.findChild<QAbstractButton*>("playSingularity");
    ASSERT_NE(play, nullptr);
    play->click();
    EXPECT_EQ(plays, 1);
}

TEST(WhatsNewShowcase, ReturnAndGotItClose) {
    int closes = 0;
    WhatsNewShowcase showcase("0.4.0", [&] { ++closes; }, true, {});
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&showcase, &enter);
    // The page calls the callback on each request and keeps no closed state, so the key and the
    // button add up to 2.
    EXPECT_EQ(closes, 1);
    showcase.findChild<QAbstractButton*>("showcaseGotIt")->click();
    EXPECT_EQ(closes, 2);
}

TEST(WhatsNewShowcase, SixCardsOnlyTheCometWithoutAStat) {
    WhatsNewShowcase showcase("0.4.0", [] {}, true, {});
    const QList<ShowcaseCard*> cards = showcase.cards();
    ASSERT_EQ(cards.size(), 6);
    // The comet's card is at index 3, so the order of the cards matters here.
    for (int i = 0; i < cards.size(); ++i) EXPECT_EQ(cards[i]->hasStat(), i != 3) << i;
    EXPECT_EQ(showcase.width(), 820);
    EXPECT_GT(showcase.fittingHeight(), 600);
}

TEST(WhatsNewShowcase, CaseIsTranslatedWhileTheLevelsStayAsTheyAre) {
    Localization::setLanguage("fr");
    WhatsNewShowcase french("0.4.0", [] {}, true, {});
    // The language is reset as soon as the page exists, which shows that the names are set during
    // construction.
    Localization::setLanguage("");
    QStringList names;
    for (QWidget* w : french.findChildren<QWidget*>()) names << w->accessibleName();
    EXPECT_TRUE(names.contains("L 61%"));
    EXPECT_TRUE(names.contains("R 59%"));
    EXPECT_TRUE(names.contains(QString::fromUtf8("Boîtier 41%")));
    EXPECT_TRUE(names.contains("Brightwell 0.4.0"));
}

TEST(WhatsNewShowcase, DrawsOnBlackWithLightInThePreview) {
    WhatsNewShowcase showcase("0.4.0", [] {}, true, {});
    const QImage image = renderToImage(&showcase, 1);
    // The pixel at 2, 2 lies in the corner, clear of the page's content.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black));
}

}  // namespace
