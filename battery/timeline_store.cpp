#include "battery/timeline_store.h"

#include "battery/energy_log.h"
#include "battery/rounding.h"
#include "battery/timeline_lines.h"
#include "platform/platform.h"
#include "platform/quarantine.h"
#include "platform/running_apps.h"
#include "platform/write_gate.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kFileName = "timeline.jsonl";
constexpr double kDueAfterSeconds = 300.0;
constexpr double kStepAfterSeconds = 60.0;
constexpr qint64 kStepPercent = 2;
constexpr double kSmallestDrainWh = 0.01;
constexpr qsizetype kMaxApps = 3;
constexpr double kThousandths = 1000.0;
constexpr double kTenths = 10.0;
constexpr double kSecondsPerHour = 3600.0;

std::optional<double> finitePower(const BatterySnapshot& snapshot) {
    const std::optional<double> power = snapshot.powerW();
    if (!power || !std::isfinite(*power)) return std::nullopt;
    return power;
}

std::optional<double> oneDecimal(std::optional<double> value) {
    if (!value) return std::nullopt;
    return static_cast<double>(roundHalfAwayFromZero(*value * kTenths)) / kTenths;
}

// Appends `line` to the open file in one write; a short write is undone.
bool appendWhole(int descriptor, QByteArray line) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    const off_t previousLength = status.st_size;
    // A crash during an earlier append can leave a last line without its line feed; the new line
    // must not be glued onto it.
    char lastByte = '\n';
    if (previousLength > 0 && ::pread(descriptor, &lastByte, 1, previousLength - 1) != 1) lastByte = '\n';
    if (lastByte != '\n') line.prepend('\n');
    // The line goes out in one call. A short write (a full disk) would leave a cut line, so the
    // file is cut back to where it was.
    ssize_t written = -1;
    do {
        written = ::write(descriptor, line.constData(), static_cast<size_t>(line.size()));
    } while (written < 0 && errno == EINTR);
    if (written == line.size()) return true;
    if (written > 0) {
        [[maybe_unused]] const int truncated = ::ftruncate(descriptor, previousLength);
    }
    return false;
}

}  // namespace

TimelineStore::TimelineStore(const QString& filePath, QObject* parent)
    : TimelineStore(filePath, Clock::system(), Platform::runningApps(), parent) {}

TimelineStore::TimelineStore(const QString& filePath, const Clock& clock, RunningApps& apps, QObject* parent)
    : TimelineStore(filePath, clock, apps, Scheduler::main(), parent) {}

TimelineStore::TimelineStore(const QString& filePath, const Clock& clock, RunningApps& apps, Scheduler& scheduler,
                             QObject* parent)
    : QObject(parent),
      filePath_(filePath.isEmpty() ? StoreFile::defaultPath(kFileName) : filePath),
      clock_(clock),
      apps_(apps) {
    load(clock);
    // The rewrite costs the encoding of every sample and a flush to the disk: not on the launch.
    // Lines appended meanwhile are in the samples it writes.
    if (rewritePending_) {
        scheduler.after(kLoadRewriteDelaySeconds, this, [this] {
            if (rewritePending_) rewrite(clock_.now());
        });
    }
}

void TimelineStore::load(const Clock& clock) {
    const StoreFile::ReadResult file = StoreFile::read(filePath_);
    if (file.status == StoreFile::ReadResult::Status::Unreadable) fileBlocked_ = true;
    if (file.status == StoreFile::ReadResult::Status::Read) {
        TimelineLines::Decoded decoded = TimelineLines::decode(file.bytes);
        samples_ = std::move(decoded.samples);
        damagedLines_ = std::move(decoded.damaged);
    }
    // Loading counts as the day's prune. The file is rewritten only once a line has been past
    // the retention for a whole day, so launches between two daily prunes leave it alone.
    const Date now = clock.now();
    lastPrune_ = now;
    const Date rewriteBefore = now.addingSeconds(-kRetentionSeconds - kPruneEverySeconds);
    rewritePending_ = !samples_.isEmpty() && samples_.first().t < rewriteBefore;
    dropOlderThanRetention(now);
    if (!QFileInfo::exists(filePath_)) rewrite(now);
}

