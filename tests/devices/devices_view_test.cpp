#include "devices/devices_view.h"
#include "platform/localization.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const Date kNow{780000000.0};

class DevicesViewTexts : public ::testing::Test {
protected:
    void SetUp() override { Localization::setLanguage("en"); }
    void TearDown() override { Localization::setLanguage(QString()); }
    ScopedLocale locale{kEnglish};
};

TEST_F(DevicesViewTexts, UpdatedAgoCountsWholeMinutesAndNeverZero) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {30, "Updated 1m ago"},
        {0, "Updated 1m ago"},
        {-90, "Updated 1m ago"},
        {119, "Updated 1m ago"},
        {120, "Updated 2m ago"},
        {600, "Updated 10m ago"},
        {3600, "Updated 1h ago"},
        {3725, "Updated 1h 2m ago"},
        {std::numeric_limits<double>::quiet_NaN(), "Updated 1m ago"},
    };
    for (const auto& c : cases) EXPECT_EQ(DevicesView::updatedAgoText(c.seconds), c.text) << c.seconds;
    EXPECT_FALSE(DevicesView::updatedAgoText(1e300).isEmpty()) << "an absurd age still reads";
}

TEST_F(DevicesViewTexts, TheAgeLineShowsFromTwoMinutes) {
    EXPECT_EQ(DevicesView::ageLine(std::nullopt, kNow), std::nullopt) << "no read time, no age line";
    EXPECT_EQ(DevicesView::ageLine(kNow.addingSeconds(-119.9), kNow), std::nullopt);
    EXPECT_EQ(DevicesView::ageLine(kNow.addingSeconds(-120), kNow), QString("Updated 2m ago"));
    EXPECT_EQ(DevicesView::ageLine(kNow.addingSeconds(60), kNow), std::nullopt)
        << "a reading from the future";
}

TEST_F(DevicesViewTexts, PowerIsIdleBelowAFiftiethOfAWattEitherWay) {
    const struct {
        double watts;
        const char* text;
    } cases[] = {
        {0, "Idle"},
        {-0.04, "Idle"},
        {0.049, "Idle"},
        {-0.05, "Discharging 0.1 W"},
        {0.05, "Charging 0.1 W"},
        {-2.4, "Discharging 2.4 W"},
        {5.25, "Charging 5.2 W"},
    };
    for (const auto& c : cases) EXPECT_EQ(DevicesView::powerText(c.watts), c.text) << c.watts;

    ScopedLocale german(kGerman);
    Localization::setLanguage("de");
    EXPECT_EQ(DevicesView::powerText(-2.4), "Entlädt 2,4 W");
    EXPECT_EQ(DevicesView::powerText(0), "Leerlauf");
    EXPECT_EQ(DevicesView::updatedAgoText(600), "Vor 10 min aktualisiert");
}

}  // namespace
