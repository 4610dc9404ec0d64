/*
 * Checks the frame export from its command line to the files on disk. Words pass through `line`
 * into `parse`, and `plan` turns the resulting options into a duration, a frame step, uniforms and
 * an optional label; the first tests compare the values of these stages. One test converts
 * hand-made pixels for PNG without a renderer. The last two go through `runExport`, which runs the
 * entire command with a given renderer and captures both output streams, so exit status, messages
 * and written files are checked together.
 */
#include "tools/render/charge_frame_export.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

using namespace ChargeFrameExport;

// Puts a program name in front, as in a full argument list. Splitting at spaces means that an
// argument, such as a folder path, cannot itself hold a space; an empty string leaves the program
// name alone.
QStringList line(const QString& words) {
    return QStringList{"kestrin"} + words.split(' ', Qt::SkipEmptyParts);
}

// Fields not set here keep the initial values of `Options`, so a case has to state just what its
// words change.
Options defaults(const QString& folder, ChargeAnimationStyle style) {
    Options options;
    options.folder = folder;
    options.style = style;
    return options;
}

TEST(ChargeFrameExportTest, ArgumentsByPositionAndByName) {
    struct Case {
        const char* name;
        const char* words;
        std::function<void(Options&)> expected;  // changes from the defaults of "out singularity"
    };
    // Positions count from the word after `--renderchargeframes`: folder, style, mode, width,
    // height. Named options are looked up separately in the entire line, so one word can serve
    // both ways.
    const Case cases[] = {
        {"folder and style", "--renderchargeframes out singularity", [](Options&) {}},
        {"comet", "--renderchargeframes out comet", [](Options& o) { o.style = ChargeAnimationStyle::comet; }},
        {"mode", "--renderchargeframes out singularity island", [](Options& o) { o.mode = "island"; }},
        {"size", "--renderchargeframes out singularity none 432 279.5",
         [](Options& o) {
             o.mode = "none";
             o.width = 432;
             o.height = 279.5;
         }},
        {"a width alone is ignored", "--renderchargeframes out singularity none 432", [](Options& o) { o.mode = "none"; }},
        {"unparsable sizes take the defaults", "--renderchargeframes out singularity notch wide 300",
         [](Options& o) { o.height = 300; }},
        {"sizes that parse but cannot be drawn are kept", "--renderchargeframes out singularity notch 0 -5",
         [](Options& o) {
             // Parsing accepts these numbers; it is `run` that later refuses such sizes, as the
             // failure test below shows.
             o.width = 0;
             o.height = -5;
         }},
        {"positional words are taken by position", "--renderchargeframes out singularity --fps 30 20",
         [](Options& o) {
             // The third word after the flag is `--fps`, so it becomes the mode, and 30 and 20
             // become the size. The lookup by name finds the same `--fps` and takes the same 30 as
             // the frame rate.
             o.mode = "--fps";
             o.width = 30;
             o.height = 20;
             o.fps = 30;
         }},
        {"options before and after", "--laps 3 --chargeright --renderchargeframes out singularity notch 1728 1117 --watts 96 --color 9",
         [](Options& o) {
             // The words also give 1728 and 1117, but these equal the default size and so need no
             // change here.
             o.laps = 3;
             o.chargeRight = true;
             o.watts = 96;
             o.color = 9;
         }},
        {"options right after the style fill the positions too", "--renderchargeframes out singularity --watts 96 --color 9",
         [](Options& o) {
             // The height keeps its default because its position holds `--color`, which is not a
             // number. The 9 lies past the last position and is read by name only.
             o.mode = "--watts";
             o.width = 96;
             o.watts = 96;
             o.color = 9;
         }},
        {"unparsable option values are absent", "--laps many --fps 2.5 --renderchargeframes out singularity --watts",
         [](Options& o) { o.mode = "--watts"; }},
        {"notch size", "--notch 150x40 --renderchargeframes out singularity",
         [](Options& o) { o.notchSize = QSizeF(150, 40); }},
        {"notch needs two numbers", "--notch 150x --renderchargeframes out singularity", [](Options&) {}},
        {"notch of three numbers", "--notch 1x2x3 --renderchargeframes out singularity", [](Options&) {}},
        {"label with minutes", "--label 41:75 --renderchargeframes out singularity",
         [](Options& o) { o.label = LabelValues{41, 75}; }},
        {"label without minutes", "--label 41 --renderchargeframes out singularity",
         [](Options& o) { o.label = LabelValues{41, std::nullopt}; }},
        {"label of no integers", "--label full --renderchargeframes out singularity", [](Options&) {}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so the changes of one case cannot reach the next.
        Options expected = defaults("out", ChargeAnimationStyle::singularity);
        c.expected(expected);
        const std::optional<Options> parsed = parse(line(c.words));
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(*parsed, expected) << c.name;
    }
}

TEST(ChargeFrameExportTest, UnusableArgumentsGiveNothing) {
    // Each line lacks something required: the flag, the folder, the style or a known style name.
    // `Comet` fails where `comet` works, so the case of a style name matters.
    for (const char* words : {"", "--renderchargeframes", "--renderchargeframes out", "--renderchargeframes out sparkle",
                              "--renderchargeframes out Comet", "out comet"})
        EXPECT_FALSE(parse(line(words))) << words;
}

TEST(ChargeFrameExportTest, FramesStepsAndNames) {
    struct Case {
        const char* words;
        qint64 frames;
        const char* first;
        const char* last;
    };
    // Without `--fps` the step is 0.25 s and names carry the time: singularity's last index is
    // 7.25 / 0.25 = 29, which makes 30 frames. With `--fps` a name is just a four-digit index; at
    // 30 a second, comet's last one is 231, at 7.7 s. Rates of 0 and -4 give the same 8 frames as
    // 1, at 0 to 7 s.
    const Case cases[] = {
        {"out singularity", 30, "f000_0.00", "f029_7.25"},
        {"out comet", 31, "f000_0.00", "f030_7.50"},
        {"out comet --laps 1", 28, "f000_0.00", "f027_6.75"},
        {"out comet --fps 30", 232, "f0000", "f0231"},
        {"out singularity --fps 1", 8, "f0000", "f0007"},
        {"out singularity --fps 0", 8, "f0000", "f0007"},
        {"out singularity --fps -4", 8, "f0000", "f0007"},
        {"out singularity --fps 2", 15, "f0000", "f0014"},
    };
    for (const Case& c : cases) {
        const Plan p = plan(*parse(line(QString("--renderchargeframes ") + c.words)));
        // Counts the frame at time 0 and one landing exactly on the duration. Each time is index
        // times step, not a running sum, so rounding errors do not pile up. The loop relies on a
        // positive step, which the cases with rates 0 and -4 exercise.
        qint64 frames = 0;
        while (double(frames) * p.step <= p.duration) ++frames;
        EXPECT_EQ(frames, c.frames) << c.words;
        EXPECT_EQ(frameBaseName(p, 0, 0), c.first) << c.words;
        EXPECT_EQ(frameBaseName(p, frames - 1, double(frames - 1) * p.step), c.last) << c.words;
    }
}

// Island mode clears `notch` but keeps `physical` at 1; the default mode sets `notch`, and `none`
// clears `physical`. `--chargeright` turns `side` from -1 to 1.
TEST(ChargeFrameExportTest, UniformsOfAFrame) {
    const Plan comet = plan(*parse(line("--renderchargeframes out comet island 864 558 --chargeright --watts 140 --color 1")));
    EXPECT_EQ(comet.uniforms.res, (Vec2{864, 558}));
    EXPECT_EQ(comet.uniforms.notch, 0);
    EXPECT_EQ(comet.uniforms.physical, 1);
    EXPECT_EQ(comet.uniforms.side, 1);
    EXPECT_EQ(comet.uniforms.w, 1.45f);
    EXPECT_EQ(comet.uniforms.b, 0.58f);
    EXPECT_EQ(comet.uniforms.c1, (Vec4{0.10f, 0.62f, 1.0f, 1}));
    EXPECT_EQ(comet.uniforms.lap, (Vec2{2, 3.6f}));
    EXPECT_DOUBLE_EQ(comet.duration, 7.701);
    EXPECT_FALSE(comet.label);

    // Only the label is given, so the side, colour and duration checked below come from the
    // defaults.
    const Plan singularity = plan(*parse(line("--label 41:75 --renderchargeframes out singularity")));
    EXPECT_EQ(singularity.uniforms.notch, 1);
    EXPECT_EQ(singularity.uniforms.side, -1);
    EXPECT_EQ(singularity.uniforms.w, 1);
    EXPECT_EQ(singularity.uniforms.c1, (Vec4{1.0f, 0.60f, 0.12f, 1})) << "orange";
    EXPECT_EQ(singularity.uniforms.lab, (Vec2{4.5f, 6.5f}));
    EXPECT_EQ(singularity.uniforms.lap, (Vec2{0, 0}));
    EXPECT_DOUBLE_EQ(singularity.duration, 7.301);
    ASSERT_TRUE(singularity.label);
    // The 75 minutes are shown as hours and minutes: 60 + 15 gives 1:15.
    EXPECT_EQ(ChargeLabel::plainText(singularity.label->joined()), "41%  1:15");

    const Plan none = plan(*parse(line("--renderchargeframes out singularity none")));
    EXPECT_EQ(none.uniforms.physical, 0) << "no notch: the fallback island";
}

// Premultiplied pixels can hold colour at zero alpha, which straight alpha would make invisible.
// Alpha is therefore raised to the strongest channel before dividing: {200, 100, 50, 0} gets alpha
// 200, and 100 * 255 / 200 = 127.5 becomes 128. Where alpha is already the largest value it stays,
// and an all-zero pixel stays zero without a division.
TEST(ChargeFrameExportTest, PngKeepsTheLightVisible) {
    QImage frame(4, 1, QImage::Format_RGBA8888_Premultiplied);
    const uchar pixels[4][4] = {{0, 0, 0, 0}, {200, 100, 50, 0}, {0, 0, 0, 128}, {100, 50, 25, 200}};
    const uchar expected[4][4] = {{0, 0, 0, 0}, {255, 128, 64, 200}, {0, 0, 0, 128}, {128, 64, 32, 200}};
    std::memcpy(frame.scanLine(0), pixels, sizeof pixels);
    const QImage png = straightAlphaForPng(frame);
    EXPECT_EQ(png.format(), QImage::Format_RGBA8888);
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(png.constScanLine(0)[4 * x + c], expected[x][c]) << x << " " << c;
}

struct ExportRun {
    int status = 0;
    QString out;
    QString err;
};

// Gives the command two temporary files in place of the standard streams and returns what it wrote
// to each. At most 4096 bytes of a stream are read back, enough for the short messages compared
// here.
ExportRun runExport(const QString& words, const ChargeRenderer& renderer) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ExportRun run;
    run.status = ChargeFrameExport::run(line(words), renderer, out, err);
    for (auto [file, text] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
        // Switching a stream from writing to reading needs a repositioning call in between, and
        // the text starts at the beginning. Closing a `tmpfile` also deletes it.
        std::rewind(file);
        char buffer[4096];
        const std::size_t read = std::fread(buffer, 1, sizeof buffer, file);
        *text = QString::fromUtf8(buffer, static_cast<qsizetype>(read));
        std::fclose(file);
    }
    return run;
}