void TimelineStore::setSamples(const QList<ChargeSample>& samples) {
    samples_ = samples;
    Q_EMIT samplesChanged();
}

bool TimelineStore::isDue(const std::optional<ChargeSample>& last, Date at, qint64 percent, bool plugged,
                          bool lastWasPlugChange) {
    if (!last) return true;
    const double interval = at.secondsSince(last->t);
    if (interval < 0 || interval >= kDueAfterSeconds) return true;
    // A plug that flaps (a loose connector, a bad "online" file) would otherwise write a line
    // every second; after a plug change the next one waits for the minute.
    if (plugged != last->plugged) return !lastWasPlugChange || interval >= kStepAfterSeconds;
    return interval >= kStepAfterSeconds && std::llabs(percent - last->pct) >= kStepPercent;
}

bool TimelineStore::endsWithPlugChange(const QList<ChargeSample>& samples) {
    const qsizetype count = samples.size();
    return count >= 2 && samples[count - 1].plugged != samples[count - 2].plugged;
}

void TimelineStore::record(const BatterySnapshot& snapshot, Date at) {
    if (!persists_) return;
    const std::optional<ChargeSample> last =
        samples_.isEmpty() ? std::nullopt : std::optional<ChargeSample>(samples_.last());
    if (!isDue(last, at, snapshot.percent, snapshot.isPluggedIn, endsWithPlugChange(samples_))) return;

    const std::optional<double> power = finitePower(snapshot);
    const bool onBattery = !snapshot.isPluggedIn;
    const std::optional<double> dischargeW =
        onBattery && power && *power < 0 ? std::optional<double>(-*power) : std::nullopt;
    const QList<Counter> counters = sampleCounters(dischargeW);

    std::optional<QList<AppDrain>> apps;
    if (onBattery && lastCountersAt_) {
        QList<AppDrain> drain = appDrain(lastCounters_, *lastCountersAt_, counters);
        if (!drain.isEmpty()) apps = drain;
    }
    lastCounters_.clear();
    for (const Counter& counter : counters) lastCounters_.insert(counter.pid, counter.wh);
    lastCountersAt_ = at;

    ChargeSample sample{at, snapshot.percent, snapshot.isPluggedIn, snapshot.isCharging, std::nullopt, apps};
    sample.watts = oneDecimal(power);
    samples_.append(sample);
    Q_EMIT samplesChanged();
    appendLine(sample);

    if (!lastPrune_ || at.secondsSince(*lastPrune_) >= kPruneEverySeconds) prune(at);

    if (EnergyLog::isEnabled()) {
        EnergyLog::write(QString("timeline sample %1%%2 apps=%3")
                             .arg(sample.pct)
                             .arg(sample.plugged ? " plugged" : "")
                             .arg(sample.apps ? sample.apps->size() : 0));
    }
}

QList<ChargeSample> TimelineStore::recentOf(const QList<ChargeSample>& samples, double hours, Date now) {
    const Date from = now.addingSeconds(-hours * kSecondsPerHour);
    QList<ChargeSample> window;
    for (const ChargeSample& sample : samples) {
        if (sample.t >= from && sample.t <= now) window.append(sample);
    }
    return window;
}

void TimelineStore::prune(Date at) {
    lastPrune_ = at;
    const bool dropped = dropOlderThanRetention(at);
    if (dropped || rewritePending_ || !QFileInfo::exists(filePath_)) rewrite(at);
}

bool TimelineStore::dropOlderThanRetention(Date at) {
    const Date cutoff = at.addingSeconds(-kRetentionSeconds);
    const auto isOld = [&](const ChargeSample& sample) { return sample.t < cutoff; };
    if (std::none_of(samples_.cbegin(), samples_.cend(), isOld)) return false;
    samples_.removeIf(isOld);
    Q_EMIT samplesChanged();
    return true;
}

