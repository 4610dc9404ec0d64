/*
 * Writes a charge animation as a numbered series of still frames. parse turns the command line
 * into options, plan fixes everything that stays the same between frames, and run steps the time
 * from zero to the plan's duration, rendering, labelling and saving one frame per step. Without a
 * frame rate the files are named by time and each PNG gets a raw copy beside it; with one, only
 * numbered PNGs are written. The first frame that fails ends the run, and frames already written
 * stay in the folder.
 */
#include "tools/render/charge_frame_export.h"

#include "alerts/charge_geometry.h"
#include "alerts/charge_timing.h"
#include "alerts/comet_palette.h"
#include "app/command_line.h"
#include "platform/decimal_text.h"
#include "platform/render.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ChargeFrameExport {

namespace {

const QString kSwitch = QStringLiteral("--renderchargeframes");
constexpr double kDesignWidth = 1728;
constexpr double kDesignHeight = 1117;
constexpr double kDesignNotchWidth = 200;
constexpr double kDesignNotchHeight = 32;
constexpr qint64 kCometDefaultColor = 0;
constexpr qint64 kSingularityDefaultColor = 3;  // orange
constexpr qint64 kDefaultLaps = 2;
constexpr double kCometSpeed = 1.0;
// Frames take fixed values where a play would read the battery and the screen.
constexpr float kCharge = 0.58f;
// The singularity's last frame falls at 7.25 s; the comet's frame at its exact end is included.
constexpr double kSingularityDuration = 7.301;
// The loop in run stops once the time is past the duration. A step such as 1/30 is not exact in
// binary, so the last frame could land a hair beyond the end and be lost without this margin.
constexpr double kCometEndSlack = 0.001;
constexpr double kDefaultStep = 0.25;

// Status 2 means the command line was not understood; status 1 means it was, but the frames could
// not be made.
constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;

const char* const kUsage =
    "usage: kestrin --renderchargeframes <folder> <comet|singularity> [none|island|notch] [<width> <height>]\n"
    "       [--notch <W>x<H>] [--color <n>] [--chargeright] [--watts <n>] [--laps <n>] [--label <percent>[:<minutes>]]\n"
    "       [--fps <n>]\n";

// The word after the first occurrence of `name`, anywhere in the command line.
std::optional<QString> valueAfter(const QStringList& commandLine, const QString& name) {
    const qsizetype at = commandLine.indexOf(name);
    if (at < 0 || at + 1 >= commandLine.size()) return std::nullopt;
    return commandLine.at(at + 1);
}

// Gives nothing both when the switch is missing and when its word is not an integer, so in either
// case plan falls back to its default.
std::optional<qint64> integerAfter(const QStringList& commandLine, const QString& name) {
    const std::optional<QString> word = valueAfter(commandLine, name);
    return word ? CommandLine::integerWord(*word) : std::nullopt;
}

// The parts of a word split at `separator` that read as numbers, in order; the others are dropped.
template <class Number>
QList<Number> numbersIn(const QString& word, QChar separator, std::optional<Number> (*read)(const QString&)) {
    QList<Number> numbers;
    for (const QString& part : word.split(separator))
        if (const std::optional<Number> number = read(part)) numbers.append(*number);
    return numbers;
}

std::optional<QSizeF> notchSize(const QStringList& commandLine) {
    const std::optional<QString> word = valueAfter(commandLine, QStringLiteral("--notch"));
    if (!word) return std::nullopt;
    const QList<double> numbers = numbersIn(*word, QLatin1Char('x'), CommandLine::realWord);
    // Exactly two numbers are needed: "200x32" gives 200 by 32, while "200" alone gives nothing
    // and plan scales the design notch instead.
    if (numbers.size() != 2) return std::nullopt;
    return QSizeF(numbers[0], numbers[1]);
}

// "41:75" or "41": the integers among the parts, the first the percent and the second the minutes.
std::optional<LabelValues> labelValues(const QStringList& commandLine) {
    const std::optional<QString> word = valueAfter(commandLine, QStringLiteral("--label"));
    if (!word) return std::nullopt;
    const QList<qint64> numbers = numbersIn(*word, QLatin1Char(':'), CommandLine::integerWord);
    if (numbers.isEmpty()) return std::nullopt;
    return LabelValues{numbers[0], numbers.size() > 1 ? std::optional<qint64>(numbers[1]) : std::nullopt};
}

void print(std::FILE* stream, const QString& line) {
    std::fputs(line.toUtf8().constData(), stream);
    std::fflush(stream);
}

bool writeRaw(const QImage& frame, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // Only the pixels of each row are written, four bytes each, so padding at the end of a scan
    // line stays out of the file. The file has no header, so a reader must know the size: 1728 x
    // 1117 gives 6912 bytes a row and 7720704 in all.
    const qint64 rowBytes = qint64(frame.width()) * 4;
    for (int y = 0; y < frame.height(); ++y) {
        const char* row = reinterpret_cast<const char*>(frame.constScanLine(y));
        if (file.write(row, rowBytes) != rowBytes) return false;
    }
    return file.flush();
}

}  // namespace

