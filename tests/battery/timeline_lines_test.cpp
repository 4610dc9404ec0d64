/*
 * Checks how one line of the timeline file becomes a sample, and how a whole file is split into
 * samples and damaged lines. A line decodes to a complete sample or to nothing, and its spelling
 * must not change the result. Decoding a file keeps what it couldn't read, so that a caller can
 * preserve those bytes.
 */
#include "battery/timeline_lines.h"

#include <gtest/gtest.h>

namespace {

// Plugged in and not charging are fixed, matching the lines in the table below.
ChargeSample sample(double t, qint64 pct, std::optional<double> watts = std::nullopt,
                    std::optional<QList<AppDrain>> apps = std::nullopt) {
    return {Date{t}, pct, true, false, watts, apps};
}

// The direct reader takes the lines this program writes; every other spelling goes through the
// general JSON reader. Either way a line must come out the same.
TEST(TimelineLines, EverySpellingOfALineDecodesAlike) {
    struct Case {
        const char* name;
        QByteArray line;
        // Empty when the line must be refused as a whole.
        std::optional<ChargeSample> expected;
    };
    // Null and an absent key mean the same for watts and apps, but an empty app list stays a list
    // and differs from none. The percent must be a whole number, however it's written: 50.0
    // passes, 50.5 and "50" don't. Unknown keys are skipped, while one bad app entry refuses the
    // whole line. The strict JSON rules hold too: no leading zero, trailing comma, unquoted key or
    // text after the object.
    const Case cases[] = {
        {"as written", R"({"t":5.25,"pct":50,"plugged":true,"charging":false,"watts":-7.5})", sample(5.25, 50, -7.5)},
        {"keys in another order and spaces", R"( { "charging" : false , "pct":50,"t":5.25,"plugged":true } )",
         sample(5.25, 50)},
        {"a whole real for the percent", R"({"t":5,"pct":50.0,"plugged":true,"charging":false})", sample(5, 50)},
        {"an exponent", R"({"t":5e2,"pct":50,"plugged":true,"charging":false})", sample(500, 50)},
        {"nulls", R"({"t":5,"pct":50,"plugged":true,"charging":false,"watts":null,"apps":null})", sample(5, 50)},
        {"apps", R"({"t":5,"pct":50,"plugged":true,"charging":false,"apps":[{"name":"Café","wh":0.25},{"wh":1,"name":"B"}]})",
         sample(5, 50, std::nullopt, QList<AppDrain>{{QString::fromUtf8("Café"), 0.25}, {"B", 1}})},
        {"an empty app list", R"({"t":5,"pct":50,"plugged":true,"charging":false,"apps":[]})",
         sample(5, 50, std::nullopt, QList<AppDrain>{})},
        {"an escaped name", R"({"t":5,"pct":50,"plugged":true,"charging":false,"apps":[{"name":"A\"B\u00e9","wh":1}]})",
         sample(5, 50, std::nullopt, QList<AppDrain>{{QString::fromUtf8("A\"Bé"), 1}})},
        {"a key of another program", R"({"t":5,"pct":50,"plugged":true,"charging":false,"note":{"x":[1]}})",
         sample(5, 50)},
        {"a fractional percent", R"({"t":5,"pct":50.5,"plugged":true,"charging":false})", std::nullopt},
        {"a percent as text", R"({"t":5,"pct":"50","plugged":true,"charging":false})", std::nullopt},
        {"a leading zero", R"({"t":05,"pct":50,"plugged":true,"charging":false})", std::nullopt},
        {"a number beyond a double", R"({"t":1e999,"pct":50,"plugged":true,"charging":false})", std::nullopt},
        {"a key missing", R"({"t":5,"pct":50,"plugged":true})", std::nullopt},
        {"a trailing comma", R"({"t":5,"pct":50,"plugged":true,"charging":false,})", std::nullopt},
        {"text after the object", R"({"t":5,"pct":50,"plugged":true,"charging":false} x)", std::nullopt},
        {"an app without energy", R"({"t":5,"pct":50,"plugged":true,"charging":false,"apps":[{"name":"A"}]})",
         std::nullopt},
        {"an unquoted key", R"({t:5,"pct":50,"plugged":true,"charging":false})", std::nullopt},
    };
    // Compares whole samples, so a field lost or changed on either path fails the case.
    for (const Case& c : cases) EXPECT_EQ(TimelineLines::decodeLine(c.line), c.expected) << c.name;
}

// The later sample is written first, so the expected order comes from sorting by time and not from
// the file. Damaged lines keep their file order.
TEST(TimelineLines, OnePassKeepsTheDamagedLinesAndSortsTheSamples) {
    const QByteArray later = TimelineLines::encodeLine(sample(60, 79)).value();
    const QByteArray earlier = TimelineLines::encodeLine(sample(0, 80)).value();
    // The blank line counts neither as a sample nor as damaged, and the final "last" is taken
    // although no newline ends it.
    const TimelineLines::Decoded decoded = TimelineLines::decode(later + "\n{broken\n\n" + earlier + "\nlast");
    EXPECT_EQ(decoded.samples, (QList<ChargeSample>{sample(0, 80), sample(60, 79)}));
    EXPECT_EQ(decoded.damaged, (QList<QByteArray>{"{broken", "last"}));
}

}  // namespace
