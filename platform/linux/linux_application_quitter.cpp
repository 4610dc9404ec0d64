/*
 * Asks a running application to quit and tells whether a process still runs, using the proc files,
 * the window manager and the session bus. A request first confirms the process by its start time,
 * then gathers the processes of the same application and asks their windows to close. If no window
 * was asked, it falls back to the application's "quit" action on the bus. A true result means that
 * the request was delivered, not that the application has ended, so a caller has to follow up with
 * isRunning.
 */
#include "platform/linux/linux_application_quitter.h"

#include "platform/linux/desktop_applications.h"
#include "platform/linux/proc_stat.h"
#include "platform/linux/x11_windows.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStandardPaths>

#include <cmath>

namespace {
constexpr int kBusTimeoutMs = 2000;
const QString kDesktopSuffix = QStringLiteral(".desktop");
}  // namespace

LinuxApplicationQuitter::LinuxApplicationQuitter(QString procRoot, QStringList applicationFolders,
                                                 CloseWindows closeWindows, QuitAction quitAction)
    : procRoot_(std::move(procRoot)),
      applicationFolders_(std::move(applicationFolders)),
      closeWindows_(std::move(closeWindows)),
      quitAction_(std::move(quitAction)) {}

LinuxApplicationQuitter::LinuxApplicationQuitter(QString procRoot)
    : LinuxApplicationQuitter(std::move(procRoot),
                              QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation),
                              X11Windows::closeWindowsOf, activateQuitAction) {}

bool LinuxApplicationQuitter::isSameProcess(qint32 pid, const Date& launched) const {
    // A process whose stat cannot be read, for instance because it has ended, counts as not the
    // same.
    const auto stat = ProcFiles::readStat(procRoot_, pid);
    const auto bootTime = ProcFiles::bootTime(procRoot_);
    if (!stat || !bootTime) return false;
    // Both times come from the same ticks: within half a tick they are the same start.
    const double halfTick = 0.5 / ProcFiles::ticksPerSecond();
    // At 100 ticks a second half a tick is 0.005 s: rounding in the two dates stays below that,
    // while a process started one tick later is 0.01 s off and is rejected.
    return std::abs(ProcFiles::startDate(*bootTime, stat->startTicks).secondsSince(launched)) < halfTick;
}

// Without a launch time the pid's mere existence decides, so a reused pid also counts as running;
// requestQuit refuses such a case outright.
bool LinuxApplicationQuitter::isRunning(qint32 pid, const std::optional<Date>& launched) {
    if (launched) return isSameProcess(pid, *launched);
    return ProcFiles::readStat(procRoot_, pid).has_value();
}

QSet<qint32> LinuxApplicationQuitter::applicationProcesses(qint32 pid) const {
    // The set starts with the pid itself, so it is asked even when no membership is found for it.
    QSet<qint32> pids{pid};
    const auto membership = DesktopApplications::membership(procRoot_, pid);
    if (!membership) return pids;
    for (qint32 other : ProcFiles::pids(procRoot_)) {
        const auto otherMembership = DesktopApplications::membership(procRoot_, other);
        if (otherMembership && otherMembership->key == membership->key) pids.insert(other);
    }
    return pids;
}

bool LinuxApplicationQuitter::requestQuit(qint32 pid, const std::optional<Date>& launched, const QString& name) {
    Q_UNUSED(name);
    if (!launched || !isSameProcess(pid, *launched)) return false;
    // One window asked is enough to stop here, so an application never gets both a close request
    // and the quit action.
    if (closeWindows_ && closeWindows_(applicationProcesses(pid)) > 0) return true;
    const auto membership = DesktopApplications::membership(procRoot_, pid);
    if (!membership || !quitAction_) return false;
    const auto located = DesktopApplications::entryFor(*membership, applicationFolders_);
    if (!located || !located->entry.isDBusActivatable()) return false;
    QString id = located->fileId;
    // The bus name is the file ID without its suffix: "org.gnome.TextEditor.desktop" becomes
    // "org.gnome.TextEditor". chop removes eight characters without looking at them.
    id.chop(kDesktopSuffix.size());
    return quitAction_(id);
}

QString LinuxApplicationQuitter::objectPath(const QString& applicationId) {
    QString path = applicationId;
    // A D-Bus path element may hold only letters, digits and underscores, so "org.example.my-app"
    // gives "/org/example/my_app".
    path.replace('.', '/').replace('-', '_');
    return "/" + path;
}

bool LinuxApplicationQuitter::activateQuitAction(const QString& applicationId) {
    QDBusMessage call = QDBusMessage::createMethodCall(applicationId, objectPath(applicationId),
                                                       "org.freedesktop.Application", "ActivateAction");
    // ActivateAction takes the action's name, its parameters and the platform data; the last two
    // are empty but must be sent for the signature to match.
    call << QString("quit") << QVariantList() << QVariantMap();
    // A running application owns its name; asking must not start a new copy of it.
    call.setAutoStartService(false);
    // This blocks the calling thread until the answer or the time-out. An error reply, a time-out
    // or an application that is not on the bus gives false.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kBusTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}
