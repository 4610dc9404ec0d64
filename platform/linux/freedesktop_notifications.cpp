/*
 * Shows, replaces and withdraws a single desktop notification over D-Bus without blocking. post()
 * and remove() append to queue_, and one operation runs at a time: runNext() starts the front one,
 * and finishOperation() pops it and starts the next. While server_ is empty, an operation first
 * passes through learnServer(), learnCapabilities() and adoptSavedCopy() before perform() sends
 * it. copyId_ is valid only for the server in server_, so both are dropped together when the owner
 * of the service name changes. The ID is also saved to a file, which lets a later run replace or
 * close a copy that is still showing.
 */
#include "platform/linux/freedesktop_notifications.h"

#include "platform/atomic_file.h"

#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariantMap>

namespace {

Q_LOGGING_CATEGORY(lcNotifications, "app.brightwell.notifications")

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

// A notification ID means something only to the server that gave it, so the bus's ID and the
// server's name on that bus are stored beside it.
struct SavedCopy {
    quint32 id = 0;
    QString busId;
    QString server;
};

// The bus's errors for a name nobody serves: no owner, no activatable service, an activation
// that failed, a server that never answers, no bus at all.
bool saysNoServer(const QString& errorName) {
    static const QStringList kNoServer = {
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
        QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
        QStringLiteral("org.freedesktop.DBus.Error.TimedOut"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
        QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
    };
    // The prefix covers the whole family of activation errors. An error name that matches neither
    // test makes statusOfFailure() answer Denied.
    return kNoServer.contains(errorName) ||
           errorName.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."));
}

std::optional<SavedCopy> readSaved(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // A file longer than this limit is cut off, fails to parse and reads as an empty object, which
    // the ID check below turns into nothing.
    const QJsonObject object = QJsonDocument::fromJson(file.read(4096)).object();
    const double id = object.value("id").toDouble(0);
    // JSON numbers are doubles. The range tests come first because casting an out-of-range double
    // to quint32 is undefined; the cast back then rejects fractions, as 7.5 becomes 7 and no
    // longer matches.
    if (id < 1 || id > 0xFFFFFFFFu || id != static_cast<double>(static_cast<quint32>(id))) return std::nullopt;
    SavedCopy saved{static_cast<quint32>(id), object.value("bus").toString(), object.value("server").toString()};
    if (saved.busId.isEmpty() || saved.server.isEmpty()) return std::nullopt;
    return saved;
}

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QString stateFile, QObject* parent)
    : DesktopNotifications(parent), bus_(std::move(bus)), stateFile_(std::move(stateFile)) {}

QString FreedesktopNotifications::defaultStateFile() {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME", QDir::homePath() + "/.local/state");
    return state + "/Brightwell/notification.json";
}

// Goes through the text once, so the '&' of an inserted entity isn't escaped again: "a<b" becomes
// "a&lt;b".
QString FreedesktopNotifications::escapedMarkup(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == '&')
            escaped += QStringLiteral("&amp;");
        else if (c == '<')
            escaped += QStringLiteral("&lt;");
        else if (c == '>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

// `onReply` runs for replies, errors and time-outs alike, and the queue depends on that: an
// operation whose handler never ran would leave busy_ set. The watcher is a child of this object,
// so nothing runs once the object is gone.
void FreedesktopNotifications::call(const QString& service, const QString& path, const QString& interface,
                                    const QString& method, const QVariantList& arguments,
                                    std::function<void(const QDBusMessage&)> onReply) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, kCallTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, onReply = std::move(onReply)] {
        onReply(watcher->reply());
        // Deleted later because the watcher is still emitting the signal that runs this handler.
        watcher->deleteLater();
    });
}

NotificationStatus FreedesktopNotifications::statusOfFailure(const QString& errorName) {
    return saysNoServer(errorName) ? NotificationStatus::NoService : NotificationStatus::Denied;
}

// Works outside the queue, so it can be asked while an operation is running, and leaves server_ as
// it is.
void FreedesktopNotifications::queryStatus() {
    if (!bus_.isConnected()) {
        // Queued so that the answer comes after queryStatus() has returned, as it does when the
        // bus is asked.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT statusAnswered(NotificationStatus::NoService); }, Qt::QueuedConnection);
        return;
    }
    call(kService, kPath, kInterface, QStringLiteral("GetServerInformation"), {},
         [this](const QDBusMessage& reply) {
             Q_EMIT statusAnswered(reply.type() == QDBusMessage::ReplyMessage
                                       ? NotificationStatus::Authorized
                                       : statusOfFailure(reply.errorName()));
         });
}

void FreedesktopNotifications::post(const NotificationCopy& copy) {
    queue_.push_back({true, copy});
    // While busy, the new operation just waits: finishOperation() of the running one gets to it.
    if (!busy_) runNext();
}

