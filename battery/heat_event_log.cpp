/*
 * Follows temperature readings through one open episode at a time and stores the closed ones.
 * `ingest` opens, raises or closes the episode; opening one also starts a process lookup on the
 * worker queue, whose answer is matched by id because the episode may have closed meanwhile.
 * Closing moves the episode to the front of the list, announces it and saves. The open episode is
 * not part of the file.
 */
#include "battery/heat_event_log.h"

#include "platform/platform.h"
#include "platform/top_process.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

const char* const kFileName = "heatlog.json";
const char* const kQueueLabel = "app.brightwell.heatlog.ps";

std::optional<HeatEventLog::HeatEvent> decodeEvent(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    auto id = StoreFile::uuid(object.value("id"));
    auto date = StoreFile::date(object.value("date"));
    auto peak = StoreFile::real(object.value("peakTempC"));
    auto charging = StoreFile::boolean(object.value("wasCharging"));
    if (!id || !date || !peak || !charging) return std::nullopt;
    HeatEventLog::HeatEvent event{*id, *date, *peak, *charging, std::nullopt};
    const QJsonValue top = object.value("topProcess");
    // A missing or null process is valid, as the lookup may have given no name; a value of another
    // type rejects the event.
    if (top.isUndefined() || top.isNull()) return event;
    event.topProcess = StoreFile::text(top);
    if (!event.topProcess) return std::nullopt;
    return event;
}

}  // namespace

HeatEventLog::HeatEventLog(const QString& filePath, QObject* parent)
    : HeatEventLog(filePath, {}, Clock::system(), parent) {}

HeatEventLog::HeatEventLog(const QString& filePath, TopProcessLookup lookup, const Clock& clock,
                           QObject* parent)
    : QObject(parent),
      filePath_(filePath.isEmpty() ? StoreFile::defaultPath(kFileName) : filePath),
      lookup_(lookup ? std::move(lookup)
                     : TopProcessLookup([] { return Platform::topProcess().busiestProcess(); })),
      psQueue_(std::make_unique<SerialQueue>(kQueueLabel)) {
    // When decoding fails the list stays empty, and the false result tells the loader that the
    // content was unusable.
    access_ = StoreFile::load(filePath_, clock, [this](const QByteArray& bytes) {
        auto decoded = decode(bytes);
        if (decoded) events_ = *decoded;  // kept as stored: no sorting, no trimming
        return decoded.has_value();
    });
}

// The queue finishes a lookup still running; its answer then finds the log gone and is dropped.
HeatEventLog::~HeatEventLog() = default;

void HeatEventLog::ingest(const BatterySnapshot& snapshot) {
    // A reading without a usable temperature changes nothing (NaN is no reason to close).
    if (!snapshot.temperatureC || !std::isfinite(*snapshot.temperatureC)) return;
    const double temperatureC = *snapshot.temperatureC;
    // For the readings 40.2, 41.5, 39.5 and 38.9, the first opens an episode, the second raises
    // its peak to 41.5, the third changes nothing and the fourth closes it.
    if (temperatureC >= kThresholdC) {
        if (openEvent_) {
            openEvent_->peakTempC = std::max(openEvent_->peakTempC, temperatureC);
            return;
        }
        // Date and charging state come from this first reading; later ones change the peak alone.
        openEvent_ = HeatEvent{QUuid::createUuid(), snapshot.timestamp, temperatureC, snapshot.isCharging,
                               std::nullopt};
        // Comes after the episode is stored, because the lookup needs its id and the answer is
        // matched against it.
        attachTopProcess(openEvent_->id);
        return;
    }
    if (temperatureC >= kCloseBelowC || !openEvent_) return;
    // New episodes go to the front, so trimming from the back drops the oldest.
    events_.prepend(*openEvent_);
    while (events_.size() > kMaxEvents) events_.removeLast();
    // Reset before the signal, so listeners never see the same episode as both open and closed.
    openEvent_.reset();
    Q_EMIT eventsChanged();
    save();
}

void HeatEventLog::save() {
    if (access_ == StoreFile::WriteAccess::Blocked) return;
    StoreFile::writeAtomically(filePath_, encode(events_));
}

void HeatEventLog::attachTopProcess(const QUuid& id) {
    // The job holds only a copy of the lookup, never the log; the answer comes back to the main
    // thread through the log's guard, so a log destroyed meanwhile receives nothing.
    psQueue_->run(
        this,
        [lookup = lookup_]() -> std::optional<QString> {
            auto busiest = lookup();
            return busiest ? lastPathComponent(*busiest) : std::nullopt;
        },
        [this, id](std::optional<QString> name) {
            if (name) receiveTopProcess(id, *name);
        });
}

// The answer can arrive while the episode is open, after it closed, or after it was trimmed from
// the list. A closed one has been saved without the name and is therefore saved again; for a
// trimmed one nothing matches and the name is dropped.
void HeatEventLog::receiveTopProcess(const QUuid& id, const QString& name) {
    if (openEvent_ && openEvent_->id == id) {
        openEvent_->topProcess = name;  // written when the episode closes
        return;
    }
    for (HeatEvent& event : events_) {
        if (event.id != id) continue;
        event.topProcess = name;
        Q_EMIT eventsChanged();
        save();
        return;
    }
}

// Surrounding whitespace is trimmed first. A path that ends in a slash has no file name and gives
// nothing.
std::optional<QString> HeatEventLog::lastPathComponent(const QString& nameOrPath) {
    const QString name = QFileInfo(nameOrPath.trimmed()).fileName();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

QByteArray HeatEventLog::encode(const QList<HeatEvent>& events) {
    QJsonArray array;
    for (const HeatEvent& event : events) {
        QJsonObject object{{"id", StoreFile::uuidText(event.id)},
                           {"date", StoreFile::dateValue(event.date)},
                           {"peakTempC", event.peakTempC},
                           {"wasCharging", event.wasCharging}};
        // Left out when unknown, which `decodeEvent` reads back as no process.
        if (event.topProcess) object["topProcess"] = *event.topProcess;
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<HeatEventLog::HeatEvent>> HeatEventLog::decode(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<HeatEvent> events;
    for (const QJsonValue& value : document.array()) {
        auto event = decodeEvent(value);
        // One bad event rejects the whole array, so a partly read list never replaces the stored
        // one.
        if (!event) return std::nullopt;
        events.append(*event);
    }
    return events;
}
