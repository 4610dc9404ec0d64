/*
 * Pins down a sticky alert as a plain value whose tone, percent, minutes, texts and optional owner
 * decide everything derived from it. Two small builders make a pill for the Mac or for a device,
 * and table-driven tests then compare its equality, card, tint and spoken announcement with fixed
 * expectations. Card kind and wording depend on tone and owner together, while the tint depends on
 * tone alone. The announcement also depends on the language set at the time of the call, so the
 * last test switches that and puts it back.
 */
#include "alerts/sticky_alert.h"
#include "platform/localization.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using Tone = StickyAlert::Tone;

// With no device and no symbol, the pill belongs to the Mac. Title and detail are fixed texts:
// they do not follow the percent or minutes passed in, so a pill at 4% still reads "About 22m
// left".
StickyAlert macPill(Tone tone, qint64 percent, std::optional<qint64> minutes = std::nullopt) {
    return {tone, percent, minutes, "About 22m left", "Wrap up or plug in soon.", std::nullopt, std::nullopt};
}

// The device ID makes this a device's pill. The title says 9% whatever percent is passed, which is
// why the spoken texts below quote 9%.
StickyAlert airPodsPill(Tone tone, qint64 percent) {
    return {tone,
            percent,
            std::nullopt,
            "AirPods Pro at 9%",
            "Put them in the case before they run out.",
            QString("airpods:P"),
            QString("airpods.pro")};
}

