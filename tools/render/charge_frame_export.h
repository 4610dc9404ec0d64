#pragma once

#include "alerts/charge_label.h"
#include "alerts/charge_renderer.h"
#include "alerts/charge_uniforms.h"
#include "settings/charge_animation_style.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// "--renderchargeframes <folder> <comet|singularity> [mode] [width height]" with named options
// anywhere: renders the charge animation frame by frame into a folder of PNG files.
namespace ChargeFrameExport {

struct LabelValues {
    qint64 percent = 0;
    std::optional<qint64> minutes;

    bool operator==(const LabelValues&) const = default;
};

struct Options {
    QString folder;
    ChargeAnimationStyle style = ChargeAnimationStyle::singularity;
    QString mode = QStringLiteral("notch");  // "none", "island", or anything else: a hanging notch
    double width = 1728;
    double height = 1117;
    std::optional<QSizeF> notchSize;  // "--notch WxH", in pixels
    std::optional<qint64> color;      // "--color N"
    bool chargeRight = false;         // "--chargeright"
    std::optional<qint64> watts;      // "--watts N"
    std::optional<qint64> laps;       // "--laps N"
    std::optional<LabelValues> label;  // "--label P[:M]"
    std::optional<qint64> fps;        // "--fps N"

    bool operator==(const Options&) const = default;
};

// The options of a whole command line. The positional words are counted from the switch and taken
// by position even when they look like options; a width and a height count only together, each
// falling back to its default when it does not read as a number. Nothing when the switch, the
// folder or the style is missing, or the style is neither "comet" nor "singularity".
std::optional<Options> parse(const QStringList& commandLine);

// What the frames are drawn from.
struct Plan {
    ChargeAnimationStyle style = ChargeAnimationStyle::singularity;
    ChargeUniforms uniforms;  // `t` 0
    std::optional<ChargeLabel> label;
    double duration = 0;  // frames are drawn at i × step while that is at most the duration
    double step = 0;
    bool namedByTime = true;  // "f000_0.25.png" with a raw ".rgba" twin; else "f0000.png" alone
};

Plan plan(const Options& options);

// The file name of frame `index` at `t` seconds, without the extension.
QString frameBaseName(const Plan& plan, qint64 index, double t);

// A frame as a PNG can hold it. PNG keeps straight alpha, and the frame's light is additive
// (colour above alpha), so each pixel's alpha becomes the largest of its four bytes and its colour
// is divided by it: the light stays visible where the frame has no veil.
QImage straightAlphaForPng(const QImage& frame);

// Renders every frame into the folder and reports on `out` and `err`. Returns the exit status:
// 0 after "wrote N frames to <folder>", 2 for unusable arguments, 1 at the first frame that cannot
// be rendered or written (no renderer, a size that cannot be drawn, a failed write).
int run(const QStringList& commandLine, const ChargeRenderer& renderer, std::FILE* out, std::FILE* err);

// The mode of the command line: runs and ends the process with its status.
[[noreturn]] void renderChargeFrames(const QStringList& commandLine);

}  // namespace ChargeFrameExport
