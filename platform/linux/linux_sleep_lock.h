#pragma once

#include "platform/sleep_lock.h"

#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QVariantList>

#include <optional>

// The lid-closed sleep lock on Linux: a logind "block" inhibitor on "sleep" and
// "handle-lid-switch", held as the descriptor logind hands out. Closing it, or the process ending,
// releases the lock. logind asks polkit whether we may take it; with asking allowed the call carries
// D-Bus's interactive-authorization flag, so polkit's agent asks the user where policy says so.
// Every answer from the bus is checked for its shape; anything unexpected counts as "no".
class LinuxSleepLock final : public SleepLock {
public:
    // A take that may ask waits this long for the user to answer the authorization dialog; silence
    // counts as a refusal, and a grant arriving later is let go at once. Other calls wait the
    // system bus's short timeout.
    static constexpr int kAskingTimeoutMilliseconds = 120000;

    static inline const QString kWhat = QStringLiteral("sleep:handle-lid-switch");
    static inline const QString kWhy = QStringLiteral("Wide Awake keeps the computer awake with the lid closed");
    static inline const QStringList kActions = {QStringLiteral("org.freedesktop.login1.inhibit-block-sleep"),
                                                QStringLiteral("org.freedesktop.login1.inhibit-handle-lid-switch")};

    explicit LinuxSleepLock(int askingTimeoutMilliseconds = kAskingTimeoutMilliseconds);

    bool take(bool mayAsk) override;
    void release() override;
    bool isHeld() override;
    bool canTakeWithoutAsking() override;

    // The rules on the bus's answers, for the tests.
    // ListInhibitors' reply lists a "block" lock on sleep and the lid switch held by `pid`.
    static bool listsOwnLock(const QVariantList& reply, quint32 pid);
    // polkit's CheckAuthorization reply grants the action outright (not merely after a challenge).
    static bool isAuthorized(const QVariantList& reply);

private:
    int askingTimeoutMilliseconds_;
    // The lock is taken and released on the main thread, and released by the launch recovery's
    // worker too; the descriptor is the one thing they share.
    QMutex mutex_;
    std::optional<QDBusUnixFileDescriptor> descriptor_;
};