void FreedesktopNotifications::remove() {
    queue_.push_back({false, {}});
    if (!busy_) runNext();
}

// The front operation stays in queue_ while it runs, so a restart after a server change finds it
// again. busy_ stays true until the queue is empty or dropped.
void FreedesktopNotifications::runNext() {
    if (queue_.empty()) {
        busy_ = false;
        return;
    }
    busy_ = true;
    if (!bus_.isConnected()) {
        // Without a bus, waiting operations are dropped, not kept for a later connection.
        queue_.clear();
        busy_ = false;
        return;
    }
    if (server_.isEmpty())
        learnServer();
    else
        perform();
}

// Both send functions must end here on every path; otherwise busy_ stays true and later operations
// never start.
void FreedesktopNotifications::finishOperation() {
    if (!queue_.empty()) queue_.pop_front();
    runNext();
}

// Who serves the name now (asking starts an activatable server), the bus's id and whether bodies
// are read as markup; then the copy an earlier run left is taken over if this server gave it.
void FreedesktopNotifications::learnServer() {
    // Subscribing comes before the first question, so an owner change during the exchange is
    // noticed.
    listen();
    auto askServer = [this] {
        call(kService, kPath, kInterface, QStringLiteral("GetServerInformation"), {},
             [this](const QDBusMessage& reply) {
                 if (reply.type() != QDBusMessage::ReplyMessage || reply.service().isEmpty()) {
                     qCInfo(lcNotifications) << "no notification server:" << reply.errorName();
                     Q_EMIT statusAnswered(reply.type() == QDBusMessage::ReplyMessage
                                               ? NotificationStatus::NoService
                                               : statusOfFailure(reply.errorName()));
                     // The server that gave a saved id is gone: the id is never used again.
                     forgetSaved();
                     // Everything waiting is dropped, not just the front operation. With busy_
                     // cleared, the next post() or remove() asks for a server afresh.
                     queue_.clear();
                     busy_ = false;
                     return;
                 }
                 // The reply's sender is the server's unique name, such as ":1.42", not the
                 // well-known name that was called. The signal handlers compare senders with it.
                 server_ = reply.service();
                 Q_EMIT statusAnswered(NotificationStatus::Authorized);
                 learnCapabilities();
             });
    };
    // The bus's ID is asked for once and kept, even when servers change.
    if (!busId_.isEmpty()) {
        askServer();
        return;
    }
    call(kBusService, kBusPath, kBusService, QStringLiteral("GetId"), {}, [this, askServer](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            busId_ = reply.arguments().constFirst().toString();
        // Goes on even if GetId failed. busId_ is then empty, and neither adoptSavedCopy() nor
        // readSaved() accepts a copy without a bus ID, so only the takeover by a later run is
        // lost.
        askServer();
    });
}

void FreedesktopNotifications::learnCapabilities() {
    const QString server = server_;
    call(kService, kPath, kInterface, QStringLiteral("GetCapabilities"), {}, [this, server](const QDBusMessage& reply) {
        // In this case forgetServer() has emptied server_, so runNext() goes back to learnServer()
        // with the same front operation.
        if (server != server_) {
            // The server changed while it answered: start again with the new one.
            runNext();
            return;
        }
        // A failed or empty answer counts as no markup, and bodies are then sent unescaped.
        bodyMarkup_ = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                      reply.arguments().constFirst().toStringList().contains(kBodyMarkup);
        // Must come before perform(), so that a first post replaces the earlier run's copy and a
        // first remove closes it.
        adoptSavedCopy();
        perform();
    });
}

void FreedesktopNotifications::adoptSavedCopy() {
    if (copyId_ != 0) return;
    const std::optional<SavedCopy> saved = readSaved(stateFile_);
    if (!saved) {
        // A file that exists but can't be used is deleted.
        if (QFileInfo::exists(stateFile_)) forgetSaved();
        return;
    }
    // The server's name alone isn't enough: a restarted bus hands out names like ":1.42" again,
    // and the bus's ID tells the two apart.
    if (!busId_.isEmpty() && saved->busId == busId_ && saved->server == server_) {
        copyId_ = saved->id;
        return;
    }
    forgetSaved();
}

void FreedesktopNotifications::perform() {
    if (queue_.empty()) {
        busy_ = false;
        return;
    }
    const Operation& operation = queue_.front();
    if (operation.isPost)
        sendNotify(operation.copy);
    else
        sendClose();
}

