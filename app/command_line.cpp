/*
 * Turns command-line words into one typed mode, and a mode back into its switch. parseDispatch
 * tries the diagnostics and the self-test first, then reads the light flag and walks the renderers
 * in a fixed order. wordsAfter yields a switch's words or nothing, and the first renderer that is
 * satisfied builds the result. Optional words that are missing or unreadable fall back to a
 * default or stay empty instead of rejecting the mode.
 */
#include "app/command_line.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace CommandLine {

std::optional<QStringList> wordsAfter(const QStringList& commandLine, const QString& switchWord, int required,
                                      int optional) {
    // Only the first occurrence counts: if it lacks its required words, a later repeat of the
    // switch is not tried.
    const qsizetype at = commandLine.indexOf(switchWord);
    if (at < 0) return std::nullopt;
    const qsizetype available = commandLine.size() - at - 1;
    if (available < required) return std::nullopt;
    // With 1 required, 3 optional and 2 words left, min(2, 4) takes 2, so the caller must check
    // the size before reading an optional word.
    const qsizetype taken = std::min<qsizetype>(available, required + optional);
    return commandLine.mid(at + 1, taken);
}

std::optional<QString> wordAt(const QStringList& words, qsizetype index) {
    if (index < 0 || index >= words.size()) return std::nullopt;
    return words[index];
}

std::optional<double> realWord(const QString& word) {
    // The empty test must come first, because front() and back() need a character. Qt's conversion
    // ignores surrounding spaces, so they are refused here.
    if (word.isEmpty() || word.front().isSpace() || word.back().isSpace()) return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(word, &ok);
    // "nan" and "inf" read as numbers, but no size, moment or place is one.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<qint64> integerWord(const QString& word) {
    // toLongLong alone would accept " 5"; the pattern refuses it. It is static so that it is
    // compiled once.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!wholeNumber.match(word).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 value = word.toLongLong(&ok, 10);
    // 9223372036854775808 passes the pattern but is one above the largest qint64, so it ends here.
    if (!ok) return std::nullopt;  // does not fit 64 bits
    return value;
}

