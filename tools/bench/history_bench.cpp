// Prints what a user's stores cost: how long the records take to load (health history, heat log,
// charge timeline, as the program's monitor builds them) and how long the History tab takes to
// build and paint for the first time on them, and a later paint for comparison: shown in a window,
// as a user meets it (its paint goes into the window's backing store), and rendered into an image
// (QWidget::render, as the approved pictures are drawn). Run it on an empty
// folder and on a year of stores (tools/measure/year_of_stores.py) to compare. The folder is
// copied first: a prune the load may do never touches it. Each figure is the median of a few
// rounds, each on a fresh copy. RANGE is the timeline card's range, "day" (the default) or
// "week". A figure for people, not a test: it asserts nothing.
//   kestrin_history_bench [STORES_FOLDER] [ROUNDS] [RANGE]
#include "battery/battery_monitor.h"
#include "battery/heat_event_log.h"
#include "battery/history_store.h"
#include "battery/timeline_store.h"
#include "platform/clock.h"
#include "platform/defaults.h"
#include "platform/render.h"
#include "tabs/battery_timeline_card.h"
#include "tabs/history_view.h"
#include "ui/view_appearance.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 368;
constexpr double kScale = 2.0;

// A reading as the battery's reader gives it: stamped with the moment it was taken, so the health
// history records it as today's sample.
BatterySnapshot reading() {
    BatterySnapshot snapshot;
    snapshot.timestamp = Clock::system().now();
    snapshot.percent = 73;
    snapshot.isPluggedIn = false;
    snapshot.voltageV = 12.1;
    snapshot.amperageA = -0.9;
    snapshot.temperatureC = 31.5;
    snapshot.designCapacitymAh = 5600;
    snapshot.currentMaxCapacitymAh = 5000;
    snapshot.cycleCount = 300;
    return snapshot;
}

double milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The processor time of the whole process (the painting's helper threads too), in milliseconds:
// on a busy machine it says more than the time on the clock.
double processorMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void copyFolder(const QString& from, const QString& to) {
    for (const QString& name : QDir(from).entryList(QDir::Files)) QFile::copy(from + "/" + name, to + "/" + name);
}

QImage paint(HistoryView& view) {
    view.resize(kWidth, view.heightForWidth(kWidth));
    return renderToImage(&view, kScale);
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Runs the events until the window has been painted: the whole window is painted within the one
// event that brings its first paint, so that paint has ended when this returns.
void waitForFirstPaint(const PaintCounter& counter) {
    constexpr int kPatienceMs = 10000;
    QElapsedTimer patience;
    patience.start();
    while (counter.paints == 0 && patience.elapsed() < kPatienceMs) QCoreApplication::processEvents();
}

struct Times {
    double wall = 0;
    double processor = 0;
};

// Builds the tab in `window`, at the panel's content width, shows it and runs the events until its
// first paint has ended. Kept out of line so a profiler can count this phase alone
// (valgrind --tool=callgrind --toggle-collect='*showUntilFirstPaint*').
Q_NEVER_INLINE void showUntilFirstPaint(QWidget& window, BatteryMonitor& monitor) {
    ViewAppearance::set(&window, Appearance::Dark);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* view = new HistoryView(monitor.store(), monitor, Defaults::suite("bench.history"));
    column->addWidget(view);
    window.resize(kWidth, view->heightForWidth(kWidth));
    PaintCounter counter;
    window.installEventFilter(&counter);
    window.show();
    waitForFirstPaint(counter);
    window.removeEventFilter(&counter);
}

// The tab built in a window and shown: until its first paint has ended, then a repaint of the
// whole window.
std::pair<Times, Times> paintShown(BatteryMonitor& monitor) {
    Times first, later;
    QElapsedTimer timer;
    timer.start();
    double processor = processorMilliseconds();
    QWidget window;
    showUntilFirstPaint(window, monitor);
    first = {milliseconds(timer), processorMilliseconds() - processor};
    timer.restart();
    processor = processorMilliseconds();
    window.repaint();
    later = {milliseconds(timer), processorMilliseconds() - processor};
    return {first, later};
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir scratch;  // settings and the copies of the stores stay out of the user's folders
    qputenv("XDG_CONFIG_HOME", (scratch.path() + "/config").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The shown window paints at the pixels a point the rendered picture has.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale));
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString source = arguments.size() > 1 ? arguments.at(1) : QString();
    const int rounds = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 7;
    const QString range = arguments.size() > 3 ? arguments.at(3) : QStringLiteral("day");
    Defaults::suite("bench.history").setText(BatteryTimelineCard::kRangeKey, range);

    std::vector<double> load, firstPaint, laterPaint, firstProcessor, laterProcessor;
    std::vector<double> firstShown, laterShown, firstShownProcessor, laterShownProcessor;
    qsizetype timelineSamples = 0, historySamples = 0;
    for (int round = 0; round <= rounds; ++round) {
        const QString folder = scratch.path() + "/stores-" + QString::number(round);
        QDir().mkpath(folder);
        if (!source.isEmpty()) copyFolder(source, folder);

        QElapsedTimer timer;
        timer.start();
        BatteryMonitor::Dependencies dependencies;
        dependencies.read = [] { return std::optional<BatterySnapshot>(reading()); };
        dependencies.hasBattery = true;
        dependencies.store = std::make_unique<HistoryStore>(folder + "/history.json");
        dependencies.heatLog = std::make_unique<HeatEventLog>(folder + "/heatlog.json");
        dependencies.timeline = std::make_unique<TimelineStore>(folder + "/timeline.jsonl");
        BatteryMonitor monitor(std::move(dependencies));
        const double loaded = milliseconds(timer);
        monitor.stop();

        timer.restart();
        double processor = processorMilliseconds();
        HistoryView view(monitor.store(), monitor, Defaults::suite("bench.history"));
        ViewAppearance::set(&view, Appearance::Dark);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        paint(view);
        const double first = milliseconds(timer);
        const double firstOnProcessor = processorMilliseconds() - processor;
        timer.restart();
        processor = processorMilliseconds();
        paint(view);
        const double later = milliseconds(timer);
        const double laterOnProcessor = processorMilliseconds() - processor;

        const auto [shownFirst, shownLater] = paintShown(monitor);

        // The first round loads the fonts and warms the caches: left out.
        if (round == 0) continue;
        firstShown.push_back(shownFirst.wall);
        firstShownProcessor.push_back(shownFirst.processor);
        laterShown.push_back(shownLater.wall);
        laterShownProcessor.push_back(shownLater.processor);
        load.push_back(loaded);
        firstPaint.push_back(first);
        laterPaint.push_back(later);
        firstProcessor.push_back(firstOnProcessor);
        laterProcessor.push_back(laterOnProcessor);
        timelineSamples = monitor.timeline().samples().size();
        historySamples = monitor.store().samples().size();
    }
    std::printf("stores: %s (%lld timeline samples, %lld health samples), the timeline's range: %s\n",
                source.isEmpty() ? "empty" : qPrintable(source), static_cast<long long>(timelineSamples),
                static_cast<long long>(historySamples), qPrintable(range));
    std::printf("records load: %.2f ms\n", median(load));
    std::printf("History tab shown, built and first painted: %.2f ms (%.2f ms of processor time)\n",
                median(firstShown), median(firstShownProcessor));
    std::printf("History tab shown, painted again: %.2f ms (%.2f ms of processor time)\n", median(laterShown),
                median(laterShownProcessor));
    std::printf("History tab rendered, built and first painted: %.2f ms (%.2f ms of processor time)\n",
                median(firstPaint), median(firstProcessor));
    std::printf("History tab rendered, painted again: %.2f ms (%.2f ms of processor time)\n", median(laterPaint),
                median(laterProcessor));
    return 0;
}
