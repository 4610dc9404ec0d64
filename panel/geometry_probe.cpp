/*
 * Describes the panel's layout as text and pictures, so that its geometry can be studied from a
 * log. GeometryRecorder::probe does nothing unless the probe is enabled; otherwise record gathers
 * lines about the window, the views, the tab band and the scroll areas, and appendGeometryLog adds
 * them to the log file. While the recorder's snapshot budget lasts, a record also saves pictures
 * and measures in them where the tab band's ink begins. scheduleProbePasses is the timing side: it
 * calls a given probe at several delays, with a label for each pass.
 */
#include "panel/geometry_probe.h"

#include "battery/energy_log.h"
#include "platform/defaults.h"
#include "platform/render.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSysInfo>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace GeometryProbe {

namespace {

// The band of rows, in points from the top, where the tab band sits.
constexpr double kBandTopPt = 27;
constexpr double kBandBottomPt = 55;
// Columns searched for ink, in points from the left.
constexpr double kSearchWidthPt = 80;
// The smallest bitmap side worth measuring, in pixels.
constexpr int kSmallestSide = 9;
// Mean luminance difference from the background that counts as ink.
constexpr double kInkThreshold = 0.12;

}  // namespace

// printf's "%.<decimals>f" in the C locale: the exact binary value rounded, as the log's readers
// expect from its other tools.
QString fixed(double value, int decimals) {
    // Room for ordinary coordinates, not for every double: 1e100 needs over a hundred digits, so
    // to_chars reports an error and the fallback gives "1e+100". As the binary value is what gets
    // rounded, 2.675 with two decimals gives "2.67".
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return QString::number(value);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

namespace {

// The weights add up to 1, so the result runs from 0 (black) to 1 (white). A fully transparent
// pixel counts as black; partial transparency is ignored.
double luminance(QRgb pixel) {
    if (qAlpha(pixel) == 0) return 0;  // a pixel without colour
    return (0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel)) / 255.0;
}

// Leaves out children that are windows of their own, such as dialogs: they have a parent here but
// no place in its layout.
QList<QWidget*> childWidgets(QWidget* view) {
    QList<QWidget*> children;
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && !widget->isWindow()) children.append(widget);
    }
    return children;
}

// Depth first, a scroll area before those nested in it. This order gives the indexes in the log's
// "scroll[i]" lines.
void collect(QWidget* view, QList<QAbstractScrollArea*>& found) {
    for (QWidget* child : childWidgets(view)) {
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(child)) found.append(scroll);
        collect(child, found);
    }
}

}  // namespace

// Either switch is enough; a default that isn't set counts as off.
bool isEnabled(const QStringList& arguments, const Defaults& defaults) {
    return arguments.contains(kArgument) || defaults.boolean(kDefaultsKey).value_or(false);
}

bool isEnabled() {
    return isEnabled(QCoreApplication::arguments(), Defaults::standard());
}

void geometryLine(const QString& text) {
    if (!isEnabled()) return;
    EnergyLog::geometry(text);
    const QByteArray line = ("[geometry] " + text + "\n").toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

QString rectDescription(const QRectF& rect) {
    return "(" + fixed(rect.x(), 1) + "," + fixed(rect.y(), 1) + " " + fixed(rect.width(), 1) + "x" +
           fixed(rect.height(), 1) + ")";
}

QString geometryLogDirectory() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is treated like an unset one, as the XDG base directory rules ask,
    // so the log's place doesn't depend on the working directory.
    if (state.isEmpty() || QDir::isRelativePath(state)) state = QDir::homePath() + "/.local/state";
    return state + "/Brightwell";
}

void appendGeometryLog(const QString& text, const QString& directory) {
    QDir().mkpath(directory);
    const QString path = directory + "/" + kLogFileName;
    const QByteArray bytes = text.toUtf8();
    QFile log(path);
    // An existing log grows at its end. A missing one is written through QSaveFile, which puts the
    // file in place only at commit, so a half-written first entry never appears under the log's
    // name.
    if (log.exists() && log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        log.write(bytes);
        return;
    }
    QSaveFile whole(path);
    if (!whole.open(QIODevice::WriteOnly)) return;
    whole.write(bytes);
    whole.commit();
}

