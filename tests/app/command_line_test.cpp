/*
 * Checks how a command line becomes a dispatch, which is an optional appearance and an optional
 * mode with its values. A large table covers which mode wins, when a mode is skipped for missing
 * words and what stands in for an unreadable optional word. Separate tests cover the mode that
 * keeps the whole command line, the way back from a mode to its switch, and the strict number
 * readers underneath.
 */
#include "app/command_line.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace CommandLine;

namespace {

struct Case {
    const char* name;
    QStringList words;  // after the program path
    Dispatch expected;
};

// The appearance has three states: empty leaves it alone, false belongs to a render word without
// --light, and true to one with it. A skipped render mode still sets it, so {"--rendermac"} gives
// false and no mode.
Dispatch mode(Mode m, std::optional<bool> light = std::nullopt) {
    return Dispatch{light, std::move(m)};
}

// The list is built on the first call and handed out by reference afterwards. Where two modes are
// named, the parser's own order decides and not the order of the words: --renderpower p.png before
// --renderapps a.png still runs Apps. Where one switch appears twice, its first occurrence counts.
const QList<Case>& cases() {
    // A mode without its required words is skipped and the next candidate is tried. In
    // --renderonboarding o.png --renderapps, the apps mode has no file, so onboarding runs and
    // takes "--renderapps" as its step, which is no number and becomes 0. Optional words fall back
    // instead of failing: "0.5s" gives the landing 0.4, and an unknown icon style gives Graphite.
    // Flags want their exact word, so "charged" does not mean charging, and for the glow "1" sets
    // a flag while "true" does not.
    static const QList<Case> list = {
        {"nothing starts the application", {}, Dispatch{}},
        {"btle wins over bluetooth",
         {"--bluetooth", "--btle"},
         mode(BluetoothDiagnostic{false, std::nullopt})},
        {"bluetooth wins over selftest",
         {"--selftest", "--bluetooth", "--out", "t.txt"},
         mode(BluetoothDiagnostic{true, QString("t.txt")})},
        {"out as the last word names no file",
         {"--btle", "--out"},
         mode(BluetoothDiagnostic{false, std::nullopt})},
        {"selftest wins over every renderer and sets no appearance",
         {"--rendermenubar", "a.png", "--selftest"},
         mode(SelfTestRun{})},
        {"rendermac as the last word is skipped", {"--rendermac"}, Dispatch{false, std::nullopt}},
        {"rendermac passes its optional words unchanged",
         {"--rendermac", "m.png", "lidclose", "20:1:hold"},
         mode(RenderMac{"m.png", QString("lidclose"), QString("20:1:hold"), std::nullopt}, false)},
        {"a skipped mode lets the next row run",
         {"--renderonboarding", "o.png", "--renderapps"},
         mode(RenderOnboarding{"o.png", 0}, false)},
        {"onboarding with out only is skipped",
         {"--renderonboarding", "o.png"},
         Dispatch{false, std::nullopt}},
        {"onboarding step that is no number is 0",
         {"--renderonboarding", "o.png", "two"},
         mode(RenderOnboarding{"o.png", 0}, false)},
        {"onboarding step with a sign",
         {"--renderonboarding", "o.png", "+3"},
         mode(RenderOnboarding{"o.png", 3}, false)},
        {"mockup needs three words", {"--rendermockup", "m.png", "b"}, Dispatch{false, std::nullopt}},
        {"mockup charging only when the word says so",
         {"--rendermockup", "m.png", "b", "light", "charged"},
         mode(RenderMockup{"m.png", "b", "light", false}, false)},
        {"mockup charging",
         {"--rendermockup", "m.png", "a", "dark", "charging"},
         mode(RenderMockup{"m.png", "a", "dark", true}, false)},
        {"icon style unknown is graphite",
         {"--rendericon", "i.png", "Ring"},
         mode(RenderIcon{"i.png", IconStyle::Graphite}, false)},
        {"icon style by raw name",
         {"--rendericon", "i.png", "eclipse"},
         mode(RenderIcon{"i.png", IconStyle::Eclipse}, false)},
        {"whatsnew without version",
         {"--renderwhatsnew", "w.png"},
         mode(RenderWhatsNew{"w.png", "0.2.2"}, false)},
        {"insights variant beginning with a dash is dropped",
         {"--renderinsights", "i.png", "--light"},
         mode(RenderInsights{"i.png", std::nullopt}, true)},
        {"insights variant",
         {"--renderinsights", "i.png", "forecast"},
         mode(RenderInsights{"i.png", QString("forecast")}, false)},
        {"landing t that is no number",
         {"--renderlanding", "l.png", "0.5s"},
         mode(RenderLanding{"l.png", 0.4}, false)},
        {"landing t", {"--renderlanding", "l.png", "0.75"}, mode(RenderLanding{"l.png", 0.75}, false)},
        {"charge glow defaults",
         {"--renderchargeglow", "g.png", "x"},
         mode(RenderChargeGlow{"g.png", 0.46, 0, false, false}, false)},
        {"charge glow words",
         {"--renderchargeglow", "g.png", "0.2", "3", "1", "true"},
         mode(RenderChargeGlow{"g.png", 0.2, 3, true, false}, false)},
        {"settings: about is tested before general",
         {"--general", "--rendersettings", "s.png", "--about"},
         mode(RenderSettings{"s.png", RenderSettings::Pane::About}, false)},
        {"settings: menu-bar pane by default",
         {"--rendersettings", "s.png"},
         mode(RenderSettings{"s.png", RenderSettings::Pane::MenuBar}, false)},
        {"two renderers: the earlier row runs",
         {"--renderpower", "p.png", "--renderapps", "a.png"},
         mode(RenderView{RenderView::Kind::Apps, "a.png"}, false)},
        {"alert pill needs its variant", {"--renderalertpill", "p.png"}, Dispatch{false, std::nullopt}},
        {"alert: the first occurrence of the switch counts",
         {"--renderalert", "a.png", "heat", "--renderalert", "b.png", "low"},
         mode(RenderVariant{RenderVariant::Kind::Alert, "a.png", "heat"}, false)},
        {"alertcard is not renderalert",
         {"--renderalertcard", "c.png", "low"},
         mode(RenderVariant{RenderVariant::Kind::AlertCard, "c.png", "low"}, false)},
        {"a render word naming no mode still sets the appearance",
         {"--renderfoo", "--light"},
         Dispatch{true, std::nullopt}},
        {"apps with light",
         {"--renderapps", "a.png", "--light"},
         mode(RenderView{RenderView::Kind::Apps, "a.png"}, true)},
        {"ui-testing words do not set the appearance",
         {"-uiTestingRenderWebShots", "dir"},
         mode(AssetSet{AssetSet::Kind::WebShots, "dir"})},
        {"ui-testing set without its folder is skipped", {"-uiTestingRenderFilmAssets"}, Dispatch{}},
        {"menubar state",
         {"--rendermenubar", "m.png", "charging"},
         mode(RenderMenuBar{"m.png", QString("charging")}, false)},
        {"inside glyph",
         {"--renderinsideglyph", "g.png"},
         mode(RenderView{RenderView::Kind::InsideGlyph, "g.png"}, false)},
    };
    return list;
}

}  // namespace