void TimelineStore::rewrite(Date at) {
    rewritePending_ = false;
    if (!persists_ || fileBlocked_) return;
    // Lines that could not be read are the user's data all the same: they are kept aside, byte
    // for byte, before the file is replaced, and the file stays as it is when that fails.
    if (!damagedLines_.isEmpty()) {
        QByteArray damaged;
        for (const QByteArray& line : damagedLines_) damaged += line + '\n';
        if (!setAsideCorruptCopy(filePath_, damaged, at)) return;
        damagedLines_.clear();
    }
    QByteArray text;
    for (const ChargeSample& sample : samples_) {
        if (auto line = encodeLine(sample)) text += *line + '\n';
    }
    StoreFile::writeAtomically(filePath_, text);
}

void TimelineStore::appendLine(const ChargeSample& sample) {
    if (!persists_ || fileBlocked_) return;
    auto encoded = encodeLine(sample);
    if (!encoded) return;
    QByteArray line = *encoded + '\n';

    // Once the process has begun to end, the file takes no new line.
    const WriteGate::Pass pass = WriteGate::process().enter();
    if (!pass) return;
    const bool existed = QFileInfo::exists(filePath_);
    const int descriptor = ::open(QFile::encodeName(filePath_).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (descriptor < 0) {
        // A file that is there but refuses us keeps its lines; only a vanished one is started anew.
        if (!existed) StoreFile::writeAtomically(filePath_, line);
        return;
    }
    appendWhole(descriptor, line);
    ::close(descriptor);
}


QList<TimelineStore::Counter> TimelineStore::sampleCounters(std::optional<double> batteryDischargeW) {
    QList<Counter> counters;
    for (const RunningApp& app : apps_.sample(batteryDischargeW)) {
        // An application whose energy cannot be measured is left out. A measured 0 stays: it is
        // the baseline that the next sample's energy is counted from.
        if (!app.energyWh || !std::isfinite(*app.energyWh)) continue;
        counters.append(
            {app.pid, app.name.isEmpty() ? QString("App") : app.name, *app.energyWh, app.launched});
    }
    return counters;
}

QList<AppDrain> TimelineStore::appDrain(const QHash<qint32, double>& previous, Date previousAt,
                                        const QList<Counter>& counters) {
    QMap<QString, double> byName;
    for (const Counter& counter : counters) {
        double delta = 0;
        if (auto before = previous.constFind(counter.pid); before != previous.cend()) {
            delta = counter.wh - *before;
        } else if (counter.launched && !(*counter.launched < previousAt)) {
            delta = counter.wh;  // started since the previous sample
        } else {
            continue;  // running before the first sampling: its lifetime is not this interval's
        }
        if (delta > 0) byName[counter.name] += delta;
    }
    QList<AppDrain> drains;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        if (it.value() >= kSmallestDrainWh) drains.append({it.key(), it.value()});
    }
    std::stable_sort(drains.begin(), drains.end(),
                     [](const AppDrain& a, const AppDrain& b) { return a.wh > b.wh; });
    if (drains.size() > kMaxApps) drains.resize(kMaxApps);
    for (AppDrain& drain : drains) {
        drain.wh = static_cast<double>(roundHalfAwayFromZero(drain.wh * kThousandths)) / kThousandths;
    }
    return drains;
}

QList<ChargeSample> TimelineStore::decodeLines(const QByteArray& bytes) {
    return TimelineLines::decode(bytes).samples;
}

QList<ChargeSample> TimelineStore::decodeLines(const QString& text) {
    return decodeLines(text.toUtf8());
}

std::optional<QByteArray> TimelineStore::encodeLine(const ChargeSample& sample) {
    return TimelineLines::encodeLine(sample);
}
