#pragma once

#include "battery/battery_snapshot.h"
#include "battery/charge_sample.h"
#include "battery/store_file.h"
#include "platform/clock.h"
#include "platform/scheduler.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimeZone>

#include <optional>

class RunningApps;

// What a window of the timeline adds up to.
struct TimelineSummary {
    struct Steepest {
        Date start;  // the clock hour with the largest drop
        qint64 drop = 0;
        bool operator==(const Steepest&) const = default;
    };
    struct Gap {
        Date start;
        Date end;
        qint64 before = 0;
        qint64 after = 0;
        bool operator==(const Gap&) const = default;
    };

    qint64 usedPercent = 0;  // awake drops on battery, in percentage points
    double onBatterySeconds = 0;
    std::optional<Steepest> steepest;  // only for a drop of 3 points or more
    QList<AppDrain> topApps;           // at most three, largest first
    QList<Gap> gaps;                   // sleeps and times without readings

    bool operator==(const TimelineSummary&) const = default;
};

// The charge timeline of the last seven days, one JSON object per line in "timeline.jsonl". A
// sample is appended whenever one is due; old samples are pruned at most once a day by rewriting
// the file whole. A rewrite the load finds due waits `kLoadRewriteDelaySeconds`, off the launch;
// the samples are pruned at once. Damaged lines are skipped one by one, so one bad line never
// costs the rest, and set aside before a rewrite.
class TimelineStore : public QObject {
    Q_OBJECT

public:
    // One running application's energy counter at the moment of a sample (never stored).
    struct Counter {
        qint32 pid = 0;
        QString name;
        double wh = 0;  // energy since the application was first measured
        std::optional<Date> launched;

        bool operator==(const Counter&) const = default;
    };

    static constexpr double kRetentionSeconds = 7 * 86400.0;
    static constexpr double kPruneEverySeconds = 86400.0;
    static constexpr double kGapSeconds = 900.0;
    static constexpr double kLoadRewriteDelaySeconds = 60.0;

    // An empty `filePath` means "timeline.jsonl" in the data folder (created when missing). The
    // clock dates the prune at load and the rewrite after it; `apps` (the platform's by default)
    // gives the counters; `scheduler` (the main loop's by default) runs the rewrite after the load.
    explicit TimelineStore(const QString& filePath = QString(), QObject* parent = nullptr);
    TimelineStore(const QString& filePath, const Clock& clock, RunningApps& apps, QObject* parent = nullptr);
    TimelineStore(const QString& filePath, const Clock& clock, RunningApps& apps, Scheduler& scheduler,
                  QObject* parent = nullptr);

    const QList<ChargeSample>& samples() const { return samples_; }
    QString filePath() const { return filePath_; }
    bool persists() const { return persists_; }
    // A store that does not persist never records and never writes; demo stores fill their
    // samples themselves.
    void setPersists(bool persists) { persists_ = persists; }
    void setSamples(const QList<ChargeSample>& samples);

    // Takes one reading stamped `at`; appends a sample when one is due.
    void record(const BatterySnapshot& snapshot, Date at);
    // The samples from `now` − hours to `now`, both ends included.
    QList<ChargeSample> recentSamples(double hours, Date now) const { return recentOf(samples_, hours, now); }
    static QList<ChargeSample> recentOf(const QList<ChargeSample>& samples, double hours, Date now);
    // Drops samples older than seven days before `at`; rewrites the file when any went, when the
    // load left a rewrite waiting, or creates it when it is missing. Lines of the file that could not
    // be read are set aside first.
    void prune(Date at);
    // Whether the load found a rewrite due that has not been done yet.
    bool rewritePending() const { return rewritePending_; }

    // The energy counters of the running applications. `batteryDischargeW` lets a platform without
    // per-process energy share out the battery's power.
    QList<Counter> sampleCounters(std::optional<double> batteryDischargeW = std::nullopt);

    // --- The rules, on values ---

    // Due with no previous sample; else when the clock went back or 300 s passed; else on a plug
    // change, at once unless the last sample was itself taken for a plug change under 60 s ago;
    // else after 60 s with a change of 2 points or more. At most one sample a minute, however
    // the plug flaps.
    static bool isDue(const std::optional<ChargeSample>& last, Date at, qint64 percent, bool plugged,
                      bool lastWasPlugChange = false);
    // Whether the last sample was taken for a plug change (its plug state differs from the one
    // before it).
    static bool endsWithPlugChange(const QList<ChargeSample>& samples);
    // The energy each application used since the previous counters (taken at `previousAt`),
    // summed by name, at least 0.01 Wh, the three largest, each to 0.001 Wh.
    static QList<AppDrain> appDrain(const QHash<qint32, double>& previous, Date previousAt,
                                    const QList<Counter>& counters);
    // The samples of a JSON Lines text: lines that are not UTF-8, not JSON or not a complete
    // sample are skipped; the rest comes back sorted by time.
    static QList<ChargeSample> decodeLines(const QByteArray& bytes);
    static QList<ChargeSample> decodeLines(const QString& text);
    // One compact JSON line without its line feed; nothing when the sample holds a number JSON
    // cannot carry.
    static std::optional<QByteArray> encodeLine(const ChargeSample& sample);

    // Sums a window of samples (in time order); `timeZone` decides the clock hours.
    static TimelineSummary summary(const QList<ChargeSample>& samples,
                                   const QTimeZone& timeZone = QTimeZone::systemTimeZone());
    // The application with the most energy in the samples within `windowSeconds` of `moment`.
    static std::optional<AppDrain> topApp(Date moment, const QList<ChargeSample>& samples,
                                          double windowSeconds);

Q_SIGNALS:
    void samplesChanged();

private:
    void load(const Clock& clock);
    void appendLine(const ChargeSample& sample);
    // Whether any sample was older than the seven days before `at` (they are gone then).
    bool dropOlderThanRetention(Date at);
    void rewrite(Date at);

    QString filePath_;
    const Clock& clock_;
    RunningApps& apps_;
    QList<ChargeSample> samples_;
    bool persists_ = true;
    // Set when the file was there but could not be read: it is then never written this run.
    bool fileBlocked_ = false;
    std::optional<Date> lastPrune_;
    bool rewritePending_ = false;
    QList<QByteArray> damagedLines_;  // lines of the loaded file that are not samples
    QHash<qint32, double> lastCounters_;
    std::optional<Date> lastCountersAt_;
};
