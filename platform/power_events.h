#pragma once

#include <QObject>
#include <QStringList>

// The system's own signals that the battery's state may have changed or that the machine woke, so
// the battery is read when something happens instead of by polling harder. Signals are delivered
// on the main thread; a backend that sees several changes at once reports them once.
class PowerEvents : public QObject {
    Q_OBJECT

public:
    // How the user came back to the machine.
    enum class Wake {
        systemResumed,    // the machine woke from sleep
        screenWoke,       // the screen saver or locked screen went away
        sessionActivated  // this user's session became the active one again
    };
    Q_ENUM(Wake)

    using QObject::QObject;

    // Starts the power-source change signal (`powerSourceChanged`); false when it cannot be had.
    virtual bool startPowerSource() = 0;
    // Starts the further change notifications (`notified`); the names of those that registered.
    virtual QStringList startNotifications() = 0;
    // Starts the wake signals (`woke`); the wakes that can be seen.
    virtual QList<Wake> startWakeSignals() = 0;
    // Starts the sleep announcement (`willSleep`); false when sleeps cannot be seen coming. Where
    // the system lets a program hold a sleep back briefly, each coming sleep (from now on, and again
    // after every wake) waits until `allowSleep` or the system's own short limit.
    virtual bool startSleepSignal() { return false; }
    // The announced sleep may go ahead: what had to be written before it is written.
    virtual void allowSleep() {}

Q_SIGNALS:
    // The power-source list changed (charger, percent or charge state).
    void powerSourceChanged();
    // One of the further notifications fired.
    void notified(const QString& name);
    void woke(PowerEvents::Wake wake);
    // The machine is about to sleep.
    void willSleep();
};
