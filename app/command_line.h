#pragma once

#include "settings/icon_style.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The developer modes of the command line: which one a command line asks for and with which words.
// Reading the command line is a pure rule; the program entry runs the chosen mode, which ends the
// process.
namespace CommandLine {

// "--btle" (the low-energy diagnostic) or "--bluetooth" (the full one); "--out <path>" anywhere
// names a transcript file.
struct BluetoothDiagnostic {
    bool full = false;
    std::optional<QString> outPath;

    bool operator==(const BluetoothDiagnostic&) const = default;
};

struct SelfTestRun {
    bool operator==(const SelfTestRun&) const = default;
};

// "--renderchargeframes": the renderer reads its own options from the whole command line.
struct ChargeFrames {
    QStringList arguments;

    bool operator==(const ChargeFrames&) const = default;
};

// "-uiTestingRenderFilmAssets", "-uiTestingRenderWebShots", "-uiTestingRenderPromoAssets" <dir>.
struct AssetSet {
    enum class Kind { Film, WebShots, Promo };
    Kind kind = Kind::Film;
    QString directory;

    bool operator==(const AssetSet&) const = default;
};

// "--rendermac out [awake mode] [state] [appearance]".
struct RenderMac {
    QString out;
    std::optional<QString> awakeMode;
    std::optional<QString> state;
    std::optional<QString> appearance;

    bool operator==(const RenderMac&) const = default;
};

// "--rendermockup out variant appearance [charging]".
struct RenderMockup {
    QString out;
    QString variant;
    QString appearance;
    bool charging = false;

    bool operator==(const RenderMockup&) const = default;
};

// "--renderonboarding out step".
struct RenderOnboarding {
    QString out;
    qint64 step = 0;

    bool operator==(const RenderOnboarding&) const = default;
};

// "--rendericon out [style]".
struct RenderIcon {
    QString out;
    IconStyle style = IconStyle::Graphite;

    bool operator==(const RenderIcon&) const = default;
};

// "--rendermenubar out [state]".
struct RenderMenuBar {
    QString out;
    std::optional<QString> state;

    bool operator==(const RenderMenuBar&) const = default;
};

// "--renderwhatsnew out [version]".
struct RenderWhatsNew {
    QString out;
    QString version;

    bool operator==(const RenderWhatsNew&) const = default;
};

// "--renderinsights out [variant]".
struct RenderInsights {
    QString out;
    std::optional<QString> variant;

    bool operator==(const RenderInsights&) const = default;
};

// "--renderlanding out [t]".
struct RenderLanding {
    QString out;
    double t = 0;

    bool operator==(const RenderLanding&) const = default;
};

// "--renderchargeglow out [head] [palette] [backdrop] [gradient]".
struct RenderChargeGlow {
    QString out;
    double head = 0;
    qint64 palette = 0;
    bool backdrop = false;
    bool gradient = false;

    bool operator==(const RenderChargeGlow&) const = default;
};

// "--rendersettings out" with a pane switch anywhere.
struct RenderSettings {
    enum class Pane { MenuBar, About, General, WideAwake, Animation };
    QString out;
    Pane pane = Pane::MenuBar;

    bool operator==(const RenderSettings&) const = default;
};

// The renderers that take only the output file.
struct RenderView {
    enum class Kind { Apps, History, Widget, Devices, Power, InsideGlyph, StarPrompt };
    Kind kind = Kind::Apps;
    QString out;

    bool operator==(const RenderView&) const = default;
};

// The renderers that take the output file and a required variant or kind word.
struct RenderVariant {
    enum class Kind { AlertPill, StickyAsset, AlertCard, Alert };
    Kind kind = Kind::AlertPill;
    QString out;
    QString variant;

    bool operator==(const RenderVariant&) const = default;
};

using Mode = std::variant<BluetoothDiagnostic, SelfTestRun, ChargeFrames, AssetSet, RenderMac, RenderMockup,
                          RenderOnboarding, RenderIcon, RenderMenuBar, RenderWhatsNew, RenderInsights,
                          RenderLanding, RenderChargeGlow, RenderSettings, RenderView, RenderVariant>;

struct Dispatch {
    // Set when a word begins "--render": whether the render modes draw light ("--light" present).
    // Not a mode: with no mode the application still starts, in that appearance.
    std::optional<bool> renderLight;
    // The first mode of the fixed order whose switch is present with its required words.
    std::optional<Mode> mode;

    bool operator==(const Dispatch&) const = default;
};

constexpr double kDefaultLandingT = 0.4;
constexpr double kDefaultGlowHead = 0.46;
inline const QString kDefaultWhatsNewVersion = QStringLiteral("0.2.2");

// Reads the whole command line (the program path first) in the modes' fixed order. A mode whose
// required words are missing is skipped and the next one is tried; the low-energy and full
// Bluetooth diagnostics and the self-test come before the appearance word, which comes before the
// renderers.
Dispatch parseDispatch(const QStringList& commandLine);

// The switch that selects a mode ("--rendermac"), for messages.
QString switchName(const Mode& mode);

// --- Reading words, shared with the modes that read further switches of their own ---

// The words after the first whole-word occurrence of `switchWord`: `required` words that must be
// there, then up to `optional` more (taken verbatim, also when they look like switches). Nothing
// when the switch is absent or a required word is missing.
std::optional<QStringList> wordsAfter(const QStringList& commandLine, const QString& switchWord, int required,
                                      int optional = 0);
// An optional word by position, or nothing past the end.
std::optional<QString> wordAt(const QStringList& words, qsizetype index);
// A decimal: the whole word must read as a finite number (C locale), else nothing.
std::optional<double> realWord(const QString& word);
// An integer: an optional "+" or "-" and decimal digits that fit 64 bits, else nothing.
std::optional<qint64> integerWord(const QString& word);

}  // namespace CommandLine