// Finds the first column from the left that differs from the background, in points. `scale` is
// pixels per point: at 2 the band covers rows 54 to 110 and the search covers 160 columns. "n/a"
// means the picture is too small or ends before the band has two rows.
QString tabBandInkX(const QImage& bitmap, double scale) {
    if (bitmap.width() < kSmallestSide || bitmap.height() < kSmallestSide || scale <= 0) return "n/a";
    const int firstRow = static_cast<int>(kBandTopPt * scale);
    const int lastRow = std::min(bitmap.height() - 1, static_cast<int>(kBandBottomPt * scale));
    if (firstRow >= lastRow) return "n/a";
    const QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    const int rows = lastRow - firstRow + 1;

    // The leftmost column, averaged over the band, stands for the background, so column 0 has to
    // be free of ink for the result to mean anything.
    double background = 0;
    for (int y = firstRow; y <= lastRow; ++y) background += luminance(image.pixel(0, y));
    background /= rows;

    const int columns = std::min(image.width(), static_cast<int>(kSearchWidthPt * scale));
    for (int x = 0; x < columns; ++x) {
        double difference = 0;
        for (int y = firstRow; y <= lastRow; ++y)
            difference += std::fabs(luminance(image.pixel(x, y)) - background);
        // The mean over the rows keeps a few stray pixels from counting. With 57 rows, black on
        // white needs 7 rows (7/57 = 0.123), as 6 give only 0.105. A hit at column 25 at scale 2
        // reads "12.5pt".
        if (difference / rows > kInkThreshold) return fixed(x / scale, 1) + "pt";
    }
    return ">80pt";
}

QList<QAbstractScrollArea*> collectScrollViews(QWidget* view) {
    QList<QAbstractScrollArea*> found;
    if (view != nullptr) collect(view, found);
    return found;
}

// For example "open" and 2 give "open+2s".
QString passLabel(const QString& reason, int seconds) {
    return reason + "+" + QString::number(seconds) + "s";
}

void scheduleProbePasses(QObject* context, const QString& reason, std::function<bool()> stillCurrent,
                         std::function<void(const QString& label)> probe, int millisecondsPerSecond) {
    for (const int seconds : kPassDelaysSeconds) {
        // The lambda holds copies of the callbacks, as it runs after this function has returned.
        // Qt drops the timer's call if `context` is destroyed first. stillCurrent is asked when a
        // pass is due, not when it is scheduled, so passes for an outdated state fall away; an
        // empty one lets them all run. A smaller millisecondsPerSecond shortens the waits but
        // leaves the labels in seconds.
        QTimer::singleShot(seconds * millisecondsPerSecond, context, [=] {
            if (stillCurrent && !stillCurrent()) return;
            probe(passLabel(reason, seconds));
        });
    }
}

}  // namespace GeometryProbe

