/*
 * Tests the widget host with a clock and a provider of the test's own, and the drawing of a card.
 * Time stands still until a test moves clock_ and calls advance() or reload(), so no test waits.
 * The provider numbers its requests and puts the number in the percent, which shows what timeline
 * a card holds. Card places are kept in a settings suite that is removed after each host test.
 */
#include "widget/widget_card.h"
#include "widget/widget_host.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// A provider that counts its requests and stamps each timeline's Mac with the request's number.
struct CountingProvider {
    int requests = 0;
    // Request 1 reads 41 %, request 2 reads 42 %, and both charge with 100 minutes to go, so that
    // the entries of one timeline also differ from each other.
    QList<BatteryEntry> operator()(WidgetFamily family, Date now) {
        ++requests;
        WidgetSnapshot::Mac mac{40 + requests, true, true, std::nullopt, 100, std::nullopt};
        return BatteryProvider::entries(family, now, WidgetSnapshot::sample(), mac);
    }
};

class Host : public ::testing::Test {
protected:
    void TearDown() override { Defaults::suite(QString::fromLatin1(WidgetHost::kPlacesSuite)).removePersistentDomain(); }

    // The callbacks go through the fixture, so the host sees clock_ as it is when asked, and the
    // requests are counted in provider_ itself rather than in a copy. The fixture outlives the
    // host, which the test body owns.
    std::unique_ptr<WidgetHost> make(QList<WidgetFamily> families) {
        return std::make_unique<WidgetHost>(
            families, [this](WidgetFamily family, Date moment) { return provider_(family, moment); },
            [this] { return clock_; });
    }

    CountingProvider provider_;
    Date clock_ = Date::fromUnixSeconds(1'800'000'000);
};

TEST_F(Host, ShowsEachEntryAtItsDateAndAsksAgainAfterTheLast) {
    auto host = make({WidgetFamily::Small, WidgetFamily::Medium});
    EXPECT_FALSE(host->nextChange());  // nothing shows yet: no timer
    host->show();
    ASSERT_EQ(provider_.requests, 2);  // one timeline per card
    const Date start = clock_;
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(host->nextChange(), start.addingSeconds(300.0 * i));
        clock_ = *host->nextChange();
        host->advance();
        EXPECT_EQ(provider_.requests, 2);
        for (const DesktopCardWindow* card : host->cards()) {
            EXPECT_EQ(card->entry().date, clock_);
            // From 41 % the small card gains 59 * 5 / 100 = 2.95 points per entry, rounded to 3.
            // From 42 % the medium one has gained 58 * 25 / 100 = 14.5 at the fifth, rounded up to
            // 15, so 3 * i holds for both.
            EXPECT_EQ(card->entry().mac->percent, (card->family() == WidgetFamily::Small ? 41 : 42) + 3 * i);
        }
    }
    // The last entry's date: a new timeline from now.
    clock_ = start.addingSeconds(1800);
    ASSERT_EQ(host->nextChange(), clock_);
    // The seventh entry is not shown: its date is when the host asks again, once per card. The
    // small card gets the third request, hence the 43 below.
    host->advance();
    EXPECT_EQ(provider_.requests, 4);
    EXPECT_EQ(host->cards().first()->entry().date, clock_);
    EXPECT_EQ(host->cards().first()->entry().mac->percent, 43);
    EXPECT_EQ(host->nextChange(), clock_.addingSeconds(300));
}

TEST_F(Host, ReloadsAtOnceForItsKindOnlyAndStopsWhileNoCardShows) {
    auto host = make({WidgetFamily::Medium});
    host->show();
    // A time inside the first entry shows that a reload starts the timeline afresh: the next
    // change is 300 seconds from this moment, not from the start.
    clock_ = clock_.addingSeconds(42);
    host->reload(QStringLiteral("app.brightwell.other"));
    EXPECT_EQ(provider_.requests, 1);
    host->reload(QString::fromLatin1(WidgetHost::kKind));
    EXPECT_EQ(provider_.requests, 2);
    EXPECT_EQ(host->cards().first()->entry().date, clock_);
    EXPECT_EQ(host->nextChange(), clock_.addingSeconds(300));

    host->cards().first()->hide();
    EXPECT_FALSE(host->nextChange());
    EXPECT_TRUE(host->configurations().isEmpty());
    host->cards().first()->show();
    EXPECT_EQ(host->nextChange(), clock_.addingSeconds(300));
}

TEST_F(Host, AnswersOnePairPerCardThatShows) {
    auto host = make({WidgetFamily::Small, WidgetFamily::Medium});
    EXPECT_TRUE(host->configurations().isEmpty());
    host->show();
    const QList<WidgetConfiguration> expected = {{"app.brightwell.battery", "systemSmall"},
                                                 {"app.brightwell.battery", "systemMedium"}};
    EXPECT_EQ(host->configurations(), expected);
    host->cards().first()->hide();
    EXPECT_EQ(host->configurations(), expected.mid(1));
}

TEST_F(Host, CardsAreFramelessBelowAndKeepTheirPlacesInTheirOwnSuite) {
    Defaults places = Defaults::suite(QString::fromLatin1(WidgetHost::kPlacesSuite));
    places.setDictionary(DesktopCardWindow::placeKey(WidgetFamily::Medium),
                         {{"x", qint64{120}}, {"y", qint64{80}}});
    // A damaged place is not used.
    places.setDictionary(DesktopCardWindow::placeKey(WidgetFamily::Small), {{"x", "left"}, {"y", qint64{80}}});
    // Medium is given first this time, so cards()[0] is the medium card.
    auto host = make({WidgetFamily::Medium, WidgetFamily::Small});
    host->show();
    const DesktopCardWindow* medium = host->cards()[0];
    EXPECT_EQ(medium->pos(), QPoint(120, 80));
    EXPECT_EQ(medium->size(), QSize(364, 170));
    EXPECT_EQ(host->cards()[1]->size(), QSize(170, 170));
    // One bad coordinate is enough to refuse the whole place, though y is a valid number.
    EXPECT_FALSE(DesktopCardWindow::rememberedPlace(places, WidgetFamily::Small));
    const Qt::WindowFlags flags = medium->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnBottomHint));
    EXPECT_TRUE(medium->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_NE(places.filePath(), Defaults::standard().filePath());
}

TEST(WidgetCard, IsTransparentOutsideItsRoundedShapeWithTheBackgroundInside) {
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        for (const WidgetFamily family : {WidgetFamily::Small, WidgetFamily::Medium}) {
            const BatteryEntry entry = BatteryProvider::placeholder(family, Date::now());
            const QImage image = WidgetCard::render(entry, appearance, 2);
            ASSERT_EQ(image.size(), (WidgetCard::size(family) * 2).toSize());
            for (const QPoint corner : {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                                        QPoint(image.width() - 1, image.height() - 1)})
                EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
            // Just inside the left edge, halfway down: the gradient's middle, opaque.
            const QColor middle = image.pixelColor(2, image.height() / 2);
            EXPECT_EQ(middle.alpha(), 255);
            const double expected =
                (WidgetCard::backgroundTop(appearance).redF() + WidgetCard::backgroundBottom(appearance).redF()) / 2;
            // One step of an 8-bit channel is about 0.004, so 0.01 allows for rounding and for the
            // pixel not lying exactly on the gradient's middle.
            EXPECT_NEAR(middle.redF(), expected, 0.01);
        }
    }
}

}  // namespace
