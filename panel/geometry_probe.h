#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class Defaults;
class QAbstractScrollArea;
class QObject;
class QWidget;

// A developer aid for the stable panel: when switched on ("--betageometry" on the command line,
// or true under "BWLGeometryProbe" in the standard settings, looked at on every call) it records
// where the panel, its content, the hosting view and the tab band really are at each step of a
// showing, warm-up and tab change, appends the record to "beta-geometry.log" in
// $XDG_STATE_HOME/Brightwell/ and, for the first probes of a run, saves images of the panel from
// which the tab band's left edge is measured again from the pixels. It changes nothing.
namespace GeometryProbe {

constexpr const char* kArgument = "--betageometry";
constexpr const char* kDefaultsKey = "BWLGeometryProbe";
constexpr const char* kLogFileName = "beta-geometry.log";
constexpr const char* kImageFolderName = "geometry";
// Probes per run that save images.
constexpr int kSnapshotBudget = 12;
// Where the tab band belongs, from the hosting view's left side.
constexpr double kExpectedTabBandX = 16.0;
// The delayed passes after a showing or a tab change.
constexpr std::array<int, 4> kPassDelaysSeconds = {1, 3, 5, 8};

bool isEnabled(const QStringList& arguments, const Defaults& defaults);
// The process's launch arguments and standard settings.
bool isEnabled();

// While switched on: the energy trace's geometry line, and "[geometry] <text>" on standard error.
void geometryLine(const QString& text);

// printf's "%.<decimals>f" in the C locale.
QString fixed(double value, int decimals);
// "(x,y wxh)" with one decimal each.
QString rectDescription(const QRectF& rect);
// $XDG_STATE_HOME/Brightwell (default ~/.local/state/Brightwell).
QString geometryLogDirectory();
// Appends `text` to the log in `directory` (made when missing); a log that cannot be opened is
// written whole, atomically. Failures are ignored.
void appendGeometryLog(const QString& text, const QString& directory = geometryLogDirectory());

// The tab band's left edge read from pixels: the first column, within 80 pt, of the band's rows
// (27 to 55 pt from the top) whose luminance departs from column 0's by more than 0.12 on average,
// as "16.0pt"; ">80pt" when none does; "n/a" for a bitmap under 9 pixels or without band rows.
QString tabBandInkX(const QImage& bitmap, double scale);

// Every scroll view below `view`, depth-first.
QList<QAbstractScrollArea*> collectScrollViews(QWidget* view);

// "show+1s".
QString passLabel(const QString& reason, int seconds);
// The delayed passes: after 1, 3, 5 and 8 seconds, each runs `probe` with its label while
// `context` lives and `stillCurrent` holds (the same showing is still on screen).
void scheduleProbePasses(QObject* context, const QString& reason, std::function<bool()> stillCurrent,
                         std::function<void(const QString& label)> probe, int millisecondsPerSecond = 1000);

}  // namespace GeometryProbe

// Builds the probe's records. One recorder serves a run (`shared()`), so the image budget is the
// run's; tests make their own.
class GeometryRecorder {
public:
    // What the panel knows about its own tree: the tab band's left edge in the hosting view's
    // coordinates, and the tab band's widget. Either may be left empty.
    struct Measurements {
        std::function<std::optional<double>(QWidget* host)> tabBandMinX;
        std::function<QWidget*(QWidget* host)> findTabBand;
    };

    static GeometryRecorder& shared();
    explicit GeometryRecorder(QString logDirectory = GeometryProbe::geometryLogDirectory(),
                              int snapshotBudget = GeometryProbe::kSnapshotBudget);

    void setMeasurements(Measurements measurements) { measurements_ = std::move(measurements); }
    int snapshotBudget() const { return snapshotBudget_; }
    QString logDirectory() const { return logDirectory_; }

    // When switched on: one record of `panel` (the top-level window), its content view and the
    // view hosting the panel's root view, appended to the log. Nothing at all when off.
    void probe(const QString& label, QWidget* panel, QWidget* contentView, QWidget* host);
    // The record's text, saving its images while the budget lasts (whether switched on or not).
    QString record(const QString& label, QWidget* panel, QWidget* contentView, QWidget* host,
                   const QDateTime& now);

private:
    QStringList snapshotLines(const QString& baseName, QWidget* panel, QWidget* contentView);

    QString logDirectory_;
    int snapshotBudget_;
    Measurements measurements_;
};
