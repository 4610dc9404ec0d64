/*
 * Keeps the daily health samples in memory and writes the whole list back after a change. `record`
 * searches for a sample of the reading's day and replaces it, leaves it, or appends a new one; the
 * list is then announced before it is saved. Loading sorts what it read, since `record` relies on
 * ascending dates to meet the newest sample first.
 */
#include "battery/history_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

const char* const kFileName = "history.json";

bool byDate(const HealthSample& a, const HealthSample& b) {
    return a.date < b.date;
}

// All four fields are required; a missing or mistyped one rejects the sample.
std::optional<HealthSample> decodeSample(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    auto date = StoreFile::date(object.value("date"));
    auto health = StoreFile::integer(object.value("healthPercent"));
    auto cycles = StoreFile::integer(object.value("cycleCount"));
    auto capacity = StoreFile::integer(object.value("maxCapacitymAh"));
    if (!date || !health || !cycles || !capacity) return std::nullopt;
    return HealthSample{*date, *health, *cycles, *capacity};
}

}  // namespace

HistoryStore::HistoryStore(const QString& filePath, QObject* parent)
    : HistoryStore(filePath, QTimeZone::systemTimeZone(), Clock::system(), parent) {}

HistoryStore::HistoryStore(const QString& filePath, const QTimeZone& timeZone, const Clock& clock,
                           QObject* parent)
    : QObject(parent),
      filePath_(filePath.isEmpty() ? StoreFile::defaultPath(kFileName) : filePath),
      timeZone_(timeZone) {
    load(clock);
}

void HistoryStore::load(const Clock& clock) {
    access_ = StoreFile::load(filePath_, clock, [this](const QByteArray& bytes) {
        auto decoded = decode(bytes);
        // Returns before `samples_` is touched, so unusable content leaves the list empty.
        if (!decoded) return false;
        samples_ = *decoded;
        std::stable_sort(samples_.begin(), samples_.end(), byDate);
        return true;
    });
}

// Compares calendar dates in the store's zone, not elapsed time. At UTC+2, 23:30 UTC and 00:30 UTC
// the next day are 01:30 and 02:30 of the same day.
bool HistoryStore::isSameDay(Date a, Date b) const {
    return a.toDateTime().toTimeZone(timeZone_).date() == b.toDateTime().toTimeZone(timeZone_).date();
}

void HistoryStore::record(const BatterySnapshot& snapshot) {
    if (snapshot.designCapacitymAh <= 0) return;
    // A cycle count that could not be read is stored as 0.
    const HealthSample candidate{snapshot.timestamp, snapshot.measuredHealthPercent(),
                                 snapshot.cycleCount.value_or(0), snapshot.currentMaxCapacitymAh};
    // The newest sample of the same day is the day's sample.
    for (auto it = samples_.rbegin(); it != samples_.rend(); ++it) {
        // Walking backwards through ascending dates, the first match is the day's newest sample,
        // and the loop ends there.
        if (!isSameDay(it->date, candidate.date)) continue;
        // The date is not compared; otherwise every later reading of the day would count as a
        // change and write the file.
        if (it->healthPercent == candidate.healthPercent && it->cycleCount == candidate.cycleCount &&
            it->maxCapacitymAh == candidate.maxCapacitymAh) {
            return;
        }
        *it = candidate;
        Q_EMIT samplesChanged();
        save();
        return;
    }
    samples_.append(candidate);
    // A reading can be older than the last sample, for instance after the system clock was set
    // back, so the order is restored after appending.
    std::stable_sort(samples_.begin(), samples_.end(), byDate);
    Q_EMIT samplesChanged();
    save();
}

void HistoryStore::save() {
    // When blocked, the new samples stay in memory for this run and the file is left as it was.
    if (access_ == StoreFile::WriteAccess::Blocked) return;
    StoreFile::writeAtomically(filePath_, encode(samples_));
}

QByteArray HistoryStore::encode(const QList<HealthSample>& samples) {
    QJsonArray array;
    for (const HealthSample& sample : samples) {
        array.append(QJsonObject{{"date", StoreFile::dateValue(sample.date)},
                                 {"healthPercent", sample.healthPercent},
                                 {"cycleCount", sample.cycleCount},
                                 {"maxCapacitymAh", sample.maxCapacitymAh}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<HealthSample>> HistoryStore::decode(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // An empty array is valid and gives an empty list, which callers can tell apart from nothing,
    // the sign of unusable bytes.
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<HealthSample> samples;
    for (const QJsonValue& value : document.array()) {
        auto sample = decodeSample(value);
        if (!sample) return std::nullopt;  // one bad sample makes the whole file undecodable
        samples.append(*sample);
    }
    return samples;
}
