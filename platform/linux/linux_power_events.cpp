/*
 * Turns D-Bus signals and kernel uevents into the power, sleep and wake signals of the base class.
 * Each start method connects one group of sources and reports what it could connect. UPower's
 * property changes and the kernel's power_supply events take separate paths, and the latter are
 * reported only while UPower is not running. Bursts on either path are merged through a pending
 * flag and a queued call. For sleep, a logind delay lock is held while awake, kept through the
 * announcement, given up by allowSleep() and taken again after resume.
 */
#include "platform/linux/linux_power_events.h"

#include "platform/linux/power_supply_reader.h"
#include "platform/linux/system_bus.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QSet>

namespace {

const QString kPropertiesChanged = QStringLiteral("PropertiesChanged");
// The screen savers' names and interfaces: the freedesktop one (KDE, Xfce and others) and GNOME's.
const QString kScreenSavers[] = {QStringLiteral("org.freedesktop.ScreenSaver"),
                                 QStringLiteral("org.gnome.ScreenSaver")};

// The properties that change what the power-source list says. The time estimates are left out:
// UPower revises them with every poll, and the battery timer picks them up anyway.
const QSet<QString> kDaemonProperties = {QStringLiteral("OnBattery")};
const QSet<QString> kDeviceProperties = {QStringLiteral("Percentage"), QStringLiteral("State"),
                                         QStringLiteral("IsPresent"), QStringLiteral("Online"),
                                         QStringLiteral("PowerSupply")};

// Looks at both halves of a PropertiesChanged signal: properties sent with their new value, and
// those only named as invalidated.
bool mentionsAny(const QVariantMap& changed, const QStringList& invalidated, const QSet<QString>& names) {
    for (auto it = changed.keyBegin(); it != changed.keyEnd(); ++it) {
        if (names.contains(*it)) return true;
    }
    for (const QString& name : invalidated) {
        if (names.contains(name)) return true;
    }
    return false;
}

}  // namespace

LinuxPowerEvents::LinuxPowerEvents(SleepNote noteSleep, QObject* parent)
    : PowerEvents(parent),
      systemBus_(QDBusConnection::systemBus()),
      sessionBus_(QDBusConnection::sessionBus()),
      noteSleep_(std::move(noteSleep)) {}

LinuxPowerEvents::~LinuxPowerEvents() = default;

bool LinuxPowerEvents::concernsPowerSource(const QString& interface, const QVariantMap& changed,
                                           const QStringList& invalidated) {
    // The interface picks the set of names: "OnBattery" counts only from the daemon, "Percentage"
    // only from a device. A signal with nothing but a time estimate gives false.
    if (interface == SystemBus::kUPowerInterface) return mentionsAny(changed, invalidated, kDaemonProperties);
    if (interface == SystemBus::kUPowerDeviceInterface)
        return mentionsAny(changed, invalidated, kDeviceProperties);
    return false;
}

bool LinuxPowerEvents::startPowerSource() {
    if (!systemBus_.isConnected()) return false;
    // An empty path takes the daemon and every device. A daemon that starts later is picked up:
    // the match follows whoever owns the name.
    return systemBus_.connect(SystemBus::kUPowerService, QString(), SystemBus::kPropertiesInterface,
                              kPropertiesChanged, this,
                              SLOT(onUPowerProperties(QString, QVariantMap, QStringList)));
}

QStringList LinuxPowerEvents::startNotifications() {
    // The socket object is kept even when opening fails, so a repeated call reports the first
    // result and neither retries nor connects the signals twice.
    if (uevents_) return uevents_->isOpen() ? QStringList{kUeventNotification} : QStringList{};
    uevents_ = std::make_unique<UeventSocket>("power_supply");
    if (!uevents_->open()) return {};
    connect(uevents_.get(), &UeventSocket::deviceChanged, this, &PowerSupplyReader::noteSupplyEvent);
    connect(uevents_.get(), &UeventSocket::event, this, &LinuxPowerEvents::reportUevent);
    if (systemBus_.isConnected()) {
        upowerWatcher_ = std::make_unique<QDBusServiceWatcher>(
            SystemBus::kUPowerService, systemBus_,
            QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
        // Both watcher connections are made before the current owner is asked for, so a start or
        // stop of UPower around the query still reaches the flag.
        connect(upowerWatcher_.get(), &QDBusServiceWatcher::serviceRegistered, this,
                [this] { upowerRunning_ = true; });
        connect(upowerWatcher_.get(), &QDBusServiceWatcher::serviceUnregistered, this,
                [this] { upowerRunning_ = false; });
        upowerRunning_ = askIsUPowerRunning();
    }
    return {kUeventNotification};
}

// Each wake kind is listed only if its own signal could be connected; a missing bus or service
// leaves out that kind and not the others.
QList<PowerEvents::Wake> LinuxPowerEvents::startWakeSignals() {
    QList<Wake> wakes;
    if (systemBus_.isConnected() &&
        systemBus_.connect(SystemBus::kLogindService, SystemBus::kLogindPath, SystemBus::kLogindManager,
                           QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)))) {
        wakes.append(Wake::systemResumed);
    }
    if (sessionBus_.isConnected()) {
        bool connected = false;
        for (const QString& screenSaver : kScreenSavers) {
            // The |= still evaluates the call once connected is true, so both screen saver names
            // are tried and either one is enough.
            connected |=
                sessionBus_.connect(screenSaver, QString(), screenSaver, QStringLiteral("ActiveChanged"),
                                    this, SLOT(onScreenSaverActiveChanged(bool)));
        }
        if (connected) wakes.append(Wake::screenWoke);
    }
    // "auto" is the caller's own session, or else the user's graphical one.
    const auto session = SystemBus::call(SystemBus::kLogindService, SystemBus::kLogindPath,
                                         SystemBus::kLogindManager, QStringLiteral("GetSession"), {"auto"});
    if (session && !session->isEmpty() && session->first().canConvert<QDBusObjectPath>()) {
        // Kept in a member because onSessionProperties() needs the path again to read "Active"
        // back.
        sessionPath_ = session->first().value<QDBusObjectPath>().path();
        if (systemBus_.connect(SystemBus::kLogindService, sessionPath_, SystemBus::kPropertiesInterface,
                               kPropertiesChanged, this,
                               SLOT(onSessionProperties(QString, QVariantMap, QStringList)))) {
            wakes.append(Wake::sessionActivated);
        }
    }
    return wakes;
}

