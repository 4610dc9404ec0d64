#pragma once

#include "battery/battery_snapshot.h"
#include "battery/store_file.h"
#include "platform/clock.h"
#include "platform/serial_queue.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// The episodes in which the battery ran hot. An episode opens at a reading of 40 °C or more,
// follows the highest temperature while it lasts and closes at a reading below 39 °C (the gap keeps
// a temperature hovering at the limit from opening an episode per reading). Closed episodes are kept
// newest first, at most 50, in "heatlog.json". When an episode opens, the busiest process of that
// moment is looked up on a worker queue and attached when the answer comes back.
class HeatEventLog : public QObject {
    Q_OBJECT

public:
    struct HeatEvent {
        QUuid id;
        Date date;  // of the reading that opened the episode
        double peakTempC = 0;
        bool wasCharging = false;
        std::optional<QString> topProcess;  // the last path component of the busiest process

        bool operator==(const HeatEvent&) const = default;
    };

    static constexpr double kThresholdC = 40.0;
    static constexpr double kCloseBelowC = 39.0;
    static constexpr qsizetype kMaxEvents = 50;

    // Answers the busiest process (name or executable path); runs on the log's worker queue.
    using TopProcessLookup = std::function<std::optional<QString>()>;

    // An empty `filePath` means "heatlog.json" in the data folder (created when missing). Without a
    // lookup the platform's top-process sampler is asked.
    explicit HeatEventLog(const QString& filePath = QString(), QObject* parent = nullptr);
    HeatEventLog(const QString& filePath, TopProcessLookup lookup, const Clock& clock,
                 QObject* parent = nullptr);
    ~HeatEventLog() override;

    const QList<HeatEvent>& events() const { return events_; }
    const std::optional<HeatEvent>& openEvent() const { return openEvent_; }
    QString filePath() const { return filePath_; }

    void ingest(const BatterySnapshot& snapshot);
    // Writes the closed episodes, unless the file was there but could not be read or set aside.
    void save();

    // "Mail" from "/Applications/Mail.app/Contents/MacOS/Mail"; nothing for an empty name.
    static std::optional<QString> lastPathComponent(const QString& nameOrPath);

    static QByteArray encode(const QList<HeatEvent>& events);
    // Nothing unless the bytes are a JSON array of complete, well-typed episodes.
    static std::optional<QList<HeatEvent>> decode(const QByteArray& bytes);

Q_SIGNALS:
    void eventsChanged();

private:
    void attachTopProcess(const QUuid& id);
    void receiveTopProcess(const QUuid& id, const QString& name);

    QString filePath_;
    TopProcessLookup lookup_;
    QList<HeatEvent> events_;
    std::optional<HeatEvent> openEvent_;
    StoreFile::WriteAccess access_ = StoreFile::WriteAccess::Allowed;
    std::unique_ptr<SerialQueue> psQueue_;
};
