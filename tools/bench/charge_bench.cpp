// Prints how long one frame of the charge animation takes to compute on the processor, for each
// style at the self-test's 864 × 558 and the export's 1728 × 1117, on every core and on one.
// A figure for people, not a test: it asserts nothing.
#include "alerts/charge_geometry.h"
#include "alerts/charge_renderer.h"
#include "alerts/charge_timing.h"
#include "alerts/comet_palette.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kRounds = 12;

ChargeUniforms frameUniforms(ChargeAnimationStyle style, QSize size, float t) {
    const ChargeGeometry::Island island = ChargeGeometry::island(
        QRectF((size.width() - 200.0 * size.height() / 1117) / 2, 0, 200.0 * size.height() / 1117,
               32.0 * size.height() / 1117),
        false, size.width(), size.height());
    const CometPalette& palette = CometPalette::at(style == ChargeAnimationStyle::comet ? 0 : 3);
    const ChargeAnimationStyles::Timing timing = ChargeAnimationStyles::timing(style, 2, 1.0);
    ChargeUniforms u;
    u.res = {float(size.width()), float(size.height())};
    u.t = t;
    u.setIsland(island);
    u.setPalette(palette);
    u.setTiming(timing);
    return u;
}

// The mean time of a frame over times spread across the animation, in milliseconds.
double millisecondsPerFrame(const ChargeRenderer& renderer, ChargeAnimationStyle style, QSize size) {
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < kRounds; ++round) {
        const float t = 7.2f * float(round) / float(kRounds);
        if (!renderer.render(style, frameUniforms(style, size, t))) return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6 / kRounds;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int cores = QThread::idealThreadCount();
    const ChargeRenderer everyCore(ChargeRenderer::Backend::cpu, cores);
    const ChargeRenderer oneCore(ChargeRenderer::Backend::cpu, 1);
    for (const QSize size : {QSize(864, 558), QSize(1728, 1117)})
        for (ChargeAnimationStyle style : ChargeAnimationStyles::all()) {
            const QByteArray name = ChargeAnimationStyles::caseName(style).toUtf8();
            std::printf("%-11s %4d x %4d: %7.1f ms a frame on %d threads, %7.1f ms on one\n", name.constData(),
                        size.width(), size.height(), millisecondsPerFrame(everyCore, style, size), cores,
                        millisecondsPerFrame(oneCore, style, size));
        }
    return 0;
}
