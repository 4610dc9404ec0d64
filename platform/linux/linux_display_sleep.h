#pragma once

#include "platform/display_sleep.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>

// The display counts as asleep while the session's screen saver is active: the freedesktop one
// (KDE, Xfce and others) or GNOME's. Each is asked once with GetActive when this is built and
// then followed through its ActiveChanged signal, so answering costs no bus call. Without a
// session bus or a screen-saver service the display counts as awake; a screen blanked by other
// means (DPMS alone) is not seen.
class LinuxDisplaySleep final : public QObject, public DisplaySleep {
    Q_OBJECT

public:
    explicit LinuxDisplaySleep(QDBusConnection bus, QObject* parent = nullptr);

    bool isAsleep() override;

private Q_SLOTS:
    void onActiveChanged(bool active, const QDBusMessage& message);

private:
    QDBusConnection bus_;
    QHash<QString, bool> activeByInterface_;
};