namespace {

using GeometryProbe::rectDescription;

QString flag(bool value) {
    return value ? "true" : "false";
}

QString marginsDescription(const QMargins& margins) {
    return QString("(top %1, left %2, bottom %3, right %4)")
        .arg(margins.top())
        .arg(margins.left())
        .arg(margins.bottom())
        .arg(margins.right());
}

// The widget's rectangle in `ancestor`'s coordinates.
QRectF frameIn(QWidget* widget, QWidget* ancestor) {
    // mapTo needs `ancestor` to be a parent of the widget, at whatever depth.
    return QRectF(widget->mapTo(ancestor, QPoint(0, 0)), QSizeF(widget->size()));
}

QString headerLine(const QString& label, const QDateTime& now) {
    const QString version = QCoreApplication::applicationVersion();
    // The program has no build number apart from its version.
    return QString("==== %1 v%2(?) %3 [%4]")
        .arg(now.toString(Qt::ISODate), version.isEmpty() ? QString("?") : version,
             QSysInfo::prettyProductName(), label);
}

QStringList windowLines(QWidget* panel) {
    if (panel == nullptr) return {"window: nil"};
    // Null until the widget has a native window; that state is logged as "occluded" below.
    const QWindow* handle = panel->windowHandle();
    const QScreen* screen = panel->screen();
    // frameGeometry includes the window manager's frame and geometry doesn't, so the two differ by
    // the decoration.
    return {
        "window frame=" + rectDescription(panel->frameGeometry()) +
            " contentLayoutRect=" + rectDescription(panel->geometry()),
        QString("window visible=%1 alpha=%2 key=%3")
            .arg(flag(panel->isVisible()), GeometryProbe::fixed(panel->windowOpacity(), 2),
                 flag(panel->isActiveWindow())),
        QString("window occlusion=") + (handle != nullptr && handle->isExposed() ? "visible" : "occluded"),
        QString("window backingScale=%1 screen=%2")
            .arg(GeometryProbe::fixed(panel->devicePixelRatioF(), 1),
                 screen != nullptr ? rectDescription(screen->geometry()) : QString("nil")),
    };
}

// A missing content view is noted and the host is still described; a missing host ends the list.
QStringList viewLines(QWidget* panel, QWidget* contentView, QWidget* host) {
    QStringList lines;
    if (contentView == nullptr) {
        lines.append("contentView: nil");
    } else {
        lines.append("contentView frame=" + rectDescription(contentView->geometry()) +
                     " bounds=" + rectDescription(contentView->rect()) +
                     " safeAreaInsets=" + marginsDescription(contentView->contentsMargins()));
    }
    if (host == nullptr) {
        lines.append("host: nil");
        return lines;
    }
    // Goes through panel->window() because the panel may itself be a child widget. Without a
    // panel, the rectangle is relative to the host's own parent.
    const QRectF inWindow = panel != nullptr ? frameIn(host, panel->window()) : QRectF(host->geometry());
    const QSizePolicy policy = host->sizePolicy();
    lines.append("host frame=" + rectDescription(host->geometry()) +
                 " bounds=" + rectDescription(host->rect()) + " inWindow=" + rectDescription(inWindow));
    lines.append("host safeAreaInsets=" + marginsDescription(host->contentsMargins()) +
                 " alignmentRect=" + rectDescription(host->contentsRect()));
    // isHidden tells whether the host itself was hidden; it stays false when only a parent is.
    // "flipped" is constant because y grows downwards in Qt.
    lines.append(QString("host flipped=true hidden=%1").arg(flag(host->isHidden())));
    lines.append(QString("host sizePolicy=%1,%2 minimumSize=%3x%4 maximumSize=%5x%6")
                     .arg(policy.horizontalPolicy())
                     .arg(policy.verticalPolicy())
                     .arg(host->minimumWidth())
                     .arg(host->minimumHeight())
                     .arg(host->maximumWidth())
                     .arg(host->maximumHeight()));
    // Widgets draw into their window's backing store; none has a layer of its own.
    lines.append("host.layer: nil (not layer-backed)");
    lines.append("host.layer PRESENTATION: nil (never committed)");
    return lines;
}

// Walks from the tab band up through its parents and stops before the host, so an offset can be
// traced to the level that adds it. `host` must be an ancestor of the band, since frameIn maps
// into it.
QStringList tabBandChainLines(QWidget* tabBand, QWidget* host) {
    constexpr int kMostLevels = 12;
    QStringList lines;
    int index = 0;
    for (QWidget* view = tabBand; view != nullptr && view != host && index < kMostLevels;
         view = view->parentWidget(), ++index) {
        lines.append(QString("  [%1] %2 frame=%3 bounds=%4 pos=(%5,%6) inHost=%7")
                         .arg(index)
                         .arg(QString::fromLatin1(view->metaObject()->className()),
                              rectDescription(view->geometry()), rectDescription(view->rect()))
                         .arg(view->x())
                         .arg(view->y())
                         .arg(rectDescription(frameIn(view, host))));
    }
    return lines;
}

QStringList scrollViewLines(QWidget* host) {
    QStringList lines;
    const auto scrolls = GeometryProbe::collectScrollViews(host);
    for (qsizetype i = 0; i < scrolls.size(); ++i) {
        QAbstractScrollArea* scroll = scrolls[i];
        const auto* area = qobject_cast<QScrollArea*>(scroll);
        // Only a QScrollArea has a content widget to describe; other scroll areas log "nil".
        // Scrolled down by 40, an area shows clipOrigin (0,40) and a document y of -40.
        const QWidget* document = area != nullptr ? area->widget() : nullptr;
        lines.append(QString("scroll[%1] frame=%2 clipOrigin=(%3,%4) document=%5 hidden=%6")
                         .arg(i)
                         .arg(rectDescription(frameIn(scroll, host)))
                         .arg(scroll->horizontalScrollBar()->value())
                         .arg(scroll->verticalScrollBar()->value())
                         .arg(document != nullptr ? rectDescription(document->geometry()) : QString("nil"),
                              flag(scroll->isHidden())));
    }
    return lines;
}

}  // namespace

