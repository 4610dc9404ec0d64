#include "battery/timeline_store.h"

#include "battery/energy_log.h"
#include "battery/rounding.h"
#include "platform/platform.h"
#include "platform/running_apps.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <algorithm>
#include <cmath>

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

bool byTime(const ChargeSample& a, const ChargeSample& b) {
    return a.t < b.t;
}

std::optional<AppDrain> decodeDrain(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    auto name = StoreFile::text(value.toObject().value("name"));
    auto wh = StoreFile::real(value.toObject().value("wh"));
    if (!name || !wh) return std::nullopt;
    return AppDrain{*name, *wh};
}

std::optional<ChargeSample> decodeSample(const QByteArray& line) {
    // A line torn or damaged into invalid UTF-8 is skipped like any other unreadable line.
    if (!line.isValidUtf8()) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    auto t = StoreFile::date(object.value("t"));
    auto pct = StoreFile::integer(object.value("pct"));
    auto plugged = StoreFile::boolean(object.value("plugged"));
    auto charging = StoreFile::boolean(object.value("charging"));
    if (!t || !pct || !plugged || !charging) return std::nullopt;
    ChargeSample sample{*t, *pct, *plugged, *charging, std::nullopt, std::nullopt};

    const QJsonValue watts = object.value("watts");
    if (!watts.isUndefined() && !watts.isNull()) {
        sample.watts = StoreFile::real(watts);
        if (!sample.watts) return std::nullopt;
    }
    const QJsonValue apps = object.value("apps");
    if (apps.isUndefined() || apps.isNull()) return sample;
    if (!apps.isArray()) return std::nullopt;
    QList<AppDrain> drains;
    for (const QJsonValue& entry : apps.toArray()) {
        auto drain = decodeDrain(entry);
        if (!drain) return std::nullopt;
        drains.append(*drain);
    }
    sample.apps = drains;
    return sample;
}

std::optional<double> finitePower(const BatterySnapshot& snapshot) {
    const std::optional<double> power = snapshot.powerW();
    if (!power || !std::isfinite(*power)) return std::nullopt;
    return power;
}

std::optional<double> oneDecimal(std::optional<double> value) {
    if (!value) return std::nullopt;
    return static_cast<double>(roundHalfAwayFromZero(*value * kTenths)) / kTenths;
}

}  // namespace

TimelineStore::TimelineStore(const QString& filePath, QObject* parent)
    : TimelineStore(filePath, Clock::system(), Platform::runningApps(), parent) {}

TimelineStore::TimelineStore(const QString& filePath, const Clock& clock, RunningApps& apps, QObject* parent)
    : QObject(parent),
      filePath_(filePath.isEmpty() ? StoreFile::defaultPath(kFileName) : filePath),
      apps_(apps) {
    load(clock);
}

void TimelineStore::load(const Clock& clock) {
    const StoreFile::ReadResult file = StoreFile::read(filePath_);
    if (file.status == StoreFile::ReadResult::Status::Unreadable) fileBlocked_ = true;
    if (file.status == StoreFile::ReadResult::Status::Read) samples_ = decodeLines(file.bytes);
    prune(clock.now());
}

void TimelineStore::setSamples(const QList<ChargeSample>& samples) {
    samples_ = samples;
    Q_EMIT samplesChanged();
}

bool TimelineStore::isDue(const std::optional<ChargeSample>& last, Date at, qint64 percent, bool plugged) {
    if (!last) return true;
    const double interval = at.secondsSince(last->t);
    if (interval < 0 || plugged != last->plugged || interval >= kDueAfterSeconds) return true;
    return interval >= kStepAfterSeconds && std::llabs(percent - last->pct) >= kStepPercent;
}

void TimelineStore::record(const BatterySnapshot& snapshot, Date at) {
    if (!persists_) return;
    const std::optional<ChargeSample> last =
        samples_.isEmpty() ? std::nullopt : std::optional<ChargeSample>(samples_.last());
    if (!isDue(last, at, snapshot.percent, snapshot.isPluggedIn)) return;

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

QList<ChargeSample> TimelineStore::recentSamples(double hours, Date now) const {
    const Date from = now.addingSeconds(-hours * kSecondsPerHour);
    QList<ChargeSample> window;
    for (const ChargeSample& sample : samples_) {
        if (sample.t >= from && sample.t <= now) window.append(sample);
    }
    return window;
}

void TimelineStore::prune(Date at) {
    lastPrune_ = at;
    const Date cutoff = at.addingSeconds(-kRetentionSeconds);
    QList<ChargeSample> kept;
    for (const ChargeSample& sample : samples_) {
        if (!(sample.t < cutoff)) kept.append(sample);
    }
    if (kept.size() == samples_.size() && QFileInfo::exists(filePath_)) return;
    samples_ = kept;
    Q_EMIT samplesChanged();
    if (!persists_ || fileBlocked_) return;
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

    const bool existed = QFileInfo::exists(filePath_);
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        // A file that is there but refuses us keeps its lines; only a vanished one is started anew.
        if (!existed) StoreFile::writeAtomically(filePath_, line);
        return;
    }
    // A crash during an earlier append can leave a last line without its line feed; the new line
    // must not be glued onto it.
    char lastByte = '\n';
    if (file.size() > 0 && file.seek(file.size() - 1)) file.getChar(&lastByte);
    if (lastByte != '\n') line.prepend('\n');
    file.write(line);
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
    QList<ChargeSample> samples;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty()) continue;
        if (auto sample = decodeSample(line)) samples.append(*sample);
    }
    std::stable_sort(samples.begin(), samples.end(), byTime);
    return samples;
}

QList<ChargeSample> TimelineStore::decodeLines(const QString& text) {
    return decodeLines(text.toUtf8());
}

std::optional<QByteArray> TimelineStore::encodeLine(const ChargeSample& sample) {
    if (!std::isfinite(sample.t.sinceReference)) return std::nullopt;
    QJsonObject object{{"t", StoreFile::dateValue(sample.t)},
                       {"pct", sample.pct},
                       {"plugged", sample.plugged},
                       {"charging", sample.charging}};
    if (sample.watts) {
        if (!std::isfinite(*sample.watts)) return std::nullopt;
        object["watts"] = *sample.watts;
    }
    if (sample.apps) {
        QJsonArray apps;
        for (const AppDrain& drain : *sample.apps) {
            if (!std::isfinite(drain.wh)) return std::nullopt;
            apps.append(QJsonObject{{"name", drain.name}, {"wh", drain.wh}});
        }
        object["apps"] = apps;
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
