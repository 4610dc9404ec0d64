#pragma once

#include "platform/linux/uevent_socket.h"
#include "platform/power_events.h"

#include <QDBusConnection>
#include <QVariantMap>

#include <memory>

class QDBusServiceWatcher;

// Power events on Linux:
// - the power-source change: UPower's property changes on the system bus, of the daemon
//   ("OnBattery") and of its devices (percentage, charge state, presence, line power);
// - the further notification: the kernel's power_supply uevents, passed on only while no UPower
//   runs (with UPower they would double its signals);
// - the wakes: logind's PrepareForSleep(false), the screen saver's ActiveChanged(false) on the
//   session bus, and this user's logind session becoming active again.
// Only the owners of the well-known names are listened to. Several signals that arrive together
// make one report.
class LinuxPowerEvents final : public PowerEvents {
    Q_OBJECT

public:
    static constexpr const char* kUeventNotification = "power_supply uevents";

    explicit LinuxPowerEvents(QObject* parent = nullptr);
    ~LinuxPowerEvents() override;

    bool startPowerSource() override;
    QStringList startNotifications() override;
    QList<Wake> startWakeSignals() override;

    // Whether kernel uevents are passed on now (only while no UPower runs).
    bool passesUevents() const { return uevents_ && uevents_->isOpen() && !upowerRunning_; }

    // Whether a UPower property change concerns the power-source list.
    static bool concernsPowerSource(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);

private Q_SLOTS:
    void onUPowerProperties(const QString& interface, const QVariantMap& changed,
                            const QStringList& invalidated);
    void onPrepareForSleep(bool starting);
    void onScreenSaverActiveChanged(bool active);
    void onSessionProperties(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    void reportPowerSourceChange();
    void reportUevent();
    bool askIsUPowerRunning() const;

    QDBusConnection systemBus_;
    QDBusConnection sessionBus_;
    std::unique_ptr<UeventSocket> uevents_;
    std::unique_ptr<QDBusServiceWatcher> upowerWatcher_;
    QString sessionPath_;
    bool upowerRunning_ = false;
    bool powerSourcePending_ = false;
    bool ueventPending_ = false;
};
