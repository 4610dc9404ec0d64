/*
 * Pins down how battery values become text: numbers, durations and temperatures, along with the
 * separate rounding helper. Tables pair inputs with exact expected strings, and scoped locales
 * switch the decimal sign around single assertions. The temperature unit comes from stored
 * settings, so those tests remove the keys they set.
 */
#include "battery/formatting.h"
#include "battery/rounding.h"
#include "platform/defaults.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(FormattingTest, NumbersFollowPrintfInTheCurrentLocale) {
    // An exact half goes to the even digit: 0.25 gives 0.2 and 2.5 gives 2. 0.35 and 1.005 are
    // stored slightly below their written values and so round down. A negative value that rounds
    // to zero keeps its sign.
    const struct {
        double value;
        int decimals;
        const char* english;
        const char* german;
    } cases[] = {
        {12.345, 1, "12.3", "12,3"},
        {29.0, 1, "29.0", "29,0"},
        {1234567.891, 2, "1234567.89", "1234567,89"},
        {0.25, 1, "0.2", "0,2"},
        {0.35, 1, "0.3", "0,3"},
        {2.5, 0, "2", "2"},
        {-0.04, 1, "-0.0", "-0,0"},
        {-12.25, 1, "-12.2", "-12,2"},
        {1.005, 2, "1.00", "1,00"},
    };
    for (const auto& c : cases) {
        {
            ScopedLocale locale(kEnglish);
            EXPECT_EQ(formatNumber(c.value, c.decimals), c.english) << c.value;
        }
        ScopedLocale locale(kGerman);
        EXPECT_EQ(formatNumber(c.value, c.decimals), c.german) << c.value;
    }
}

TEST(FormattingTest, Durations) {
    const struct {
        std::optional<qint64> minutes;
        const char* text;
    } cases[] = {{std::nullopt, "Calculating…"},
                 {0, "Calculating…"},
                 {-5, "Calculating…"},
                 {1, "1m"},
                 {59, "59m"},
                 {60, "1h"},
                 {61, "1h 1m"},
                 {135, "2h 15m"},
                 {1440, "24h"}};
    // Missing, zero and negative minutes share one text. 135 minutes split into 2 * 60 + 15, a
    // zero part is left out, and hours never roll over into days, so 1440 stays 24h.
    for (const auto& c : cases)
        EXPECT_EQ(formatDuration(c.minutes), QString::fromUtf8(c.text)) << c.minutes.value_or(-1);
}

TEST(FormattingTest, TemperaturesByUnitAndLocale) {
    ScopedLocale english(kEnglish);
    EXPECT_EQ(formatTemperature(std::nullopt, false), QString::fromUtf8("—"));
    EXPECT_EQ(formatTemperature(30.04, false), QString::fromUtf8("30.0\u00a0°C"));
    EXPECT_EQ(formatTemperature(30.0, true), QString::fromUtf8("86.0\u00a0°F"));
    // This overload takes the number of decimals: 35 * 9 / 5 + 32 is 95, shown without a fraction.
    EXPECT_EQ(formatTemperature(35.0, 0, true), QString::fromUtf8("95\u00a0°F")) << "a no-break space before the unit";
    {
        ScopedLocale german(kGerman);
        EXPECT_EQ(formatTemperature(31.5, false), QString::fromUtf8("31,5\u00a0°C"));
    }

    Defaults settings = Defaults::suite("test.formatting.unit");
    settings.removePersistentDomain();
    EXPECT_FALSE(usesFahrenheit(settings)) << "absent key";
    settings.setText("tempUnit", "fahrenheit");
    EXPECT_TRUE(usesFahrenheit(settings));
    settings.setText("tempUnit", "Fahrenheit");
    EXPECT_FALSE(usesFahrenheit(settings)) << "the word is exact";
    settings.setBoolean("tempUnit", true);
    EXPECT_FALSE(usesFahrenheit(settings)) << "another kind";
    settings.removePersistentDomain();

    // The one-argument form reads the shared standard settings, so the key has to be removed again
    // below.
    Defaults::standard().setText("tempUnit", "fahrenheit");
    EXPECT_EQ(formatTemperature(30.0), QString::fromUtf8("86.0\u00a0°F")) << "the unit is read at every call";
    Defaults::standard().remove("tempUnit");
    EXPECT_EQ(formatTemperature(30.0), QString::fromUtf8("30.0\u00a0°C"));
}

TEST(RoundingTest, HalvesAwayFromZero) {
    const struct {
        double value;
        qint64 rounded;
    } cases[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {79.5, 80}, {0.5, 1}, {-0.5, -1}, {0.49, 0}};
    // Unlike formatNumber, which turns 2.5 into "2", this helper gives 3.
    for (const auto& c : cases) EXPECT_EQ(roundHalfAwayFromZero(c.value), c.rounded) << c.value;
}

}  // namespace
