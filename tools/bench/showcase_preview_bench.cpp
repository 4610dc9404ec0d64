// Prints how long one frame of the showcase's preview takes on the processor: the whole 1280 × 800
// picture beside the 336 rows the 640 × 168 point preview shows, and the frame rate the preview
// keeps with its waits. A figure for people, not a test: it asserts nothing.
#include "windows/showcase_drawings.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kRounds = 12;
constexpr double kWidth = 640;
constexpr double kShownHeight = 168;

double millisecondsPerFrame(std::optional<int> rows) {
    const double screen = SingularityPreview::screenHeight(kWidth);
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < kRounds; ++round) {
        const double t = SingularityPreview::kPeriodSeconds * round / kRounds;
        if (!renderSingularityFrame(kWidth, screen, t, rows)) return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6 / kRounds;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int shownRows = int(std::ceil(kShownHeight * SingularityPreview::kScale));
    const double whole = millisecondsPerFrame(std::nullopt);
    const double shown = millisecondsPerFrame(shownRows);
    const double delay = SingularityPreview::nextFrameDelay(shown / 1000);
    std::printf("whole frame 1280 x 800: %7.1f ms\n", whole);
    std::printf("shown rows  1280 x %d: %7.1f ms\n", shownRows, shown);
    std::printf("preview rate: %.1f frames a second (a frame, then a wait of %.1f ms)\n",
                1000 / (shown + delay * 1000), delay * 1000);
    return 0;
}