TEST(StickyAlert, EqualOnlyWhenEveryFieldIs) {
    const StickyAlert base = airPodsPill(Tone::low, 19);
    EXPECT_EQ(base, airPodsPill(Tone::low, 19));
    // Each change touches one field, so a field left out of the comparison fails under its own
    // name. The base has no minutes, and an empty optional must differ from a stored 0.
    struct Case {
        const char* name;
        std::function<void(StickyAlert&)> change;
    } const cases[] = {
        {"tone", [](StickyAlert& p) { p.tone = Tone::critical; }},
        {"percent", [](StickyAlert& p) { p.percent = 18; }},
        {"minutes nil against 0", [](StickyAlert& p) { p.minutesLeft = 0; }},
        {"title", [](StickyAlert& p) { p.title += "!"; }},
        {"detail", [](StickyAlert& p) { p.detail.clear(); }},
        {"device", [](StickyAlert& p) { p.deviceID.reset(); }},
        {"symbol", [](StickyAlert& p) { p.symbol = "airpods"; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case: on a shared one the first change would keep it unequal and
        // hide the rest.
        StickyAlert changed = base;
        c.change(changed);
        EXPECT_NE(changed, base) << c.name;
    }
}

// The owner matters for the critical tone: the Mac gets a critical card, a device stays deviceLow.
// Charging gives fullyCharged for both, and the bolt replaces the device's own symbol.
TEST(StickyAlert, CardsByToneAndOwner) {
    struct Case {
        const char* name;
        StickyAlert pill;
        AlertKind kind;
        bool charging;
        std::optional<QString> symbol;
    } const cases[] = {
        {"Mac low", macPill(Tone::low, 18, 22), AlertKind::lowPredictive, false, std::nullopt},
        {"Mac critical", macPill(Tone::critical, 4), AlertKind::critical, false, std::nullopt},
        {"Mac charging", macPill(Tone::charging, 18), AlertKind::fullyCharged, true, "bolt.fill"},
        {"device low", airPodsPill(Tone::low, 19), AlertKind::deviceLow, false, "airpods.pro"},
        {"device critical", airPodsPill(Tone::critical, 9), AlertKind::deviceLow, false, "airpods.pro"},
        {"device charging", airPodsPill(Tone::charging, 9), AlertKind::fullyCharged, true, "bolt.fill"},
    };
    for (const Case& c : cases) {
        const SmartAlert card = c.pill.card();
        EXPECT_EQ(card.kind, c.kind) << c.name;
        EXPECT_EQ(card.charging, c.charging) << c.name;
        EXPECT_EQ(card.symbolOverride, c.symbol) << c.name;
        EXPECT_TRUE(card.sticky) << c.name;
        EXPECT_EQ(card.percent, c.pill.percent) << c.name;
        EXPECT_EQ(card.title, c.pill.title) << c.name;
        EXPECT_EQ(card.detail, c.pill.detail) << c.name;
        // Calling card() again on the same pill must give another id, so an id cannot be used to
        // recognise a pill.
        EXPECT_NE(card.id, c.pill.card().id) << c.name << ": a new card each time";
    }
}

// The tone is passed in and the percent has no say: 4% is red when critical but green when
// charging.
TEST(StickyAlert, TintsAreAmberRedOrGreenNeverBlue) {
    const QColor amber(245, 166, 35), red(255, 77, 94), green(43, 212, 110);
    struct Case {
        const char* name;
        StickyAlert pill;
        QColor tint;
    } const cases[] = {
        {"Mac low", macPill(Tone::low, 18), amber},
        {"Mac critical", macPill(Tone::critical, 4), red},
        {"Mac charging", macPill(Tone::charging, 4), green},
        {"device at 11", airPodsPill(Tone::low, 11), amber},
        {"device at 10", airPodsPill(Tone::critical, 10), red},
        {"device charging at 3", airPodsPill(Tone::charging, 3), green},
    };
    for (const Case& c : cases) EXPECT_EQ(c.pill.tint(), c.tint) << c.name;
}

struct Spoken {
    const char* name;
    StickyAlert pill;
    const char* english;
    const char* german;
};

// Minutes are split into hours and a rest, and a zero part is dropped: 65 gives 1 hour, 5 minutes,
// and 180 gives 3 hours. Zero minutes reads like no minutes, and charging leaves the time out even
// when 30 is given. A device's pill speaks its title instead of the percent.
TEST(StickyAlert, AnnouncementsSpellOutTheTimeLeft) {
    const Spoken cases[] = {
        {"low with 25 minutes", macPill(Tone::low, 12, 25), "Low battery: 12%, 25 minutes left",
         "Akku schwach: 12 %, noch 25 Minuten"},
        {"low without minutes", macPill(Tone::low, 12), "Low battery: 12%", "Akku schwach: 12 %"},
        {"low with 0 minutes", macPill(Tone::low, 12, 0), "Low battery: 12%", "Akku schwach: 12 %"},
        {"one minute", macPill(Tone::critical, 4, 1), "Battery critical: 4%, 1 minute left",
         "Akku kritisch: 4 %, noch 1 Minute"},
        {"one hour", macPill(Tone::low, 19, 60), "Low battery: 19%, 1 hour left",
         "Akku schwach: 19 %, noch 1 Stunde"},
        {"one hour and five", macPill(Tone::critical, 5, 65), "Battery critical: 5%, 1 hour, 5 minutes left",
         "Akku kritisch: 5 %, noch 1 Stunde, 5 Minuten"},
        {"hours and one minute", macPill(Tone::low, 20, 121), "Low battery: 20%, 2 hours, 1 minute left",
         "Akku schwach: 20 %, noch 2 Stunden, 1 Minute"},
        {"whole hours", macPill(Tone::low, 20, 180), "Low battery: 20%, 3 hours left",
         "Akku schwach: 20 %, noch 3 Stunden"},
        {"Mac charging", macPill(Tone::charging, 21, 30), "Charging: 21%", "Lädt: 21 %"},
        {"device", airPodsPill(Tone::critical, 9), "AirPods Pro at 9%", "AirPods Pro at 9%"},
        {"device charging", airPodsPill(Tone::charging, 9), "AirPods Pro at 9%: charging",
         "AirPods Pro at 9%: lädt"},
    };
    for (const Spoken& c : cases) EXPECT_EQ(c.pill.announcement(), QString::fromUtf8(c.english)) << c.name;
    // The same pill objects are read again, so the wording must be looked up at each call and not
    // kept from the English pass.
    Localization::setLanguage("de");
    for (const Spoken& c : cases) EXPECT_EQ(c.pill.announcement(), QString::fromUtf8(c.german)) << c.name;
    // The language outlives this test. The checks above are EXPECTs, which do not return, so this
    // line runs even after a mismatch.
    Localization::setLanguage(QString());
}

}  // namespace