void FreedesktopNotifications::sendNotify(const NotificationCopy& copy) {
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kDesktopEntry);
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kNormalUrgency));
    if (copy.silent) hints.insert(QStringLiteral("suppress-sound"), true);
    if (!copy.soundName.isEmpty()) hints.insert(QStringLiteral("sound-name"), copy.soundName);
    const QString body = bodyMarkup_ ? escapedMarkup(copy.body) : copy.body;
    // The second argument is the ID to replace: 0 asks for a new notification, while a known
    // copyId_ updates the copy already showing.
    const QVariantList arguments{kApplicationName,
                                 QVariant::fromValue(copyId_),
                                 QString(),
                                 copy.summary,
                                 body,
                                 QStringList{kDefaultAction, kApplicationName},
                                 hints,
                                 kServerExpiry};
    const QString server = server_;
    // The handler captures the server but not `copy`, which refers into the front of queue_ and is
    // popped by finishOperation().
    call(kService, kPath, kInterface, QStringLiteral("Notify"), arguments,
         [this, server](const QDBusMessage& reply) {
             if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                 // If the server changed while the call was under way, the returned ID belongs to
                 // the old one and is ignored.
                 if (server == server_) {
                     copyId_ = reply.arguments().constFirst().toUInt();
                     save();
                 }
             } else {
                 qCInfo(lcNotifications) << "notification not shown:" << reply.errorName();
                 // InvalidArgs means the server is there and turned down this one message, so it
                 // is kept and no status is reported. After any other error the server is
                 // forgotten, and the next queued operation learns it anew.
                 if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.InvalidArgs")) {
                     Q_EMIT statusAnswered(statusOfFailure(reply.errorName()));
                     forgetServer();
                 }
             }
             finishOperation();
         });
}

void FreedesktopNotifications::sendClose() {
    // With no copy to withdraw, the next operation starts at once, within this call.
    if (copyId_ == 0) {
        finishOperation();
        return;
    }
    const quint32 id = copyId_;
    // Cleared before the call goes out: the NotificationClosed signal it causes then no longer
    // matches, and a post queued behind it asks for a new notification. The reply's outcome is
    // ignored, as the ID is already forgotten.
    copyId_ = 0;
    forgetSaved();
    call(kService, kPath, kInterface, QStringLiteral("CloseNotification"), {QVariant::fromValue(id)},
         [this](const QDBusMessage&) { finishOperation(); });
}

void FreedesktopNotifications::listen() {
    // learnServer() comes here again after each lost server, but the subscriptions name no sender
    // and outlast it, so one set is enough.
    if (listening_) return;
    listening_ = true;
    // Any sender is heard; the handlers keep only what the current server says about our copy.
    bus_.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    // The signatures in SLOT() are matched at run time, so a changed handler must be changed here
    // too. The trailing QDBusMessage is what gives the handlers the sender.
    bus_.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
    watcher_ = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &FreedesktopNotifications::onOwnerChanged);
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString& action, const QDBusMessage& message) {
    if (server_.isEmpty() || message.service() != server_) return;
    // copyId_ is 0 while there is no copy, so an ID of 0 has to be refused separately or it would
    // match.
    if (id == 0 || id != copyId_ || action != kDefaultAction) return;
    Q_EMIT clicked();
}

void FreedesktopNotifications::onNotificationClosed(uint id, uint, const QDBusMessage& message) {
    if (server_.isEmpty() || message.service() != server_) return;
    if (id == 0 || id != copyId_) return;
    // The next post then asks for a new notification instead of replacing a closed one.
    copyId_ = 0;
    forgetSaved();
}

void FreedesktopNotifications::onOwnerChanged(const QString&, const QString&, const QString& newOwner) {
    // A server started by learnServer()'s own call is announced here too. If its reply was handled
    // first, the names are equal and what was learned must stay.
    if (newOwner == server_) return;
    forgetServer();
}

// The server went away or was replaced: its ids mean nothing to the next one.
void FreedesktopNotifications::forgetServer() {
    // With nothing learned yet, the saved file is left alone: an owner change during start-up must
    // not delete the copy that adoptSavedCopy() has still to check.
    if (server_.isEmpty() && copyId_ == 0) return;
    server_.clear();
    bodyMarkup_ = false;
    copyId_ = 0;
    forgetSaved();
}

void FreedesktopNotifications::save() const {
    if (stateFile_.isEmpty()) return;
    QDir().mkpath(QFileInfo(stateFile_).absolutePath());
    // A double holds every 32-bit ID exactly, so readSaved() gets the same number back.
    const QJsonObject object{{"id", static_cast<double>(copyId_)}, {"bus", busId_}, {"server", server_}};
    // A failed write is only logged: this run still has copyId_, but a later run can't take the
    // copy over.
    if (!AtomicFile::write(stateFile_, QJsonDocument(object).toJson(QJsonDocument::Compact)))
        qCWarning(lcNotifications) << "could not save the notification's id in" << stateFile_;
}

void FreedesktopNotifications::forgetSaved() const {
    if (!stateFile_.isEmpty() && QFileInfo::exists(stateFile_)) QFile::remove(stateFile_);
}
