#pragma once

#include "platform/date.h"

#include "platform/defaults.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>

class AlertSettings;
class BatteryMonitor;

// Records what every system sleep cost the battery, in "sleepdrain.json" beside the stores. For
// now it holds the record types that the Mac tab, the Insights tab and the data export read; the
// recording itself (following the system's sleeps and wakes) comes with the sleep-drain work, so
// the published list stays empty.
class SleepDrainDetective : public QObject {
    Q_OBJECT

public:
    // Who held the machine awake during a sleep.
    struct Culprit {
        QString name;            // the process's display name
        double heldSeconds = 0;  // never more than the sleep's length
        QString assertion;       // the name the process gave its power assertion

        bool operator==(const Culprit&) const = default;
    };

    // One recorded sleep.
    struct Session {
        QUuid id;
        Date sleepAt;
        Date wakeAt;
        qint64 sleepPercent = 0;
        qint64 wakePercent = 0;
        bool pluggedAtSleep = false;
        bool pluggedAtWake = false;
        qint64 darkWakes = 0;
        QList<Culprit> culprits;  // at most three, longest held first

        bool operator==(const Session&) const = default;
    };

    static constexpr qsizetype kMaxSessions = 50;
    static constexpr const char* kFileName = "sleepdrain.json";

    // An empty `filePath` means "sleepdrain.json" in the data folder.
    explicit SleepDrainDetective(const QString& filePath = QString(),
                                 Defaults defaults = Defaults::standard(), QObject* parent = nullptr);

    const QList<Session>& sessions() const { return sessions_; }
    QString filePath() const { return filePath_; }
    bool isStarted() const { return started_; }

    // Once per process: follows the system's sleeps and wakes with the alert settings and the
    // monitor; later calls do nothing.
    void start(AlertSettings* alerts, BatteryMonitor* monitor);

    // A session as a JSON object with its stored keys; dates as `encodeDate` writes them (seconds
    // since 2001 in the store, ISO 8601 text in the data export).
    static QJsonObject sessionJson(const Session& session, const std::function<QJsonValue(Date)>& encodeDate);

Q_SIGNALS:
    void sessionsChanged();

private:
    QString filePath_;
    Defaults defaults_;
    QList<Session> sessions_;
    QPointer<AlertSettings> alerts_;
    QPointer<BatteryMonitor> monitor_;
    bool started_ = false;
};