// Created on the first call and then shared, so its callers draw on one snapshot budget.
GeometryRecorder& GeometryRecorder::shared() {
    static GeometryRecorder recorder;
    return recorder;
}

GeometryRecorder::GeometryRecorder(QString logDirectory, int snapshotBudget)
    : logDirectory_(std::move(logDirectory)), snapshotBudget_(snapshotBudget) {}

// The switch is checked here and not in record, which builds its text and uses up the budget
// whenever it is called.
void GeometryRecorder::probe(const QString& label, QWidget* panel, QWidget* contentView, QWidget* host) {
    if (!GeometryProbe::isEnabled()) return;
    GeometryProbe::appendGeometryLog(record(label, panel, contentView, host, QDateTime::currentDateTimeUtc()),
                                     logDirectory_);
}

QString GeometryRecorder::record(const QString& label, QWidget* panel, QWidget* contentView, QWidget* host,
                                 const QDateTime& now) {
    QStringList lines = {headerLine(label, now)};
    lines += windowLines(panel);
    lines += viewLines(panel, contentView, host);

    // The measuring functions are optional: without one, or without a host, the value reads "none"
    // and the chain of the tab band is left out.
    const auto leadingX = measurements_.tabBandMinX && host ? measurements_.tabBandMinX(host) : std::nullopt;
    lines.append(QString("bridged segmented leadingX=%1 expected=%2")
                     .arg(leadingX ? GeometryProbe::fixed(*leadingX, 2) : QString("none"),
                          GeometryProbe::fixed(GeometryProbe::kExpectedTabBandX, 1)));
    QWidget* tabBand = measurements_.findTabBand && host ? measurements_.findTabBand(host) : nullptr;
    if (tabBand != nullptr) lines += tabBandChainLines(tabBand, host);
    if (host != nullptr) lines += scrollViewLines(host);

    // The budget counts records with pictures, not single images: a budget of 2 covers the first
    // two records that have a content view. A record without one uses up nothing.
    if (snapshotBudget_ > 0 && contentView != nullptr) {
        --snapshotBudget_;
        // Colons aren't allowed in file names on some systems, so 12:30:05 becomes 12-30-05. The
        // time has whole seconds, so records with the same label within one second share a name.
        const QString baseName = now.toString(Qt::ISODate).replace(':', '-') + "-" + label;
        lines += snapshotLines(baseName, panel, contentView);
    }
    // The closing line break lets the next appended record start on its own line.
    return lines.join('\n') + "\n";
}

QStringList GeometryRecorder::snapshotLines(const QString& baseName, QWidget* panel, QWidget* contentView) {
    const QString folder = logDirectory_ + "/" + GeometryProbe::kImageFolderName;
    QDir().mkpath(folder);
    const QString stem = folder + "/" + baseName;
    QStringList lines;

    // grab has the widgets paint themselves into a picture, whatever is on the screen. The
    // composite below comes from the screen instead, so differing ink positions can set a layout
    // error apart from one in what the window shows.
    const QPixmap tree = contentView->grab();
    writePng(tree.toImage(), stem + "-tree.png");
    lines.append("tree.png inkX(tabBand)=" +
                 GeometryProbe::tabBandInkX(tree.toImage(), tree.devicePixelRatio()));

    QScreen* screen = panel != nullptr ? panel->screen() : nullptr;
    // The result is null for a hidden panel and on platforms that don't let a program capture
    // windows, Wayland among them. The tree picture's lines are still returned then.
    const QPixmap composite =
        screen != nullptr && panel->isVisible() ? screen->grabWindow(panel->winId()) : QPixmap();
    if (composite.isNull()) {
        lines.append("composite.png: the window could not be captured");
        return lines;
    }
    writePng(composite.toImage(), stem + "-composite.png");
    // Each picture is measured with its own pixel ratio, which brings both results to points.
    lines.append("composite.png inkX(tabBand)=" +
                 GeometryProbe::tabBandInkX(composite.toImage(), composite.devicePixelRatio()));
    return lines;
}
