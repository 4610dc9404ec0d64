#pragma once

#include "platform/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>

#include <deque>
#include <functional>

class QDBusServiceWatcher;

// The desktop's notifications through the freedesktop notification service on the session bus.
//
// Calls run one at a time: a replace or a close issued while a Notify is still unanswered waits
// for that Notify's id, so two copies never stand side by side and a copy never outlives its
// removal. The shown copy's id is saved with the identity of the server that gave it (the bus's
// id and the server's unique name), so a later run can replace or remove what this one left; an
// id saved by another server instance is forgotten, never closed, since it may now name another
// program's notification. Clicks and closings are taken only from the server that gave the id,
// and only for that id. Every call is asynchronous with a short time-out.
class FreedesktopNotifications final : public DesktopNotifications {
    Q_OBJECT

public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kApplicationName = QStringLiteral("Brightwell");
    static inline const QString kDesktopEntry = QStringLiteral("app.brightwell");
    static inline const QString kDefaultAction = QStringLiteral("default");
    static inline const QString kBodyMarkup = QStringLiteral("body-markup");
    static constexpr int kCallTimeoutMilliseconds = 2000;
    // Expiry left to the server.
    static constexpr int kServerExpiry = -1;
    static constexpr uchar kNormalUrgency = 1;

    // `stateFile` keeps the shown copy's id between runs.
    FreedesktopNotifications(QDBusConnection bus, QString stateFile, QObject* parent = nullptr);

    // $XDG_STATE_HOME/Brightwell/notification.json.
    static QString defaultStateFile();
    // `&`, `<` and `>` as entities: outside text in a body the server reads as markup.
    static QString escapedMarkup(const QString& text);
    // The status a failed call tells: no service where the bus finds nobody to serve the name (or
    // nobody answers), else a refusal by the service.
    static NotificationStatus statusOfFailure(const QString& errorName);

    void post(const NotificationCopy& copy) override;
    void remove() override;
    void queryStatus() override;

    // The shown copy's id (0 when none), and whether a call is under way.
    quint32 copyId() const { return copyId_; }
    bool isBusy() const { return busy_; }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action, const QDBusMessage& message);
    void onNotificationClosed(uint id, uint reason, const QDBusMessage& message);
    void onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    struct Operation {
        bool isPost = false;
        NotificationCopy copy;
    };

    void call(const QString& service, const QString& path, const QString& interface, const QString& method,
              const QVariantList& arguments, std::function<void(const QDBusMessage&)> onReply);
    void runNext();
    void finishOperation();
    void learnServer();
    void learnCapabilities();
    void perform();
    void sendNotify(const NotificationCopy& copy);
    void sendClose();
    void listen();
    void adoptSavedCopy();
    void save() const;
    void forgetSaved() const;
    void forgetServer();

    QDBusConnection bus_;
    QString stateFile_;
    std::deque<Operation> queue_;
    bool busy_ = false;
    bool listening_ = false;
    QString busId_;
    QString server_;  // unique name of the server that answered; empty while unknown
    bool bodyMarkup_ = false;
    quint32 copyId_ = 0;
    QDBusServiceWatcher* watcher_ = nullptr;
};
