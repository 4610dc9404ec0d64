#pragma once

#include "platform/date.h"
#include "platform/linux/logind_inhibitor.h"
#include "platform/linux/uevent_socket.h"
#include "platform/power_events.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QDBusServiceWatcher;

// Power events on Linux:
// - the power-source change: UPower's property changes on the system bus, of the daemon
//   ("OnBattery") and of its devices (percentage, charge state, presence, line power);
// - the further notification: the kernel's power_supply uevents, passed on only while no UPower
//   runs (with UPower they would double its signals);
// - the wakes: logind's PrepareForSleep(false), the screen saver's ActiveChanged(false) on the
//   session bus, and this user's logind session becoming active again;
// - the sleep announcement: logind's PrepareForSleep(true). While it is followed, a logind "delay"
//   lock on sleep is held (and taken again after every wake), so that logind waits for
//   `allowSleep` (at most its InhibitDelayMaxSec) before the machine sleeps. At each announcement
//   the locks held at that moment are listed and handed to the sleep note.
// Only the owners of the well-known names are listened to. Several signals that arrive together
// make one report.
class LinuxPowerEvents final : public PowerEvents {
    Q_OBJECT

public:
    static constexpr const char* kUeventNotification = "power_supply uevents";
    static inline const QString kDelayWhy = QStringLiteral("Record the battery before sleep");

    // Told, as a sleep is announced, of the moment and the locks logind lists then.
    using SleepNote = std::function<void(Date at, const QList<LogindInhibitor::Lock>& held)>;

    explicit LinuxPowerEvents(SleepNote noteSleep = {}, QObject* parent = nullptr);
    ~LinuxPowerEvents() override;

    bool startPowerSource() override;
    QStringList startNotifications() override;
    QList<Wake> startWakeSignals() override;
    bool startSleepSignal() override;
    void allowSleep() override;

    // Whether the sleep delay lock is held now (for the tests).
    bool holdsSleepDelay() const { return sleepDelay_.has_value(); }

    // Whether kernel uevents are passed on now (only while no UPower runs).
    bool passesUevents() const { return uevents_ && uevents_->isOpen() && !upowerRunning_; }

    // Whether a UPower property change concerns the power-source list.
    static bool concernsPowerSource(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);

private Q_SLOTS:
    void onUPowerProperties(const QString& interface, const QVariantMap& changed,
                            const QStringList& invalidated);
    void onPrepareForSleep(bool starting);
    void onSleepAnnounced(bool starting);
    void onScreenSaverActiveChanged(bool active);
    void onSessionProperties(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    void reportPowerSourceChange();
    void reportUevent();
    bool askIsUPowerRunning() const;
    void holdSleep();

    QDBusConnection systemBus_;
    QDBusConnection sessionBus_;
    std::unique_ptr<UeventSocket> uevents_;
    std::unique_ptr<QDBusServiceWatcher> upowerWatcher_;
    QString sessionPath_;
    bool upowerRunning_ = false;
    bool powerSourcePending_ = false;
    bool ueventPending_ = false;
    SleepNote noteSleep_;
    bool followsSleep_ = false;
    std::optional<QDBusUnixFileDescriptor> sleepDelay_;
    quint64 sleepDelayGeneration_ = 0;  // moves on with every release, so a late grant knows it is late
};
