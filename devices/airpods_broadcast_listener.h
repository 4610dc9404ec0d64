#pragma once

#include "devices/airpods_reading.h"
#include "platform/date.h"

#include <QMap>
#include <QObject>

#include <memory>
#include <optional>

class BluetoothAdvertisements;
class Clock;
class Scheduler;

// Hears AirPods in their Bluetooth proximity advertisements and keeps the latest reading per name.
// It never connects to anything. The device watch decides when it listens (a timed window, or on
// and on while the Devices tab shows) and prunes it. Radio input comes from anyone, so it keeps at
// most 64 readings and cleans the names it is given. Main thread.
class AirPodsBroadcastListener : public QObject {
    Q_OBJECT

public:
    // A reading is dropped this long after it was heard.
    static constexpr double kPruneSeconds = 7200;
    // At most this many readings: a new name beyond them replaces the one heard longest ago.
    static constexpr int kMaximumReadings = 64;
    // A name is cut to this many characters.
    static constexpr int kMaximumNameLength = 64;

    explicit AirPodsBroadcastListener(QObject* parent = nullptr);  // on the platform's radio
    AirPodsBroadcastListener(BluetoothAdvertisements& radio, Scheduler& scheduler, const Clock& clock,
                             QObject* parent = nullptr);
    ~AirPodsBroadcastListener() override;

    // The latest reading per AirPods name.
    const QMap<QString, AirPodsReading>& readings() const { return readings_; }
    // Replaces the readings (emptied when listening is switched off).
    void setReadings(const QMap<QString, AirPodsReading>& readings);
    // False only while Bluetooth use is not authorised.
    bool authorized() const { return authorized_; }
    // Whether the radio is followed (from the first scan on).
    bool hasCentral() const { return hasCentral_; }
    bool wantsScan() const { return wantScan_; }
    bool stopsOnFirst() const { return stopOnFirst_; }
    // Whether a timed scan's end is pending.
    bool hasPendingStop() const { return stopWork_ != nullptr; }

    // Starts or continues scanning; with a duration the scan ends after it (and with `stopOnFirst`
    // at the first reading). A scan asked for before the radio is on starts when it is.
    void scan(std::optional<double> durationSeconds, bool stopOnFirst);
    void stop();
    // Stops the radio's scan and starts it again at once, only while a scan is wanted, the radio is
    // followed and it is on (the continuous scan's periodic restart).
    void restartScan();
    // Drops the readings heard 7200 s or more before `now`.
    void prune(Date now);
    // Stores one reading, keeping a recently heard case level; an equal reading is not stored again.
    void merge(const AirPodsReading& reading);
    // Stores each reading under its name as it is (the render modes).
    void injectReadings(const QList<AirPodsReading>& readings);

    // A name as radio input may carry it, without its control characters and cut to 64 characters.
    static QString cleanedName(const QString& name);

Q_SIGNALS:
    void readingsChanged();
    void authorizedChanged();

private:
    void stateDidChange();
    void didDiscover(const QByteArray& data, const std::optional<QString>& name);
    void startRadioScan();
    void store(const AirPodsReading& reading);

    BluetoothAdvertisements& radio_;
    Scheduler& scheduler_;
    const Clock& clock_;
    QMap<QString, AirPodsReading> readings_;
    bool authorized_ = true;
    bool hasCentral_ = false;
    bool wantScan_ = false;
    std::unique_ptr<QObject> stopWork_;  // the pending end of a timed scan; deleting it cancels it
    bool stopOnFirst_ = false;
};
