/*
 * Checks the plug-in charge animation in two stages, its inputs first and then its pictures. The
 * early checks compare plain values: block layout, geometry, scales, text, stored settings and
 * ports. The notch island worked out there is handed on to baseUniforms, whose block the frame
 * checks use as it is or copy and vary by time, side or backdrop. Rendered frames become packed
 * four-byte pixels and are judged by single pixels or by sums over fixed regions, with no
 * reference picture to match.
 */
#include "alerts/charge_geometry.h"
#include "alerts/charge_label.h"
#include "alerts/charge_renderer.h"
#include "alerts/charge_timing.h"
#include "alerts/charge_uniforms.h"
#include "battery/charger_port.h"
#include "platform/decimal_text.h"
#include "settings/alert_settings.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"
#include "ui/system_colors.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace SelfTest {

namespace {

using ChargeAnimationStyles::Timing;
using ChargeAnimationStyles::timing;
using ChargeGeometry::Island;

// --- The uniform block, the island, the power scale and the label ---

struct FieldOffset {
    const char* name;
    std::size_t actual;
    std::size_t wanted;
};

// The offsets a shader declares for the block, beside where the compiler put each field.
const FieldOffset kUniformOffsets[] = {
    {"res", offsetof(ChargeUniforms, res), 0},         {"t", offsetof(ChargeUniforms, t), 8},
    {"notch", offsetof(ChargeUniforms, notch), 12},    {"side", offsetof(ChargeUniforms, side), 16},
    {"w", offsetof(ChargeUniforms, w), 20},            {"b", offsetof(ChargeUniforms, b), 24},
    {"physical", offsetof(ChargeUniforms, physical), 28}, {"c0", offsetof(ChargeUniforms, c0), 32},
    {"c1", offsetof(ChargeUniforms, c1), 48},          {"c2", offsetof(ChargeUniforms, c2), 64},
    {"lab", offsetof(ChargeUniforms, lab), 80},        {"ic", offsetof(ChargeUniforms, ic), 88},
    {"ib", offsetof(ChargeUniforms, ib), 96},          {"ir", offsetof(ChargeUniforms, ir), 104},
    {"peak", offsetof(ChargeUniforms, peak), 108},     {"seed", offsetof(ChargeUniforms, seed), 112},
    {"shade", offsetof(ChargeUniforms, shade), 116},   {"lap", offsetof(ChargeUniforms, lap), 120},
};

constexpr double kScreenWidth = 1728;
constexpr double kScreenHeight = 1117;
// Both shapes are centred on the 1728-wide screen: 764 + 200 / 2 = 864 and 789 + 150 / 2 = 864.
// The notch touches the top edge, while the pill floats 10 below it.
const QRectF kHangingNotch(764, 0, 200, 32);
const QRectF kPill(789, 10, 150, 36);
// Island measures are fractions of the screen height, horizontal ones too: half the notch's width
// is 100 / 1117 ≈ 0.0895. Its vertical half is the full 32 / 1117 ≈ 0.0286, because the centre
// sits on the top edge and the upper half of the shape lies off the screen.
constexpr float kNotchHalfX = 0.08952551f;
constexpr float kNotchHalfY = 0.028648164f;
// The pill's middle is 10 + 36 / 2 = 28 below the top edge, and 28 / 1117 ≈ 0.02507.
constexpr float kPillCenterY = 0.025067145f;
constexpr float kIslandTolerance = 0.00001f;
constexpr float kLargestNotchCorner = 0.009f;

// A shader finds each field by its byte offset, so a field that is added, moved or resized in
// ChargeUniforms shifts those behind it. The last one, lap, begins at 120 and leaves 8 bytes up to
// the stride of 128, enough for its two floats.
void checkUniformBlock() {
    // The stride of an array of blocks: the size rounded up to the alignment, as a shader sees it.
    const std::size_t stride = (sizeof(ChargeUniforms) + alignof(ChargeUniforms) - 1) / alignof(ChargeUniforms) *
                               alignof(ChargeUniforms);
    check("anim: uniforms stride 128", stride == 128, QString::number(stride));
    // A new field needs its own row in the table: a field without a row is not compared here.
    const bool offsetsMatch = std::all_of(std::begin(kUniformOffsets), std::end(kUniformOffsets),
                                          [](const FieldOffset& field) { return field.actual == field.wanted; });
    check("anim: uniform offsets match Metal", offsetsMatch);
}

// Returns the hanging notch so that the frames rendered later use the very geometry checked here.
Island checkIslands() {
    const Island notch = ChargeGeometry::island(kHangingNotch, false, kScreenWidth, kScreenHeight);
    const bool hangs = notch.notch == 1 && notch.physical == 1 && notch.center == Vec2{0, 0} &&
                       std::fabs(notch.half.x - kNotchHalfX) < kIslandTolerance &&
                       std::fabs(notch.half.y - kNotchHalfY) < kIslandTolerance && notch.radius <= kLargestNotchCorner;
    check("anim: notch hangs from the top edge", hangs, ChargeGeometry::describe(notch));

    // With no cutout the geometry still yields an island to draw. Both flags at 0 tell it apart
    // from the notch (1 and 1) and from the physical pill (0 and 1).
    const Island fallback = ChargeGeometry::island(std::nullopt, false, kScreenWidth, kScreenHeight);
    check("anim: no cutout → drawn pill", fallback.notch == 0 && fallback.physical == 0);

    // A radius equal to half the height makes both ends full half circles. The two are compared
    // without a tolerance, so they must be the same value, while the computed centre may differ
    // slightly.
    const Island pill = ChargeGeometry::island(kPill, true, kScreenWidth, kScreenHeight);
    check("anim: island is a full pill", pill.notch == 0 && pill.physical == 1 && pill.radius == pill.half.y &&
                                             std::fabs(pill.center.y - kPillCenterY) < kIslandTolerance);
    return notch;
}

// The power scale of every wattage from `from` through `through` in steps of `step`.
QList<float> powerScales(qint64 from, qint64 through, qint64 step) {
    QList<float> scales;
    // Both ends are included: 20 through 160 in steps of 5 gives 29 scales. The step must be
    // positive, or the loop would not move towards its end.
    for (qint64 watts = from; watts <= through; watts += step) scales.append(ChargeUniforms::powerScale(watts));
    return scales;
}

QString floatList(const QList<float>& values) {
    QStringList items;
    for (float value : values) items.append(shortestFloatDecimal(value));
    return SelfTestText::list(items);
}

void checkPowerScale() {
    const QList<float> anchors{ChargeUniforms::powerScale(30), ChargeUniforms::powerScale(96),
                               ChargeUniforms::powerScale(140)};
    check("anim: power scale anchors", anchors == QList<float>{0.62f, 1.0f, 1.45f}, floatList(anchors));
    // Equal neighbours pass, so the scale may flatten out; a drop from one 5 W step to the next
    // fails.
    const QList<float> scales = powerScales(20, 160, 5);
    bool rises = !scales.isEmpty() && !std::isnan(scales.front());
    for (qsizetype i = 1; i < scales.size(); ++i) rises = rises && scales[i] >= scales[i - 1];  // NaN fails
    check("anim: power scale monotonic", rises);
}

// The lit-pixel window under the export fixture's notch: rows 30 to 61, columns 700 to 899.
constexpr int kLitTop = 30, kLitBottom = 61, kLitLeft = 700, kLitRight = 899;
constexpr int kLitAlphaAbove = 128;

qint64 countLitPixels(const std::optional<QImage>& image) {
    // -1 marks an image that is absent or smaller than 900 by 62 pixels. It stays distinct from a
    // true count of 0, so the label-off check, which wants exactly 0, fails on it. The size test
    // also keeps the scan below inside the image.
    if (!image || image->isNull() || image->width() <= kLitRight || image->height() <= kLitBottom) return -1;
    qint64 lit = 0;
    for (int y = kLitTop; y <= kLitBottom; ++y) {
        const uchar* row = image->constScanLine(y);
        // Pixels take four bytes with alpha last, so column 700 has its alpha at byte 4 * 700 + 3
        // = 2803. An alpha of exactly 128 does not count as lit.
        for (int x = kLitLeft; x <= kLitRight; ++x) lit += row[4 * x + 3] > kLitAlphaAbove ? 1 : 0;
    }
    return lit;
}

void checkLabels() {
    // The label's window runs from 4.5 to 6.5: 4.0 lies before it, 5.5 inside and 7.2 after. The
    // samples keep clear of both ends, so the check does not depend on how the label fades.
    const QList<double> opacities{ChargeLabel::opacity(4.0, 4.5, 6.5), ChargeLabel::opacity(5.5, 4.5, 6.5),
                                  ChargeLabel::opacity(7.2, 4.5, 6.5)};
    QStringList shown;
    for (double opacity : opacities) shown.append(shortestDecimal(opacity));
    check("anim: label timing", opacities == QList<double>{0.0, 1.0, 0.0}, SelfTestText::list(shown));

    const QColor orange = p3Components(p3Color(SystemColors::orange.resolve(Appearance::Light)));
    // Without minutes to full the text must stop at the percentage; 75 minutes must read 1:15, two
    // spaces after it.
    const QString percentOnly = ChargeLabel::plainText(ChargeLabel::make(41, std::nullopt, orange, kScreenHeight).joined());
    const QString withTime = ChargeLabel::plainText(ChargeLabel::make(41, 75, orange, kScreenHeight).joined());
    check("anim: label never invents a time", percentOnly == "41%" && withTime == "41%  1:15", withTime);

    QImage canvas(1600, 1000, QImage::Format_RGBA8888_Premultiplied);
    // A QImage that could not be allocated is null. The export check is then left out, not failed.
    if (canvas.isNull()) return;
    canvas.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    // Alpha starts at 0 everywhere, so a lit pixel can come only from what composite adds.
    canvas.fill(Qt::transparent);
    const Island island = ChargeGeometry::island(QRectF(700, 0, 200, 32), false, 1600, 1000);
    const QColor green = p3Components(p3Color(SystemColors::green.resolve(Appearance::Light)));
    const ChargeLabel label = ChargeLabel::make(72, 84, green, 1000);
    // The two calls differ only in their last argument, 1 and then 0. The first must light more
    // than 150 of the window's 32 * 200 = 6400 pixels, the second none.
    const qint64 on = countLitPixels(ChargeLabel::composite(canvas, label, island.notch, island.center, island.half, 1));
    const qint64 off = countLitPixels(ChargeLabel::composite(canvas, label, island.notch, island.center, island.half, 0));
    check("anim: exported frames carry the charge label", on > 150 && off == 0,
          QString("on %1 off %2").arg(on).arg(off));
}

void checkStoredStyle() {
    Defaults suite = openUniqueSuite("selftest.anim.");
    check("anim: fresh install → Singularity",
          AlertSettings::readAnimationStyle(suite) == ChargeAnimationStyle::singularity);
    // The order of reads and writes matters in this function. With no style chosen yet, a stored
    // lap count alone must turn the answer from Singularity to comet.
    suite.setInteger("alertChargeGlowLaps", 3);
    check("anim: tuned comet keeps comet", AlertSettings::readAnimationStyle(suite) == ChargeAnimationStyle::comet);
    {
        // The lap count of 3 is still stored, so these lines also show that a chosen style
        // outranks it. The second object is built after the write and reads the choice back from
        // the suite.
        AlertSettings first(suite);
        first.setChargeAnimationStyle(ChargeAnimationStyle::singularity);
        const AlertSettings second(suite);
        check("anim: chosen style persists",
              AlertSettings::readAnimationStyle(suite) == ChargeAnimationStyle::singularity &&
                  second.chargeAnimationStyle() == ChargeAnimationStyle::singularity);
    }
    check("anim: Singularity starts orange, comet keeps its colour",
          AlertSettings::readPaletteIndex(ChargeAnimationStyle::singularity, suite) == 3 &&
              AlertSettings::readGlowColor(suite) == 0);
    suite.removePersistentDomain();
}

// --- The charger's side ---

using ChargerPort::Kind;
using ChargerPort::Port;

// Index 0 is MagSafe and index n is USB-C n, which is how the checks below pick a port. All start
// unconnected.
std::vector<Port> portFixture() {
    return {{Kind::magSafe, 1, false, false}, {Kind::usbC, 1, false, false}, {Kind::usbC, 2, false, false},
            {Kind::usbC, 3, false, false}};
}

// The fixture with port `index` connected, and supplying when asked.
std::vector<Port> with(std::vector<Port> ports, std::size_t index, bool supplying) {
    // The list arrives by value, so the caller's copy stays unchanged and calls can be nested to
    // connect several ports. The index must lie within the list; nothing here checks it.
    ports[index].connected = true;
    ports[index].supplying = supplying;
    return ports;
}

QString describePort(const Port& port) {
    const auto flag = [](bool value) { return value ? QString("true") : QString("false"); };
    return QString("Port(kind: ChargerPort.Kind.%1, number: %2, connected: %3, supplying: %4)")
        .arg(port.kind == Kind::magSafe ? "magSafe" : "usbC")
        .arg(port.number)
        .arg(flag(port.connected), flag(port.supplying));
}

void checkChargerSide() {
    constexpr double left = -1, right = 1;
    const std::vector<Port> ports = portFixture();
    check("anim: MagSafe → left", ChargerPort::side(with(ports, 0, true)) == left);
    check("anim: MacBook Pro right USB-C → right", ChargerPort::side(with(ports, 3, true)) == right);
    check("anim: MacBook Pro left USB-C → left",
          ChargerPort::side(with(ports, 1, true)) == left && ChargerPort::side(with(ports, 2, true)) == left);
    const std::vector<Port> threePorts(ports.begin(), ports.begin() + 3);
    check("anim: Air USB-C 2 → left", ChargerPort::side(with(threePorts, 2, true)) == left);
    // While no port supplies power, a lone connected port decides the side.
    check("anim: power node not up yet, one cable → that side", ChargerPort::side(with(ports, 3, false)) == right);
    // Supplying outranks being connected: USB-C 3 alone gives right, as checked above, yet the
    // supplying MagSafe port turns the answer to left.
    check("anim: display on the right, charger on MagSafe → left",
          ChargerPort::side(with(with(ports, 3, false), 0, true)) == left);
    check("anim: nothing readable → left", ChargerPort::side({}) == left);

    // The ports of the running machine are not known in advance, so each one is held to general
    // rules: its number is positive, and it supplies only if connected. An empty scan passes.
    const std::vector<Port> live = ChargerPort::scan();
    QStringList shown;
    bool sane = true;
    for (const Port& port : live) {
        shown.append(describePort(port));
        sane = sane && port.number > 0 && (!port.supplying || port.connected);
    }
    check("anim: port read is sane", sane, SelfTestText::list(shown));
}

// --- Rendered frames ---

constexpr int kFrameWidth = 864;
// The frame is half the 1728 by 1117 test screen, with 558.5 cut to 558. As island measures are
// fractions of the height, the notch fits unchanged: about 50 columns to either side of column
// 432, and 16 rows deep.
constexpr int kFrameHeight = 558;
const QString kNoRenderer = QStringLiteral("no Metal device or pipeline");

using FrameBytes = std::vector<uchar>;

ChargeUniforms baseUniforms(const Island& notch) {
    ChargeUniforms u;
    u.res = {kFrameWidth, kFrameHeight};
    u.t = 2.0f;
    u.setIsland(notch);
    u.side = -1;
    u.w = 1;
    u.b = 0.5f;
    u.c0 = {1.0f, 0.84f, 0.48f, 1.0f};
    u.c1 = {1.0f, 0.6f, 0.12f, 1.0f};
    u.c2 = {1.0f, 0.36f, 0.06f, 1.0f};
    u.lab = {4.5f, 6.5f};
    u.peak = 1;
    u.seed = 0;
    u.shade = 1;
    u.lap = {0, 0};
    return u;
}

std::optional<FrameBytes> frameBytes(ChargeAnimationStyle style, const ChargeUniforms& uniforms) {
    const std::optional<QImage> image = ChargeRenderer::shared().render(style, uniforms);
    // The regions and pixelAt rely on fixed coordinates, so a picture of another size counts as no
    // frame.
    if (!image || image->isNull() || image->width() != kFrameWidth || image->height() != kFrameHeight)
        return std::nullopt;
    FrameBytes bytes;
    bytes.reserve(std::size_t(kFrameWidth) * kFrameHeight * 4);
    // Copying row by row drops any padding at the end of a scan line. The result is exactly 864 *
    // 558 * 4 = 1928448 bytes, which lets pixelAt work from the width alone.
    for (int y = 0; y < kFrameHeight; ++y) {
        const uchar* row = image->constScanLine(y);
        bytes.insert(bytes.end(), row, row + kFrameWidth * 4);
    }
    return bytes;
}

std::optional<FrameBytes> renderChargeFrameBytes(const ChargeUniforms& base, float t, float shade, float side) {
    // Works on a copy, so the base stays fit for the next frame. The label and lap values below
    // are the ones checkCometTiming expects for one lap at speed scale 1.0.
    ChargeUniforms u = base;
    u.t = t;
    u.shade = shade;
    u.side = side;
    u.lab = {4.2f, 6.0f};
    u.lap = {1.0f, 2.7f};
    return frameBytes(ChargeAnimationStyle::comet, u);
}

// Pixel (432, 4) starts at byte (4 * 864 + 432) * 4 = 15552. Coordinates are not checked: x must
// stay within 0 to 863 and y within 0 to 557.
const uchar* pixelAt(const FrameBytes& frame, int x, int y) {
    return frame.data() + (std::size_t(y) * kFrameWidth + x) * 4;
}

int brightness(const uchar* pixel) {
    return pixel[0] + pixel[1] + pixel[2];
}

QString pixelBytes(const uchar* pixel) {
    return QString("[%1, %2, %3, %4]").arg(pixel[0]).arg(pixel[1]).arg(pixel[2]).arg(pixel[3]);
}

struct Region {
    int firstColumn, lastColumn, columnStep, firstRow, lastRow, rowStep;
};

constexpr int kAlphaChannel = 3;

// The sum over a strided rectangle (bounds inclusive) of one channel, or of the brightness.
qint64 sumRegion(const FrameBytes& frame, const Region& r, int channel, bool allColours) {
    // With allColours set the channel is ignored, which is why brightnessOf can pass 0. The sum
    // grows with the number of samples, so a change to a region's steps also calls for new
    // thresholds.
    qint64 sum = 0;
    for (int y = r.firstRow; y <= r.lastRow; y += r.rowStep)
        for (int x = r.firstColumn; x <= r.lastColumn; x += r.columnStep) {
            const uchar* pixel = pixelAt(frame, x, y);
            sum += allColours ? brightness(pixel) : pixel[channel];
        }
    return sum;
}

qint64 brightnessOf(const FrameBytes& frame, const Region& region) {
    return sumRegion(frame, region, 0, true);
}

// The four bands cover the outer 7 pixels of each side and take every second pixel along the edge,
// 9954 samples in all. Where two bands meet, corner pixels are counted twice.
constexpr Region kTopBand{0, 863, 2, 0, 6, 1};
constexpr Region kLeftBand{0, 6, 1, 0, 557, 2};
constexpr Region kRightBand{857, 863, 1, 0, 557, 2};
constexpr Region kBottomBand{0, 863, 2, 551, 557, 1};
// Samples 186 columns by 111 rows, 20646 pixels, about twice as many as the four bands together.
constexpr Region kInterior{60, 800, 4, 60, 500, 4};
constexpr Region kNotchZone{300, 560, 2, 0, 40, 1};
// Starts at row 40, well below the 16-row notch, whose opaque pixels would otherwise add alpha
// even with the backdrop off.
constexpr Region kBackdropZone{0, 863, 3, 40, 557, 3};

void checkSingularityFrame(const FrameBytes& frame) {
    const uchar* notch = pixelAt(frame, 432, 4);
    check("anim: GPU frame — notch black", notch[3] == 255, pixelBytes(notch));
    int brightest = 0;
    // Row 18 runs just under the notch's lower edge at about row 16, so it catches light beside
    // the shape and not the shape itself.
    for (int x = 300; x <= 560; ++x) brightest = std::max(brightest, brightness(pixelAt(frame, x, 18)));
    check("anim: GPU frame — light around the notch", brightest >= 121, QString::number(brightest));
    const uchar* corner = pixelAt(frame, 860, 554);
    check("anim: GPU frame — far corner untouched",
          corner[0] <= 1 && corner[1] <= 1 && corner[2] <= 1 && corner[3] == 0, pixelBytes(corner));
}

void checkCometTiming() {
    const Timing one = timing(ChargeAnimationStyle::comet, 1, 1.0);
    check("anim: comet one lap = prototype", one == Timing{{1.0f, 2.7f}, {4.2f, 6.0f}, 6.8},
          ChargeAnimationStyles::describe(one));
    const Timing two = timing(ChargeAnimationStyle::comet, 2, 1.0);
    const Timing three = timing(ChargeAnimationStyle::comet, 3, 1.55);
    // Both the end of the travel and the whole duration must grow; a longer duration alone is not
    // enough.
    const auto longer = [&one](const Timing& other) {
        return other.lap.y > one.lap.y && other.duration > one.duration;
    };
    check("anim: comet laps and speed stretch the travel", longer(two) && longer(three),
          ChargeAnimationStyles::describe(two) + " " + ChargeAnimationStyles::describe(three));
    // Out-of-range lap counts take the nearest limit: 0 gives the timing of 1 lap and 4 that of 3.
    check("anim: comet laps clamp to 1...3", timing(ChargeAnimationStyle::comet, 0, 1.0) == one &&
                                                 timing(ChargeAnimationStyle::comet, 4, 1.0) ==
                                                     timing(ChargeAnimationStyle::comet, 3, 1.0));
}

void checkCometFrames(const ChargeUniforms& base) {
    // With lap.y at 2.7, time 1.0 falls during the travel and 3.3 after it. Both come before the
    // label's start at 4.2, so its window is not yet open.
    const std::optional<FrameBytes> midLap = renderChargeFrameBytes(base, 1.0f, 1, -1);
    const std::optional<FrameBytes> atNotch = renderChargeFrameBytes(base, 3.3f, 1, -1);
    const std::optional<FrameBytes> noBackdrop = renderChargeFrameBytes(base, 1.0f, 0, -1);
    if (!midLap || !atNotch || !noBackdrop) {
        check("anim: comet GPU frame rendered", false, kNoRenderer);
        return;
    }
    // The interior has about twice the samples of the bands but must hold less than a twentieth of
    // their light. With an edge sum of 4000, for example, it must stay below 200.
    const qint64 edge = brightnessOf(*midLap, kTopBand) + brightnessOf(*midLap, kLeftBand) +
                        brightnessOf(*midLap, kRightBand) + brightnessOf(*midLap, kBottomBand);
    const qint64 interior = brightnessOf(*midLap, kInterior);
    check("anim: comet mid-lap rides the bezel", edge > 2000 && interior < edge / 20,
          QString("%1 / %2").arg(edge).arg(interior));
    const qint64 notchZone = brightnessOf(*atNotch, kNotchZone);
    check("anim: comet caught by the notch", notchZone > 2000, QString::number(notchZone));
    // Both frames show time 1.0 and differ only in shade, so the alpha found here comes from the
    // backdrop.
    const qint64 veilOff = sumRegion(*noBackdrop, kBackdropZone, kAlphaChannel, false);
    const qint64 veilOn = sumRegion(*midLap, kBackdropZone, kAlphaChannel, false);
    check("anim: comet backdrop off draws no black", veilOff == 0 && veilOn > 0,
          QString("%1 vs %2").arg(veilOff).arg(veilOn));
}

struct Halves {
    qint64 left = 0;
    qint64 right = 0;
};

// The singularity's light at 0.8 s, summed over every third pixel on each half of the frame.
std::optional<Halves> measureCometFrame(const ChargeUniforms& base, float side) {
    ChargeUniforms u = base;
    u.t = 0.8f;
    u.side = side;
    const std::optional<FrameBytes> frame = frameBytes(ChargeAnimationStyle::singularity, u);
    if (!frame) return std::nullopt;
    Halves halves;
    // Columns 0 to 429 go left and 432 to 861 go right, 144 sampled columns each, so the two sums
    // can be compared directly.
    for (int y = 0; y <= 555; y += 3)
        for (int x = 0; x <= 861; x += 3) (x < 432 ? halves.left : halves.right) += brightness(pixelAt(*frame, x, y));
    return halves;
}

void checkLightSide(const ChargeUniforms& base) {
    const std::optional<Halves> leftCable = measureCometFrame(base, -1);
    const std::optional<Halves> rightCable = measureCometFrame(base, 1);
    // Returns without a failure of its own, since testChargeAnimation already reports a missing
    // singularity frame.
    if (!leftCable || !rightCable) return;
    const auto shown = [](const Halves& h) { return QString("(%1, %2)").arg(h.left).arg(h.right); };
    check("anim: cable left → light starts left", leftCable->left > 3 * leftCable->right, shown(*leftCable));
    check("anim: cable right → light starts right", rightCable->right > 3 * rightCable->left, shown(*rightCable));
}

}  // namespace

// The plug-in charge animation without showing it: the uniform block, the island, the power
// scale, the label, the stored style and the charger's side; then frames rendered offscreen.
void testChargeAnimation() {
    checkUniformBlock();
    // Must come before baseUniforms, which builds the block for the frames below from this island.
    const Island notch = checkIslands();
    checkPowerScale();
    checkLabels();
    checkStoredStyle();
    checkChargerSide();

    const ChargeUniforms base = baseUniforms(notch);
    if (const std::optional<FrameBytes> singularity = frameBytes(ChargeAnimationStyle::singularity, base))
        checkSingularityFrame(*singularity);
    else
        check("anim: GPU frame rendered", false, kNoRenderer);
    checkCometTiming();
    checkCometFrames(base);
    checkLightSide(base);
}

}  // namespace SelfTest
