/*
 * Checks the colour presets of the comet: their values and order, how an index outside them is
 * handled, and the names shown for them. The palettes and names are looked up by the same index,
 * so both are compared against one table. The last test switches the language for the whole
 * process and has to put it back.
 */
#include "alerts/comet_palette.h"
#include "platform/localization.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(CometPaletteTest, SixPresetsInIndexOrder) {
    struct Case {
        const char* name;
        CometPalette palette;
    };
    const Case cases[] = {
        {"Green", {{0.62f, 1.0f, 0.74f}, {0.13f, 0.94f, 0.46f}, {0.0f, 0.72f, 0.40f}}},
        {"Blue", {{0.62f, 0.90f, 1.0f}, {0.10f, 0.62f, 1.0f}, {0.05f, 0.36f, 0.98f}}},
        {"Purple", {{0.83f, 0.70f, 1.0f}, {0.60f, 0.34f, 1.0f}, {0.42f, 0.16f, 0.98f}}},
        {"Orange", {{1.0f, 0.84f, 0.48f}, {1.0f, 0.60f, 0.12f}, {1.0f, 0.36f, 0.06f}}},
        {"Pink", {{1.0f, 0.72f, 0.87f}, {1.0f, 0.28f, 0.66f}, {0.98f, 0.09f, 0.48f}}},
        {"Silver", {{1.0f, 1.0f, 1.0f}, {0.80f, 0.87f, 1.0f}, {0.52f, 0.62f, 0.82f}}},
    };
    // Stops here on a wrong count, since the loops below index up to 5.
    ASSERT_EQ(CometPalette::all().size(), 6);
    for (qsizetype i = 0; i < 6; ++i) {
        EXPECT_EQ(CometPalette::all()[i], cases[i].palette) << cases[i].name;
        EXPECT_EQ(CometPalette::name(i), cases[i].name);
    }
    for (qsizetype i = 0; i < 6; ++i)
        for (qsizetype j = i + 1; j < 6; ++j) {
            // The brand colour is compared on its own too, as two palettes could differ elsewhere
            // and still share it.
            EXPECT_NE(CometPalette::all()[i], CometPalette::all()[j]) << i << " and " << j;
            EXPECT_NE(CometPalette::all()[i].brand, CometPalette::all()[j].brand) << i << " and " << j;
        }
}

TEST(CometPaletteTest, IndexesOutsideThePresetsAreClamped) {
    struct Case {
        qint64 index;
        qsizetype preset;
        const char* name;
    };
    const Case cases[] = {
        {-1, 0, "Green"}, {-99, 0, "Green"}, {0, 0, "Green"}, {5, 5, "Silver"}, {6, 5, "Silver"}, {99, 5, "Silver"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CometPalette::at(c.index), CometPalette::all()[c.preset]) << c.index;
        EXPECT_EQ(CometPalette::name(c.index), c.name) << c.index;
    }
}

TEST(CometPaletteTest, NamesComeFromTheChosenLanguage) {
    Localization::setLanguage("de");
    EXPECT_EQ(CometPalette::name(1), "Blau");
    // An index of -1 is clamped to 0 before the name is translated.
    EXPECT_EQ(CometPalette::name(-1), QString::fromUtf8("Grün"));
    // A failed EXPECT does not leave the test, so this line still runs and later tests see the
    // names they expect.
    Localization::setLanguage(QString());
}

}  // namespace
