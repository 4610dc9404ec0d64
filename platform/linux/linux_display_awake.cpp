/*
 * Holds the display awake through two independent asynchronous requests, a screen saver cookie and
 * a logind idle lock, and gives both back on release. Each hold takes a number from generation_,
 * and an answer is kept only while that number is current and the hold still wanted. A missing bus
 * or a refused request costs just its own half of the hold. Putting the display to sleep is a
 * separate path that touches none of this state.
 */
#include "platform/linux/linux_display_awake.h"

#include "platform/linux/logind_inhibitor.h"
#include "platform/linux/system_bus.h"
#include "platform/system_commands.h"

#include <QDBusPendingCallWatcher>
#include <QThreadPool>

namespace {

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kApplicationName = QStringLiteral("Brightwell");
constexpr double kDisplayOffLimitSeconds = 4;

QDBusMessage screenSaverCall(const QString& method, const QVariantList& arguments) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, method);
    message.setArguments(arguments);
    return message;
}

std::optional<uint> cookieIn(const QDBusMessage& reply) {
    // The signature "u" means exactly one unsigned argument, which first() relies on; an error
    // reply ends as nullopt.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("u")) return std::nullopt;
    return reply.arguments().first().toUInt();
}

// The X server is the display's last resort: only in an X11 session, where no screen saver answered.
bool isX11Session() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    // DISPLAY alone proves little, since Wayland sessions set it as well for XWayland.
    return qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void turnDisplayOffThroughX() {
    // Run on a pool thread, so the caller does not wait for the command, which may take up to its
    // limit of 4 seconds.
    QThreadPool::globalInstance()->start([] {
        ChildProcessCommands().run(QStringLiteral("/usr/bin/xset"),
                                   {QStringLiteral("dpms"), QStringLiteral("force"), QStringLiteral("off")},
                                   kDisplayOffLimitSeconds);
    });
}

}  // namespace

LinuxDisplayAwake::LinuxDisplayAwake(QObject* parent)
    : QObject(parent), sessionBus_(QDBusConnection::sessionBus()), systemBus_(QDBusConnection::systemBus()) {}

LinuxDisplayAwake::~LinuxDisplayAwake() = default;

void LinuxDisplayAwake::whenFinished(const QDBusPendingCall& call,
                                     std::function<void(const QDBusMessage&)> done) {
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        // Deleted later because the watcher is still emitting its signal here, and the next line
        // reads its reply.
        watcher->deleteLater();
        done(watcher->reply());
    });
}

void LinuxDisplayAwake::holdSystem(const QString& reason) {
    wanted_ = true;
    const quint64 generation = ++generation_;
    // The flag alone is not enough: hold, release and hold again gives 1, 2 and 3, and an answer
    // to 1 would find wanted_ true again.
    const auto stillWanted = [this, generation] { return wanted_ && generation == generation_; };
    if (sessionBus_.isConnected()) {
        whenFinished(sessionBus_.asyncCall(screenSaverCall(QStringLiteral("Inhibit"), {kApplicationName, reason}),
                                           SystemBus::kCallTimeoutMilliseconds),
                     [this, stillWanted](const QDBusMessage& reply) {
                         const auto cookie = cookieIn(reply);
                         if (!cookie) return;
                         // Unlike a lock's descriptor, a cookie is just a number, so dropping it
                         // would leave the inhibition in force; a late one has to be handed back.
                         if (stillWanted())
                             cookie_ = cookie;
                         else
                             unInhibit(*cookie);
                     });
    }
    if (systemBus_.isConnected()) {
        // A lock granted after the release is simply dropped: its descriptor closes with the reply.
        whenFinished(systemBus_.asyncCall(LogindInhibitor::request(QStringLiteral("idle"), reason),
                                          SystemBus::kCallTimeoutMilliseconds),
                     [this, stillWanted](const QDBusMessage& reply) {
                         if (stillWanted()) idleLock_ = LogindInhibitor::descriptorIn(reply);
                     });
    }
}

void LinuxDisplayAwake::releaseSystem() {
    wanted_ = false;
    ++generation_;
    // Covers only an Inhibit already answered; one still on its way is handed back by its own
    // reply.
    if (cookie_) unInhibit(*cookie_);
    cookie_.reset();
    // Destroying the last copy of the descriptor closes it, and that is what ends the logind lock.
    idleLock_.reset();
}

void LinuxDisplayAwake::unInhibit(uint cookie) {
    if (sessionBus_.isConnected())
        sessionBus_.asyncCall(screenSaverCall(QStringLiteral("UnInhibit"), {cookie}),
                              SystemBus::kCallTimeoutMilliseconds);
}

void LinuxDisplayAwake::sleepDisplayNow() {
    if (!sessionBus_.isConnected()) {
        if (isX11Session()) turnDisplayOffThroughX();
        return;
    }
    whenFinished(sessionBus_.asyncCall(screenSaverCall(QStringLiteral("SetActive"), {true}),
                                       SystemBus::kCallTimeoutMilliseconds),
                 [](const QDBusMessage& reply) {
                     // A time-out arrives as an error reply too, so a silent screen saver also
                     // leads to the X server.
                     if (reply.type() != QDBusMessage::ReplyMessage && isX11Session()) turnDisplayOffThroughX();
                 });
}