TEST(ChargeFrameExportTest, WritesEveryFrameAndSaysSo) {
    QTemporaryDir scratch;
    // Neither `deep` nor `frames` exists yet, so the run has to create the parent folder too.
    const QString folder = scratch.filePath("deep/frames");
    const ChargeRenderer renderer(ChargeRenderer::Backend::cpu);
    const ExportRun result = runExport("--renderchargeframes " + folder + " singularity notch 40 26", renderer);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "wrote 30 frames to " + folder + "\n");
    const QDir dir(folder);
    EXPECT_EQ(dir.entryList({"*.png"}, QDir::Files).size(), 30);
    EXPECT_EQ(dir.entryList({"*.rgba"}, QDir::Files).size(), 30);
    // The raw file holds four bytes a pixel and no header: 40 * 26 * 4 = 4160 bytes.
    EXPECT_EQ(QFileInfo(dir.filePath("f029_7.25.rgba")).size(), 40 * 26 * 4);
}

// Status 2 means the arguments could not be used, status 1 that a valid request failed. In both
// cases standard output stays empty and the reason goes to the error stream.
TEST(ChargeFrameExportTest, FailuresWriteNoSuccessLine) {
    QTemporaryDir scratch;
    const ChargeRenderer cpu(ChargeRenderer::Backend::cpu);
    const ChargeRenderer none(ChargeRenderer::Backend::none);
    // A file where the folder should be: nothing can be written into it.
    QFile blocker(scratch.filePath("taken"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        const char* name;
        QString words;
        // Held by reference, so both renderers above must outlive the table.
        const ChargeRenderer& renderer;
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {"no renderer", "--renderchargeframes " + scratch.filePath("a") + " singularity notch 40 26", none, 1,
         "no charge renderer"},
        {"no pixels", "--renderchargeframes " + scratch.filePath("b") + " singularity notch 0 0", cpu, 1,
         "cannot render frames of 0.0 x 0.0 pixels"},
        {"negative", "--renderchargeframes " + scratch.filePath("c") + " comet notch 40 -26", cpu, 1,
         "cannot render frames"},
        {"too large", "--renderchargeframes " + scratch.filePath("d") + " comet notch 1e12 1e12", cpu, 1,
         "cannot render frames"},
        {"unwritable folder", "--renderchargeframes " + scratch.filePath("taken") + " comet notch 40 26", cpu, 1,
         "could not write"},
        {"unknown style", "--renderchargeframes " + scratch.filePath("e") + " sparkle", cpu, 2, "usage:"},
    };
    for (const Case& c : cases) {
        const ExportRun result = runExport(c.words, c.renderer);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_TRUE(result.out.isEmpty()) << c.name;
        EXPECT_TRUE(result.err.contains(c.reason)) << c.name << ": " << result.err.toStdString();
    }
    // These requests are refused before the output folder is made. `taken` is left out because the
    // test itself put a file there.
    for (const char* folder : {"a", "b", "c", "d", "e"}) EXPECT_FALSE(QFileInfo::exists(scratch.filePath(folder))) << folder;
}

}  // namespace