namespace {

std::optional<QString> outPath(const QStringList& commandLine) {
    // An "--out" that is the last word gives no path, and the diagnostic is still chosen.
    const auto words = wordsAfter(commandLine, QStringLiteral("--out"), 1);
    if (!words) return std::nullopt;
    return words->front();
}

std::optional<Mode> diagnosticOrSelfTest(const QStringList& commandLine) {
    // Tested before "--bluetooth", so a command line with both switches gets the low-energy
    // diagnostic, wherever the words stand.
    if (commandLine.contains(QStringLiteral("--btle")))
        return BluetoothDiagnostic{false, outPath(commandLine)};
    if (commandLine.contains(QStringLiteral("--bluetooth")))
        return BluetoothDiagnostic{true, outPath(commandLine)};
    if (commandLine.contains(QStringLiteral("--selftest"))) return SelfTestRun{};
    return std::nullopt;
}

std::optional<bool> renderLightWord(const QStringList& commandLine) {
    // A prefix test, so even an unknown word such as "--renderfoo" gives a value here. The
    // "-uiTesting" switches do not begin with "--render" and leave the result empty.
    const bool anyRender = std::any_of(commandLine.cbegin(), commandLine.cend(), [](const QString& word) {
        return word.startsWith(QStringLiteral("--render"));
    });
    if (!anyRender) return std::nullopt;
    return commandLine.contains(QStringLiteral("--light"));
}

RenderSettings::Pane settingsPane(const QStringList& commandLine) {
    using Pane = RenderSettings::Pane;
    // The order of the table decides, not that of the command line: "--animation --about" gives
    // About.
    const std::pair<const char*, Pane> panes[] = {{"--about", Pane::About},
                                                  {"--general", Pane::General},
                                                  {"--wideawake", Pane::WideAwake},
                                                  {"--animation", Pane::Animation}};
    for (const auto& [word, pane] : panes) {
        if (commandLine.contains(QLatin1String(word))) return pane;
    }
    return Pane::MenuBar;
}

// Rows 5 to 29, in their order; the first whose switch is present with its required words.
std::optional<Mode> renderer(const QStringList& commandLine) {
    // Binds the command line so that each row below names just its switch and word counts. An
    // empty result makes the row fall through to the next one.
    const auto words = [&](const char* switchWord, int required, int optional = 0) {
        return wordsAfter(commandLine, QLatin1String(switchWord), required, optional);
    };
    // This mode has no required word, so its mere presence wins over every renderer below.
    if (commandLine.contains(QStringLiteral("--renderchargeframes"))) return ChargeFrames{commandLine};

    const std::pair<const char*, AssetSet::Kind> assetSets[] = {
        {"-uiTestingRenderFilmAssets", AssetSet::Kind::Film},
        {"-uiTestingRenderWebShots", AssetSet::Kind::WebShots},
        {"-uiTestingRenderPromoAssets", AssetSet::Kind::Promo}};
    for (const auto& [switchWord, kind] : assetSets) {
        if (auto w = words(switchWord, 1)) return AssetSet{kind, w->at(0)};
    }
    // wordAt gives nothing past the end, so "--rendermac a.png" leaves the three optional fields
    // empty.
    if (auto w = words("--rendermac", 1, 3))
        return RenderMac{w->at(0), wordAt(*w, 1), wordAt(*w, 2), wordAt(*w, 3)};
    if (auto w = words("--rendermockup", 3, 1)) {
        // An absent fourth word compares unequal, so it gives false just as any other word does.
        return RenderMockup{w->at(0), w->at(1), w->at(2), wordAt(*w, 3) == QStringLiteral("charging")};
    }
    if (auto w = words("--renderonboarding", 2))
        return RenderOnboarding{w->at(0), integerWord(w->at(1)).value_or(0)};
    if (auto w = words("--rendericon", 1, 1)) {
        // The size check guards at(1). A missing word and one that fromRaw gives nothing for both
        // end as Graphite.
        const std::optional<IconStyle> style = w->size() > 1 ? IconStyles::fromRaw(w->at(1)) : std::nullopt;
        return RenderIcon{w->at(0), style.value_or(IconStyle::Graphite)};
    }
    if (auto w = words("--rendermenubar", 1, 1)) return RenderMenuBar{w->at(0), wordAt(*w, 1)};
    if (auto w = words("--renderwhatsnew", 1, 1))
        return RenderWhatsNew{w->at(0), wordAt(*w, 1).value_or(kDefaultWhatsNewVersion)};
    if (auto w = words("--renderapps", 1)) return RenderView{RenderView::Kind::Apps, w->at(0)};
    if (auto w = words("--renderinsights", 1, 1)) {
        std::optional<QString> variant = wordAt(*w, 1);
        // wordsAfter takes optional words verbatim, so "--renderinsights a.png --light" would
        // otherwise read "--light" as the variant.
        if (variant && variant->startsWith(QLatin1Char('-'))) variant.reset();
        return RenderInsights{w->at(0), variant};
    }
    if (auto w = words("--renderhistory", 1)) return RenderView{RenderView::Kind::History, w->at(0)};
    if (auto w = words("--renderwidget", 1)) return RenderView{RenderView::Kind::Widget, w->at(0)};
    if (auto w = words("--renderdevices", 1)) return RenderView{RenderView::Kind::Devices, w->at(0)};
    if (auto w = words("--renderlanding", 1, 1)) {
        const std::optional<QString> t = wordAt(*w, 1);
        // A missing word and one that is no finite number both give the default of 0.4.
        return RenderLanding{w->at(0), (t ? realWord(*t) : std::nullopt).value_or(kDefaultLandingT)};
    }
    if (auto w = words("--renderchargeglow", 1, 4)) {
        const auto head = wordAt(*w, 1), palette = wordAt(*w, 2);
        // The words count by position, so a later one needs all before it. "a.png x y 0 1" gives
        // the default head 0.46, palette 0, no backdrop and a gradient, since "x" and "y" are no
        // numbers. The flags accept "1" alone; "true" reads as false.
        return RenderChargeGlow{w->at(0), (head ? realWord(*head) : std::nullopt).value_or(kDefaultGlowHead),
                                (palette ? integerWord(*palette) : std::nullopt).value_or(0),
                                wordAt(*w, 3) == QStringLiteral("1"), wordAt(*w, 4) == QStringLiteral("1")};
    }
    // The pane switch is looked for in the whole command line, so it may also stand before
    // "--rendersettings".
    if (auto w = words("--rendersettings", 1)) return RenderSettings{w->at(0), settingsPane(commandLine)};
    if (auto w = words("--renderpower", 1)) return RenderView{RenderView::Kind::Power, w->at(0)};
    if (auto w = words("--renderalertpill", 2))
        return RenderVariant{RenderVariant::Kind::AlertPill, w->at(0), w->at(1)};
    if (auto w = words("--renderinsideglyph", 1)) return RenderView{RenderView::Kind::InsideGlyph, w->at(0)};
    if (auto w = words("--renderstarprompt", 1)) return RenderView{RenderView::Kind::StarPrompt, w->at(0)};
    if (auto w = words("--renderstickyasset", 2))
        return RenderVariant{RenderVariant::Kind::StickyAsset, w->at(0), w->at(1)};
    if (auto w = words("--renderalertcard", 2))
        return RenderVariant{RenderVariant::Kind::AlertCard, w->at(0), w->at(1)};
    // Switches are matched as whole words, so "--renderalertcard" does not trigger this row
    // although it begins with the same letters.
    if (auto w = words("--renderalert", 2))
        return RenderVariant{RenderVariant::Kind::Alert, w->at(0), w->at(1)};
    return std::nullopt;
}

}  // namespace