// Only the positional words and the style can make this fail. A malformed optional switch is
// treated as absent, and the switches are looked up in the whole command line, so their order does
// not matter.
std::optional<Options> parse(const QStringList& commandLine) {
    const std::optional<QStringList> words = CommandLine::wordsAfter(commandLine, kSwitch, 2, 3);
    if (!words) return std::nullopt;
    Options options;
    options.folder = words->at(0);
    const QString& style = words->at(1);
    if (style == ChargeAnimationStyles::caseName(ChargeAnimationStyle::comet))
        options.style = ChargeAnimationStyle::comet;
    else if (style == ChargeAnimationStyles::caseName(ChargeAnimationStyle::singularity))
        options.style = ChargeAnimationStyle::singularity;
    else
        return std::nullopt;
    if (const auto mode = CommandLine::wordAt(*words, 2)) options.mode = *mode;
    const auto width = CommandLine::wordAt(*words, 3);
    const auto height = CommandLine::wordAt(*words, 4);
    // A size counts only when both words are present; a lone width leaves the default size. A word
    // that is not a number falls back on its own axis, so "abc 900" gives 1728 x 900.
    if (width && height) {
        options.width = CommandLine::realWord(*width).value_or(kDesignWidth);
        options.height = CommandLine::realWord(*height).value_or(kDesignHeight);
    }
    options.notchSize = notchSize(commandLine);
    options.color = integerAfter(commandLine, QStringLiteral("--color"));
    options.chargeRight = commandLine.contains(QStringLiteral("--chargeright"));
    options.watts = integerAfter(commandLine, QStringLiteral("--watts"));
    options.laps = integerAfter(commandLine, QStringLiteral("--laps"));
    options.label = labelValues(commandLine);
    options.fps = integerAfter(commandLine, QStringLiteral("--fps"));
    return options;
}

// Derives the values shared by all frames. The time in the uniforms is only a starting value here;
// run overwrites it for each frame.
Plan plan(const Options& options) {
    Plan plan;
    plan.style = options.style;
    const double width = options.width;
    const double height = options.height;

    std::optional<QRectF> notch;
    // Any mode other than "none" gets a notch, and only "island" sets the island flag, so an
    // unknown word behaves like "notch".
    if (options.mode != QLatin1String("none")) {
        // Both sides scale with the height, which keeps the notch's proportions whatever the
        // width: a height of 2234, twice the design, gives 400 x 64.
        const QSizeF size = options.notchSize.value_or(
            QSizeF(kDesignNotchWidth * height / kDesignHeight, kDesignNotchHeight * height / kDesignHeight));
        // Centred on the top edge: at a width of 1728, a notch 200 wide starts at x = 764.
        notch = QRectF((width - size.width()) / 2, 0, size.width(), size.height());
    }
    const ChargeGeometry::Island island =
        ChargeGeometry::island(notch, options.mode == QLatin1String("island"), width, height);

    const bool comet = options.style == ChargeAnimationStyle::comet;
    const CometPalette& palette =
        CometPalette::at(options.color.value_or(comet ? kCometDefaultColor : kSingularityDefaultColor));
    const ChargeAnimationStyles::Timing timing =
        ChargeAnimationStyles::timing(options.style, options.laps.value_or(kDefaultLaps), kCometSpeed);
    // The comet's end follows from its timing, while the singularity's is fixed. At the default
    // step of 0.25 s the singularity gets frames 0 to 29, the last at 7.25 s; at 30 frames a
    // second it gets 220, the last at 7.3 s.
    plan.duration = comet ? timing.duration + kCometEndSlack : kSingularityDuration;

    ChargeUniforms& u = plan.uniforms;
    u.res = {static_cast<float>(width), static_cast<float>(height)};
    u.t = 0;
    u.setIsland(island);
    u.side = options.chargeRight ? 1.0f : -1.0f;
    u.w = ChargeUniforms::powerScale(options.watts);
    u.b = kCharge;
    u.setPalette(palette);
    u.setTiming(timing);
    u.peak = 1;
    u.seed = 0;
    u.shade = 1;

    // Made after the palette is set, because the label takes its colour from the uniforms.
    if (options.label)
        plan.label = ChargeLabel::make(options.label->percent, options.label->minutes, p3Components(u.c1), height);
    plan.namedByTime = !options.fps;
    // A rate below 2 frames a second counts as 1.
    const qint64 fps = options.fps && *options.fps >= 2 ? *options.fps : 1;
    plan.step = options.fps ? 1.0 / static_cast<double>(fps) : kDefaultStep;
    return plan;
}

