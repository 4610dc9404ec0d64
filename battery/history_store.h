#pragma once

#include "battery/battery_snapshot.h"
#include "battery/health_sample.h"
#include "battery/store_file.h"
#include "platform/clock.h"

#include <QList>
#include <QObject>
#include <QTimeZone>

#include <optional>

// The battery's health history: at most one sample per local calendar day, kept ascending by date
// and saved whole to "history.json" (a JSON array of {date, healthPercent, cycleCount,
// maxCapacitymAh}) whenever it changes.
class HistoryStore : public QObject {
    Q_OBJECT

public:
    // An empty `filePath` means "history.json" in the data folder (created when missing).
    // `timeZone` decides which readings fall on one calendar day; it is the user's zone as the
    // store is built. `clock` stamps the name of a damaged file set aside.
    explicit HistoryStore(const QString& filePath = QString(), QObject* parent = nullptr);
    HistoryStore(const QString& filePath, const QTimeZone& timeZone, const Clock& clock,
                 QObject* parent = nullptr);

    const QList<HealthSample>& samples() const { return samples_; }
    QString filePath() const { return filePath_; }

    // Takes one reading: a new day appends a sample; a change of measured health, cycle count or
    // maximum capacity replaces the day's sample; an unchanged reading writes nothing and keeps the
    // earlier date. Readings without a design capacity are ignored.
    void record(const BatterySnapshot& snapshot);
    // Writes the whole list. Never writes over a file that was there but could not be read or set
    // aside during this run.
    void save();

    // The file's content, and its strict reading: nothing when it is not a JSON array of complete,
    // well-typed samples.
    static QByteArray encode(const QList<HealthSample>& samples);
    static std::optional<QList<HealthSample>> decode(const QByteArray& bytes);

Q_SIGNALS:
    void samplesChanged();

private:
    void load(const Clock& clock);
    bool isSameDay(Date a, Date b) const;

    QString filePath_;
    QTimeZone timeZone_;
    QList<HealthSample> samples_;
    StoreFile::WriteAccess access_ = StoreFile::WriteAccess::Allowed;
};