Dispatch parseDispatch(const QStringList& commandLine) {
    // An early return that leaves renderLight empty: "--selftest --renderpower a.png --light"
    // gives the self-test and no appearance.
    if (auto mode = diagnosticOrSelfTest(commandLine)) return Dispatch{std::nullopt, mode};
    // The two parts are independent: "--rendermac" without a file gives renderLight false and no
    // mode.
    return Dispatch{renderLightWord(commandLine), renderer(commandLine)};
}

namespace {

// Merges several lambdas into one callable by inheriting from each and exposing all their call
// operators, so that std::visit picks the one for the held type.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// The spellings here must match those in renderer(), or messages would name a switch that selects
// nothing. There is no default case, so a compiler can warn about an unhandled kind; the empty
// string is for a value outside the enumeration.
QString viewSwitch(RenderView::Kind kind) {
    switch (kind) {
        case RenderView::Kind::Apps:
            return QStringLiteral("--renderapps");
        case RenderView::Kind::History:
            return QStringLiteral("--renderhistory");
        case RenderView::Kind::Widget:
            return QStringLiteral("--renderwidget");
        case RenderView::Kind::Devices:
            return QStringLiteral("--renderdevices");
        case RenderView::Kind::Power:
            return QStringLiteral("--renderpower");
        case RenderView::Kind::InsideGlyph:
            return QStringLiteral("--renderinsideglyph");
        case RenderView::Kind::StarPrompt:
            return QStringLiteral("--renderstarprompt");
    }
    return {};
}

// Repeats the four variant switches of renderer(); a new kind needs an entry in both places.
QString variantSwitch(RenderVariant::Kind kind) {
    switch (kind) {
        case RenderVariant::Kind::AlertPill:
            return QStringLiteral("--renderalertpill");
        case RenderVariant::Kind::StickyAsset:
            return QStringLiteral("--renderstickyasset");
        case RenderVariant::Kind::AlertCard:
            return QStringLiteral("--renderalertcard");
        case RenderVariant::Kind::Alert:
            return QStringLiteral("--renderalert");
    }
    return {};
}

// Repeats the assetSets table of renderer(), so the two must change together.
QString assetSwitch(AssetSet::Kind kind) {
    switch (kind) {
        case AssetSet::Kind::Film:
            return QStringLiteral("-uiTestingRenderFilmAssets");
        case AssetSet::Kind::WebShots:
            return QStringLiteral("-uiTestingRenderWebShots");
        case AssetSet::Kind::Promo:
            return QStringLiteral("-uiTestingRenderPromoAssets");
    }
    return {};
}

}  // namespace

// The visitor has no catch-all, so a type added to Mode without a lambda here does not compile.
// Each lambda must return QString, as std::visit requires one common return type. The three types
// that cover several switches pass their kind on to the helpers above.
QString switchName(const Mode& mode) {
    return std::visit(
        Overloaded{
            [](const BluetoothDiagnostic& m) { return QString(m.full ? "--bluetooth" : "--btle"); },
            [](const SelfTestRun&) { return QStringLiteral("--selftest"); },
            [](const ChargeFrames&) { return QStringLiteral("--renderchargeframes"); },
            [](const AssetSet& m) { return assetSwitch(m.kind); },
            [](const RenderMac&) { return QStringLiteral("--rendermac"); },
            [](const RenderMockup&) { return QStringLiteral("--rendermockup"); },
            [](const RenderOnboarding&) { return QStringLiteral("--renderonboarding"); },
            [](const RenderIcon&) { return QStringLiteral("--rendericon"); },
            [](const RenderMenuBar&) { return QStringLiteral("--rendermenubar"); },
            [](const RenderWhatsNew&) { return QStringLiteral("--renderwhatsnew"); },
            [](const RenderInsights&) { return QStringLiteral("--renderinsights"); },
            [](const RenderLanding&) { return QStringLiteral("--renderlanding"); },
            [](const RenderChargeGlow&) { return QStringLiteral("--renderchargeglow"); },
            [](const RenderSettings&) { return QStringLiteral("--rendersettings"); },
            [](const RenderView& m) { return viewSwitch(m.kind); },
            [](const RenderVariant& m) { return variantSwitch(m.kind); },
        },
        mode);
}

}  // namespace CommandLine