// Frame 5 at the default step is "f005_1.25"; with a frame rate it is "f0005". The zero padding
// keeps the files in frame order when sorted by name.
QString frameBaseName(const Plan& plan, qint64 index, double t) {
    if (plan.namedByTime) return QString::asprintf("f%03lld_%.2f", static_cast<long long>(index), t);
    return QString::asprintf("f%04lld", static_cast<long long>(index));
}

QImage straightAlphaForPng(const QImage& frame) {
    QImage png(frame.size(), QImage::Format_RGBA8888);
    if (png.isNull()) return png;
    // A new image has no colour space of its own, so the frame's is copied to keep the colours'
    // meaning.
    png.setColorSpace(frame.colorSpace());
    for (int y = 0; y < frame.height(); ++y) {
        const uchar* source = frame.constScanLine(y);
        uchar* target = png.scanLine(y);
        for (int x = 0; x < frame.width(); ++x) {
            const uchar* s = source + 4 * x;
            uchar* t = target + 4 * x;
            // The largest of the four bytes becomes the alpha, so light brighter than its own
            // alpha still fits after the division. The bytes 100, 50, 0 with alpha 80 get alpha
            // 100 and become 255, 128, 0. No channel exceeds the alpha, so no result exceeds 255;
            // half the alpha is added to round to nearest, and a zero alpha skips the division.
            const int alpha = std::max({s[0], s[1], s[2], s[3]});
            for (int c = 0; c < 3; ++c) t[c] = alpha == 0 ? 0 : static_cast<uchar>((s[c] * 255 + alpha / 2) / alpha);
            t[3] = static_cast<uchar>(alpha);
        }
    }
    return png;
}

int run(const QStringList& commandLine, const ChargeRenderer& renderer, std::FILE* out, std::FILE* err) {
    const std::optional<Options> options = parse(commandLine);
    if (!options) {
        print(err, QString::fromUtf8(kUsage));
        return kUsageStatus;
    }
    const Plan frames = plan(*options);
    if (!renderer.isAvailable()) {
        print(err, "Brightwell: no charge renderer (KESTRIN_CHARGE_RENDERER=none); no frames written.\n");
        return kFailureStatus;
    }
    // Checked before the folder is made, so a size that cannot be rendered leaves nothing on disk.
    if (!ChargeRenderer::frameSize(frames.uniforms.res)) {
        print(err, "Brightwell: cannot render frames of " + shortestDecimal(options->width) + " x " +
                       shortestDecimal(options->height) + " pixels; no frames written.\n");
        return kFailureStatus;
    }
    QDir().mkpath(options->folder);
    const QDir folder(options->folder);
    ChargeUniforms uniforms = frames.uniforms;
    qint64 written = 0;
    for (qint64 index = 0;; ++index) {
        // Multiplied from the index rather than added up, so rounding errors do not build up over
        // a long series.
        const double t = static_cast<double>(index) * frames.step;
        if (t > frames.duration) break;
        uniforms.t = static_cast<float>(t);
        std::optional<QImage> frame = renderer.render(frames.style, uniforms);
        if (!frame) {
            print(err, QString("Brightwell: frame %1 could not be rendered.\n").arg(index));
            return kFailureStatus;
        }
        if (frames.label) {
            const double alpha = ChargeLabel::opacity(t, uniforms.lab.x, uniforms.lab.y);
            // When no composite comes back, the frame is kept and written without its label.
            if (auto labelled = ChargeLabel::composite(*frame, *frames.label, uniforms.notch, uniforms.ic,
                                                       uniforms.ib, alpha))
                frame = std::move(labelled);
        }
        const QString base = folder.filePath(frameBaseName(frames, index, t));
        const QString png = base + ".png";
        if (!writePng(straightAlphaForPng(*frame), png)) {
            print(err, "Brightwell: could not write " + png + "\n");
            return kFailureStatus;
        }
        // The raw copy holds the rendered bytes, label included, before the alpha conversion made
        // for the PNG, so the two files differ in their pixel values.
        if (frames.namedByTime && !writeRaw(*frame, base + ".rgba")) {
            print(err, "Brightwell: could not write " + base + ".rgba\n");
            return kFailureStatus;
        }
        // Counts frames, not files: a PNG and its raw copy count as one.
        ++written;
    }
    print(out, QString("wrote %1 frames to %2\n").arg(written).arg(options->folder));
    return 0;
}

// Ends the process with run's status, so nothing after this call is executed.
void renderChargeFrames(const QStringList& commandLine) {
    std::exit(run(commandLine, ChargeRenderer::shared(), stdout, stderr));
}

}  // namespace ChargeFrameExport
