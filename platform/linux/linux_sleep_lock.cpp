/*
 * Takes and holds a logind inhibitor, and answers two questions about it over the system bus:
 * whether logind lists the lock, and whether polkit would grant it without a dialog. `take` and
 * `release` work on the descriptor under the mutex. `isHeld` and `canTakeWithoutAsking` leave the
 * descriptor alone and judge the bus's replies through `listsOwnLock` and `isAuthorized`.
 */
#include "platform/linux/linux_sleep_lock.h"

#include "platform/linux/logind_inhibitor.h"
#include "platform/linux/system_bus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>

namespace {

const QString kPolkitService = QStringLiteral("org.freedesktop.PolicyKit1");
const QString kPolkitPath = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");
const QString kPolkitAuthority = QStringLiteral("org.freedesktop.PolicyKit1.Authority");
// With no flag set, polkit only evaluates the policy and shows no dialog.
constexpr uint kPolkitNoInteraction = 0;

// polkit's subject, "(sa{sv})": who the authorization is asked for.
struct PolkitSubject {
    QString kind;
    QVariantMap details;
};

}  // namespace

// The macro has to stand at global scope, which is why the unnamed namespace is closed before it
// and opened again after it.
Q_DECLARE_METATYPE(PolkitSubject)

namespace {

// The order of the fields defines the D-Bus signature and must match the reading operator below.
QDBusArgument& operator<<(QDBusArgument& argument, const PolkitSubject& subject) {
    argument.beginStructure();
    argument << subject.kind << subject.details;
    argument.endStructure();
    return argument;
}

// Registering the type with Qt D-Bus requires this operator as well as the writing one.
const QDBusArgument& operator>>(const QDBusArgument& argument, PolkitSubject& subject) {
    argument.beginStructure();
    argument >> subject.kind >> subject.details;
    argument.endStructure();
    return argument;
}

// Must run before a subject is sent, since Qt cannot marshal an unregistered type. The static
// initialiser makes repeated calls register only once.
void registerPolkitTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<PolkitSubject>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// The one argument of a reply as a D-Bus argument of the given signature.
std::optional<QDBusArgument> argumentOf(const QVariantList& reply, const char* signature) {
    // Qt delivers a structure it has not demarshalled as a QDBusArgument, so another type or
    // number of values means the reply has a different shape.
    if (reply.size() != 1 || reply.first().userType() != qMetaTypeId<QDBusArgument>()) return std::nullopt;
    const auto argument = reply.first().value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String(signature)) return std::nullopt;
    return argument;
}

}  // namespace

LinuxSleepLock::LinuxSleepLock(int askingTimeoutMilliseconds)
    : askingTimeoutMilliseconds_(askingTimeoutMilliseconds) {}

// Taking a lock that is already held succeeds without a call. The mutex stays locked during the
// blocking call, so a `release` on another thread waits for the answer and then closes whatever
// was granted.
bool LinuxSleepLock::take(bool mayAsk) {
    QMutexLocker locker(&mutex_);
    if (descriptor_) return true;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusMessage message = LogindInhibitor::request(kWhat, kWhy);
    message.setInteractiveAuthorizationAllowed(mayAsk);
    // A reply after the timeout belongs to no call any more: the bus library drops it, closing the
    // descriptor in it, so a late grant never leaves a lock behind.
    const int timeout = mayAsk ? askingTimeoutMilliseconds_ : SystemBus::kCallTimeoutMilliseconds;
    descriptor_ = LogindInhibitor::descriptorIn(bus.call(message, QDBus::Block, timeout));
    return descriptor_.has_value();
}

void LinuxSleepLock::release() {
    QMutexLocker locker(&mutex_);
    descriptor_.reset();  // the last copy of the descriptor closes it
}

// Asks logind instead of looking at `descriptor_`, so the answer is what logind has on record for
// this process id. A failed call counts as not held.
bool LinuxSleepLock::isHeld() {
    const auto reply = SystemBus::call(SystemBus::kLogindService, SystemBus::kLogindPath,
                                       SystemBus::kLogindManager, QStringLiteral("ListInhibitors"));
    return reply && listsOwnLock(*reply, static_cast<quint32>(QCoreApplication::applicationPid()));
}

bool LinuxSleepLock::canTakeWithoutAsking() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    registerPolkitTypes();
    // The subject is this process's own connection, named by its unique bus name; `take` sends its
    // request over the same connection.
    const PolkitSubject subject{QStringLiteral("system-bus-name"), {{QStringLiteral("name"), bus.baseService()}}};
    for (const QString& action : kActions) {
        const auto reply = SystemBus::call(
            kPolkitService, kPolkitPath, kPolkitAuthority, QStringLiteral("CheckAuthorization"),
            {QVariant::fromValue(subject), action, QVariant::fromValue(QMap<QString, QString>()),
             kPolkitNoInteraction, QString()});
        // The lock covers both sleep and the lid switch, so a single refused or unanswered action
        // settles the result.
        if (!reply || !isAuthorized(*reply)) return false;
    }
    return true;
}

bool LinuxSleepLock::listsOwnLock(const QVariantList& reply, quint32 pid) {
    const auto locks = LogindInhibitor::locksIn(reply);
    if (!locks) return false;
    for (const LogindInhibitor::Lock& lock : *locks) {
        const QStringList kinds = lock.kinds();
        // One entry has to meet all the conditions: separate locks on sleep and on the lid switch
        // do not add up to a match.
        if (lock.pid == pid && lock.mode == LogindInhibitor::kBlock && kinds.contains(QStringLiteral("sleep")) &&
            kinds.contains(QStringLiteral("handle-lid-switch")))
            return true;
    }
    return false;
}

// The reply holds two booleans and a map of details. An authorization of false with a challenge of
// true means the user would have to authenticate first, and the result is false.
bool LinuxSleepLock::isAuthorized(const QVariantList& reply) {
    const auto result = argumentOf(reply, "(bba{ss})");
    if (!result) return false;
    bool authorized = false, challenge = false;
    // The structure is closed again: the reader of one left open is never freed.
    result->beginStructure();
    *result >> authorized >> challenge;
    result->endStructure();
    return authorized;
}