TEST(CommandLine, DispatchTable) {
    for (const Case& c : cases()) {
        // The parser expects the program path as the first word, which the table leaves out.
        const QStringList commandLine = QStringList{"/usr/bin/kestrin"} + c.words;
        // The whole dispatch is compared, so a wrong appearance fails a case even when the mode is
        // right.
        EXPECT_EQ(parseDispatch(commandLine), c.expected) << c.name;
    }
}

TEST(CommandLine, ChargeFramesTakesTheWholeCommandLine) {
    // --frames stands before the switch and must still reach the mode, so the words are not cut at
    // the switch. --renderapps a.png would be a complete mode by itself and must not win here.
    const QStringList commandLine{"kestrin",      "--frames", "12", "--renderchargeframes",
                                  "--renderapps", "a.png"};
    const Dispatch dispatch = parseDispatch(commandLine);
    ASSERT_TRUE(dispatch.mode);
    // std::get throws when another mode was chosen, which also fails the test. The assertion
    // before it keeps an empty optional from being read.
    EXPECT_EQ(std::get<ChargeFrames>(*dispatch.mode).arguments, commandLine);
    EXPECT_EQ(dispatch.renderLight, false);
}

TEST(CommandLine, SwitchNames) {
    // The name comes from the mode's type and its kind or flag; the file and variant given here
    // have no influence. For Bluetooth the flag chooses: true is --bluetooth, and false is what
    // --btle gives in the table.
    EXPECT_EQ(switchName(RenderVariant{RenderVariant::Kind::StickyAsset, "a", "b"}), "--renderstickyasset");
    EXPECT_EQ(switchName(BluetoothDiagnostic{true, std::nullopt}), "--bluetooth");
    EXPECT_EQ(switchName(AssetSet{AssetSet::Kind::Promo, "d"}), "-uiTestingRenderPromoAssets");
}

TEST(CommandLine, WordReaders) {
    // The largest signed 64-bit value is about 9.2e18 and this word is about 1e20. It must give
    // nothing instead of being clamped or wrapped round.
    EXPECT_EQ(integerWord("99999999999999999999"), std::nullopt) << "does not fit 64 bits";
    EXPECT_EQ(integerWord("-12"), -12);
    EXPECT_EQ(integerWord("1.0"), std::nullopt);
    // The whole word has to be a number, so a leading space is refused here just as the fraction
    // in "1.0" is for an integer.
    EXPECT_EQ(realWord(" 1"), std::nullopt);
    EXPECT_EQ(realWord("1e2"), 100.0);
    // 1e999 lies beyond the range of a double, about 1.8e308, and counts as infinite. A NaN let
    // through would make every later range comparison false, so callers get an empty optional and
    // use their default.
    for (const char* word : {"nan", "NaN", "inf", "-inf", "1e999"})
        EXPECT_EQ(realWord(word), std::nullopt) << word << " is no finite number";
}
