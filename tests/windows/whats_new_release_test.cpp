/*
 * Looks up release notes by version string and checks which versions have them, what a record
 * holds and which language it is in. A lookup gives null for a version without notes. Early
 * records are one kept object in English, while later ones are built at each lookup in the
 * language set at that moment. The language is global, so the test that switches it sets it back
 * before its first assertion.
 */
#include "windows/whats_new_release.h"
#include "platform/localization.h"
#include "ui/palette.h"
#include "ui/symbols.h"

#include <gtest/gtest.h>

namespace {

// The string is compared as a whole: a leading v, a trailing space or a fourth number finds
// nothing, and neither does a version skipped in the notes, such as 0.3.3.
TEST(WhatsNewRelease, LookupMatchesTheWholeVersionStringOnly) {
    struct Case {
        const char* version;
        bool found;
    };
    const Case cases[] = {
        {"0.2.1", true},  {"0.3.1", true},    {"0.3.2", true},   {"0.3.31", true},  {"0.4.0", true},
        {"0.3.3", false}, {"0.3.4", false},   {"0.3.23", false}, {"0.3.24", false}, {"0.3.26", false},
        {"", false},      {"0.3.2.1", false}, {"v0.3.2", false}, {"0.3.2 ", false}, {"1.0.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WhatsNewRelease::lookup(c.version) != nullptr, c.found) << c.version;
}

TEST(WhatsNewRelease, OnlyTwoReleasesCarryTheStarBannerAndOnlyOneIsAShowcase) {
    // A release with new notes has to be added here by hand, or the checks below do not cover it.
    const QStringList versions = {"0.2.1",  "0.2.2",  "0.2.3",  "0.2.4",  "0.3.0",  "0.3.1",  "0.3.2",
                                  "0.3.5",  "0.3.6",  "0.3.7",  "0.3.8",  "0.3.9",  "0.3.10", "0.3.11",
                                  "0.3.12", "0.3.13", "0.3.14", "0.3.15", "0.3.16", "0.3.17", "0.3.18",
                                  "0.3.19", "0.3.20", "0.3.21", "0.3.22", "0.3.25", "0.3.27", "0.3.28",
                                  "0.3.29", "0.3.30", "0.3.31", "0.4.0"};
    for (const QString& version : versions) {
        const auto release = WhatsNewRelease::lookup(version);
        ASSERT_NE(release, nullptr) << version.toStdString();
        // Comparing the flag with the condition checks both directions: the two banner releases
        // must have it and the others must not.
        EXPECT_EQ(release->starBanner, version == "0.3.28" || version == "0.3.29") << version.toStdString();
        EXPECT_EQ(release->showcase, version == "0.4.0") << version.toStdString();
        EXPECT_FALSE(release->intro.isEmpty()) << version.toStdString();
        // The showcase has neither items nor a footer, so the remaining checks hold for list
        // releases only.
        if (release->showcase) continue;
        EXPECT_FALSE(release->items.isEmpty()) << version.toStdString();
        EXPECT_FALSE(release->footer.isEmpty()) << version.toStdString();
        // The list starts empty for each release, so a title must be unique within its release but
        // may return in another.
        QStringList titles;
        for (const WhatsNewItem& item : release->items) {
            EXPECT_FALSE(item.detail.isEmpty()) << item.title.toStdString();
            // Symbols are named by plain strings, so a misspelled name would compile and only be
            // noticed here.
            EXPECT_TRUE(Symbols::exists(item.symbol)) << "a drawing for " << item.symbol.toStdString();
            EXPECT_FALSE(titles.contains(item.title)) << "titles name the rows: " << item.title.toStdString();
            titles << item.title;
        }
    }
}

TEST(WhatsNewRelease, TheShowcaseReleaseHasNoItemsAndAnEmptyFooter) {
    const auto release = WhatsNewRelease::lookup("0.4.0");
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->intro, "Every battery. One glance.");
    EXPECT_TRUE(release->items.isEmpty());
    EXPECT_TRUE(release->footer.isEmpty());
    EXPECT_FALSE(release->starBanner);
    EXPECT_TRUE(release->showcase);
}

TEST(WhatsNewRelease, RowsCarryTheirSymbolsTintsAndTitlesInOrder) {
    const auto release = WhatsNewRelease::lookup("0.2.3");
    ASSERT_NE(release, nullptr);
    // The size is asserted first because the rows below are read by index.
    ASSERT_EQ(release->items.size(), 3);
    EXPECT_EQ(release->items[0].symbol, "thermometer.medium");
    EXPECT_EQ(release->items[0].tint, QColor(255, 178, 61));
    EXPECT_EQ(release->items[1].title, "Set your own threshold");
    EXPECT_EQ(release->items[2].tint, Palette::whatsNewTintSky);
    EXPECT_EQ(release->footer,
              QString::fromUtf8("Keep the feedback coming — it’s exactly how Brightwell gets better."));

    const auto banner = WhatsNewRelease::lookup("0.3.28");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->items[1].symbol, "pause.circle.fill");
    EXPECT_EQ(banner->items[1].tint, Palette::whatsNewTintHoney);
}

TEST(WhatsNewRelease, EarlyRecordsAreKeptWhileLaterOnesAreBuiltAtEachLookup) {
    const auto fixedFirst = WhatsNewRelease::lookup("0.2.3");
    EXPECT_EQ(WhatsNewRelease::lookup("0.2.3").get(), fixedFirst.get()) << "the same record is returned";

    const auto localizedFirst = WhatsNewRelease::lookup("0.3.7");
    const auto localizedSecond = WhatsNewRelease::lookup("0.3.7");
    EXPECT_NE(localizedFirst.get(), localizedSecond.get());
    // The two objects are distinct, so equality is checked on their contents.
    EXPECT_EQ(*localizedFirst, *localizedSecond);
}

TEST(WhatsNewRelease, LaterReleasesFollowTheLanguageWhileEarlyOnesStayEnglish) {
    Localization::setLanguage("de");
    const auto german = WhatsNewRelease::lookup("0.3.2");
    const auto early = WhatsNewRelease::lookup("0.3.1");
    // The reset comes before the first ASSERT, because a failing ASSERT leaves the test and would
    // keep later tests in German.
    Localization::setLanguage("");
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->items[0].title, "Jetzt auf Deutsch");
    EXPECT_EQ(german->items[0].symbol, "character.bubble.fill") << "symbols are not translated";
    EXPECT_TRUE(german->footer.startsWith("Der erste Schritt")) << german->footer.toStdString();
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->items[0].title, "Accurate on the macOS 27 beta");

    // A new lookup is needed to get English; the record fetched earlier keeps its German texts.
    const auto english = WhatsNewRelease::lookup("0.3.2");
    EXPECT_EQ(english->items[0].title, "Now in German");
}

}  // namespace
