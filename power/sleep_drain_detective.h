#pragma once

#include "battery/store_file.h"
#include "platform/clock.h"
#include "platform/date.h"
#include "platform/defaults.h"
#include "platform/scheduler.h"
#include "platform/serial_queue.h"
#include "settings/smart_alert.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class AlertSettings;
class BatteryMonitor;
class PowerEvents;

// Records what every system sleep cost the battery. At the sleep announcement it notes the time,
// the charge and the plug state of the last reading (the pending sleep, kept in the settings
// store); at the wake it asks the monitor for a fresh reading and, 3 s later, records a session
// for a sleep of ten minutes or more in "sleepdrain.json", hands a drain card to `emit` when the
// loss reaches the user's threshold, and has the power log analysed off the main thread for the
// sleep's dark wakes and the processes that held the machine awake.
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

    // What is kept between the sleep announcement and the wake.
    struct PendingSleep {
        Date date;
        qint64 percent = 0;
        bool plugged = false;

        bool operator==(const PendingSleep&) const = default;
    };

    // What the power log says of one sleep.
    struct Analysis {
        QList<Culprit> culprits;  // at most three, longest held first
        qint64 darkWakes = 0;

        bool operator==(const Analysis&) const = default;
    };

    static constexpr qsizetype kMaxSessions = 50;
    static constexpr const char* kFileName = "sleepdrain.json";
    static inline const QString kPendingKey = QStringLiteral("sleepDrainPendingSleep");
    static inline const QString kQueueLabel = QStringLiteral("app.brightwell.sleepdrain");
    // Shorter sleeps are not recorded.
    static constexpr double kShortestSleepSeconds = 600;
    // A pending sleep older than this at start is dropped (18 h).
    static constexpr double kPendingLifetimeSeconds = 64800;
    // The wake's reading is taken this long after the wake, once the battery has settled.
    static constexpr double kWakeReadingDelaySeconds = 3.0;
    // The power log is read from this long before the sleep to this long after the wake.
    static constexpr double kWindowLeadSeconds = 120;
    static constexpr double kWindowTrailSeconds = 10;
    // A process held the machine awake for at least this long, or it is not named.
    static constexpr double kShortestCulpritSeconds = 30;
    static constexpr qsizetype kMaxCulprits = 3;
    // The display name of our own keep-awake mode; never translated, compared exactly.
    static inline const QString kKeepAwakeName = QStringLiteral("Keep Awake (Brightwell)");

    // What a detective runs on; anything left empty is the platform's and the main loop's.
    struct Dependencies {
        // Made at the first start: the sleep announcements and wakes it follows.
        std::function<std::unique_ptr<PowerEvents>()> makeEvents;
        // The power log from one moment to another (any thread).
        std::function<std::optional<QByteArray>(Date from, Date to)> readPowerLog;
        // The process id the power log gives this program's own assertions.
        std::function<std::optional<qint64>()> ownProcessId;
        const Clock* clock = nullptr;
        Scheduler* scheduler = nullptr;
    };

    // An empty `filePath` means "sleepdrain.json" in the data folder. Loads the sessions; follows
    // nothing until `start`.
    explicit SleepDrainDetective(const QString& filePath = QString(), Defaults defaults = Defaults::standard(),
                                 QObject* parent = nullptr);
    SleepDrainDetective(const QString& filePath, Defaults defaults, Dependencies dependencies,
                        QObject* parent = nullptr);
    // Waits for an analysis still running; its result then finds the detective gone and is dropped.
    ~SleepDrainDetective() override;

    // Newest first, at most `kMaxSessions`.
    const QList<Session>& sessions() const { return sessions_; }
    // Sample sessions for the render modes (nothing is written).
    void setSessions(const QList<Session>& sessions);
    QString filePath() const { return filePath_; }
    // Whether the sleeps and wakes are followed.
    bool isStarted() const { return observersInstalled_; }
    // Without settings no alert is raised.
    AlertSettings* settings() const;
    void setSettings(AlertSettings* settings);

    // Where the drain card goes; the service container hands it to the island.
    std::function<void(const SmartAlert&)> emit;

    // Keeps the settings and the monitor on every call; the first call also drops a pending sleep
    // older than 18 h and starts following the sleeps and wakes.
    void start(AlertSettings* settings, BatteryMonitor* monitor);

    // The sleep announcement: notes the last reading as the pending sleep.
    void willSleep();
    // The wake: takes the pending sleep and, for a long enough sleep, records it 3 s later.
    void didWake();
    // Records one sleep: stores it, decides the alert, and queues the power log's analysis.
    void recordSession(Date sleepAt, qint64 sleepPercent, bool pluggedAtSleep, Date wakeAt, qint64 wakePercent,
                       bool pluggedAtWake);
    // Hands the session's card to `emit` when the drain alert is due.
    void maybeAlert(const Session& session) const;
    // Stores an analysis in the session with `id`, if it is still listed.
    void applyAnalysis(const QUuid& id, const Analysis& analysis);

    std::optional<PendingSleep> loadPending() const;
    // Nothing removes the key.
    void savePending(const std::optional<PendingSleep>& pending);

    // --- The rules, on given values ---
    // Whether a session raises the drain alert under `settings` (none: never).
    static bool isAlertDue(const Session& session, const AlertSettings* settings);
    // The drain card of a session.
    static SmartAlert makeAlert(const Session& session);
    // "1m" … "59m", "1h 0m", "3h 5m": whole minutes, at least one.
    static QString durationText(double seconds);
    // Reads a power log for the dark wakes and culprits of the sleep whose window is given; the held
    // times are capped at `cap` seconds (the sleep's length). The assertions of process `ownPid` are
    // this program's Keep Awake; no other process's are, whatever it calls itself.
    static Analysis parsePmsetLog(const QString& text, Date windowStart, Date windowEnd, double cap,
                                  std::optional<qint64> ownPid);
    // The name another process is shown under.
    static QString friendlyName(const QString& process);

    // The file's form: a compact JSON array of session objects.
    static QByteArray encode(const QList<Session>& sessions);
    // Every key required and of its kind; nothing otherwise.
    static std::optional<QList<Session>> decode(const QByteArray& bytes);
    // A session as a JSON object with its stored keys; dates as `encodeDate` writes them (seconds
    // since 2001 in the store, ISO 8601 text in the data export).
    static QJsonObject sessionJson(const Session& session, const std::function<QJsonValue(Date)>& encodeDate);

Q_SIGNALS:
    void sessionsChanged();

private:
    void finishWake(const PendingSleep& pending, Date wakeAt);
    void analyzeSleep(const Session& session);
    void save();

    QString filePath_;
    Defaults defaults_;
    Dependencies dependencies_;
    const Clock& clock_;
    Scheduler& scheduler_;
    QList<Session> sessions_;
    StoreFile::WriteAccess access_ = StoreFile::WriteAccess::Allowed;
    QPointer<AlertSettings> settings_;
    QPointer<BatteryMonitor> monitor_;
    std::unique_ptr<PowerEvents> events_;
    bool observersInstalled_ = false;
    SerialQueue parseQueue_;
};
