#pragma once

#include "platform/display_awake.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <optional>

class QDBusPendingCall;

// Keeping the display awake on Linux takes two holds, both asked for without waiting: the
// session's screen saver inhibition (org.freedesktop.ScreenSaver, the display's idle) and a logind
// "idle" block lock (the system's idle). Both end with the process. Putting the display to sleep
// activates the screen saver; where none answers on X11, the X server turns the display off.
class LinuxDisplayAwake final : public QObject, public DisplayAwake {
    Q_OBJECT

public:
    // On this process's session and system buses.
    explicit LinuxDisplayAwake(QObject* parent = nullptr);
    ~LinuxDisplayAwake() override;

    void sleepDisplayNow() override;

    // What is held right now (for the tests).
    std::optional<uint> cookie() const { return cookie_; }
    bool hasIdleLock() const { return idleLock_.has_value(); }

protected:
    void holdSystem(const QString& reason) override;
    void releaseSystem() override;

private:
    void unInhibit(uint cookie);
    // Runs `done` with the finished call's reply, for as long as this object lives.
    void whenFinished(const QDBusPendingCall& call, std::function<void(const QDBusMessage&)> done);

    QDBusConnection sessionBus_;
    QDBusConnection systemBus_;
    quint64 generation_ = 0;  // moves on with every hold and release, so late answers know their place
    bool wanted_ = false;
    std::optional<uint> cookie_;
    std::optional<QDBusUnixFileDescriptor> idleLock_;
};