bool LinuxPowerEvents::startSleepSignal() {
    if (followsSleep_) return true;
    // Its own slot: the wake signal may be connected to PrepareForSleep as well.
    if (!systemBus_.isConnected() ||
        !systemBus_.connect(SystemBus::kLogindService, SystemBus::kLogindPath, SystemBus::kLogindManager,
                            QStringLiteral("PrepareForSleep"), this, SLOT(onSleepAnnounced(bool))))
        return false;
    followsSleep_ = true;
    // The lock is taken right away, since logind waits only for delay locks that already exist
    // when sleep is announced.
    holdSleep();
    return true;
}

void LinuxPowerEvents::holdSleep() {
    // Resume may come with the earlier lock still held; that one then goes on serving.
    if (sleepDelay_) return;
    // Numbers this request. If it is 1 and allowSleep() raises the counter to 2 before the reply
    // arrives, the reply's 1 no longer matches and its lock is not kept.
    const quint64 generation = ++sleepDelayGeneration_;
    auto* watcher = new QDBusPendingCallWatcher(
        systemBus_.asyncCall(LogindInhibitor::request(QStringLiteral("sleep"), kDelayWhy, LogindInhibitor::kDelay),
                             SystemBus::kCallTimeoutMilliseconds),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // A grant that arrives after the sleep was allowed is dropped, closing its descriptor.
        if (generation == sleepDelayGeneration_) sleepDelay_ = LogindInhibitor::descriptorIn(watcher->reply());
    });
}

void LinuxPowerEvents::allowSleep() {
    // Must be raised even when no lock is held yet, because a request may still be on its way; its
    // late grant would otherwise hold up the sleep just allowed.
    ++sleepDelayGeneration_;
    sleepDelay_.reset();  // the last copy of the descriptor closes it
}

void LinuxPowerEvents::onSleepAnnounced(bool starting) {
    if (!starting) {
        // The announcement with false comes after resume, when a new lock is needed for the next
        // sleep.
        holdSleep();
        return;
    }
    // The time and the current inhibitor locks are noted before willSleep() is emitted, so before
    // a receiver can release the delay lock in response. A failed listing is passed on as an empty
    // list.
    if (noteSleep_) noteSleep_(Date::now(), LogindInhibitor::list().value_or(QList<LogindInhibitor::Lock>()));
    Q_EMIT willSleep();
}

bool LinuxPowerEvents::askIsUPowerRunning() const {
    // The bus itself is asked, which does not start UPower as a call to the service could. A
    // failed call counts as not running.
    const auto reply = SystemBus::call(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), {SystemBus::kUPowerService});
    return reply && !reply->isEmpty() && reply->first().toBool();
}

void LinuxPowerEvents::onUPowerProperties(const QString& interface, const QVariantMap& changed,
                                          const QStringList& invalidated) {
    if (concernsPowerSource(interface, changed, invalidated)) reportPowerSourceChange();
}

void LinuxPowerEvents::reportPowerSourceChange() {
    // A plug change touches the daemon and several devices at once: report it once, on a later turn.
    if (powerSourcePending_) return;
    powerSourcePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before emitting, so a change that arrives while receivers run queues a new
            // report and is not lost.
            powerSourcePending_ = false;
            Q_EMIT powerSourceChanged();
        },
        Qt::QueuedConnection);
}

void LinuxPowerEvents::reportUevent() {
    // While UPower runs, its property signals cover the same changes. The flag is tested when the
    // event arrives, so a report already queued is still delivered.
    if (upowerRunning_ || ueventPending_) return;
    ueventPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            ueventPending_ = false;
            Q_EMIT notified(kUeventNotification);
        },
        Qt::QueuedConnection);
}

void LinuxPowerEvents::onPrepareForSleep(bool starting) {
    // True announces the coming sleep, which onSleepAnnounced() handles; only false is a wake.
    if (!starting) Q_EMIT woke(Wake::systemResumed);
}

void LinuxPowerEvents::onScreenSaverActiveChanged(bool active) {
    if (!active) Q_EMIT woke(Wake::screenWoke);
}

void LinuxPowerEvents::onSessionProperties(const QString& interface, const QVariantMap& changed,
                                           const QStringList& invalidated) {
    if (interface != SystemBus::kLogindSession) return;
    std::optional<bool> active;
    if (changed.contains(QStringLiteral("Active"))) {
        active = changed.value(QStringLiteral("Active")).toBool();
    } else if (invalidated.contains(QStringLiteral("Active"))) {
        // An invalidated property carries no value, so it is read from the session; if that fails,
        // active stays empty and no wake is reported.
        const auto value = SystemBus::property(SystemBus::kLogindService, sessionPath_,
                                               SystemBus::kLogindSession, QStringLiteral("Active"));
        if (value && value->typeId() == QMetaType::Bool) active = value->toBool();
    }
    // Only a session becoming active counts; switching away from it gives false and emits nothing.
    if (active == true) Q_EMIT woke(Wake::sessionActivated);
}
