/*
 * Works out which desktop applications are running by joining the window list with the process
 * table. find() reads the windows, then the user's processes, and decides what each process is by
 * itself. A process that is nothing by itself takes the claim of its nearest claimed ancestor, and
 * processes with one key form a group. Each group is then given a main process, a desktop entry if
 * one fits, and a name, or it is dropped. Installed entries and process environments are kept
 * between calls; the rest is built anew.
 */
#include "platform/linux/session_applications.h"

#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace {

// A parent chain longer than this is cut (a loop in a changing process table).
constexpr int kLongestAncestry = 64;
// The kernel's short process names are cut to this many bytes.
constexpr qsizetype kShortNameLength = 15;
const QString kDesktopSuffix = QStringLiteral(".desktop");

using DesktopApplications::LocatedEntry;
using DesktopApplications::Membership;

std::optional<quint32> realUid(const QString& procRoot, qint32 pid) {
    auto status = ProcFiles::readSmallFile(QString("%1/%2/status").arg(procRoot).arg(pid));
    if (!status) return std::nullopt;
    for (const QByteArray& line : status->split('\n')) {
        if (!line.startsWith("Uid:")) continue;
        bool ok = false;
        const quint32 uid = line.mid(4).simplified().split(' ').value(0).toUInt(&ok);
        if (ok) return uid;
        return std::nullopt;
    }
    return std::nullopt;
}

// The file name of the process's executable; empty when it cannot be read.
QString executableName(const QString& procRoot, qint32 pid) {
    QString target = QFileInfo(QString("%1/%2/exe").arg(procRoot).arg(pid)).symLinkTarget();
    // Linux adds " (deleted)", ten characters, to the link of a program whose file was removed or
    // replaced while it runs, so "/usr/bin/foo (deleted)" still gives "foo".
    if (target.endsWith(" (deleted)")) target.chop(10);
    return QFileInfo(target).fileName();
}

bool isOlder(const ProcStat& a, const ProcStat& b) {
    // The pid breaks ties between processes started in the same tick: at equal ticks, pid 30
    // counts as older than pid 40.
    return std::tie(a.startTicks, a.pid) < std::tie(b.startTicks, b.pid);
}

// The title of the main process's first titled window, else of the first titled window of all.
QString mainWindowTitle(const QList<ListedWindow>& windows, qint32 mainPid) {
    QString any;
    for (const ListedWindow& window : windows) {
        if (window.title.isEmpty()) continue;
        if (window.pid == mainPid) return window.title;
        if (any.isEmpty()) any = window.title;
    }
    return any;
}

}  // namespace

SessionDisplay SessionDisplay::current() {
    return of(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"));
}

SessionDisplay SessionDisplay::of(const QString& display, const QString& waylandDisplay) {
    return {normalizedX11(display), waylandDisplay.trimmed()};
}

QString SessionDisplay::normalizedX11(const QString& display) {
    // The last colon ends the host, so a host may hold colons itself. "localhost:10.0" splits into
    // "localhost" and "10.0", loses the screen and becomes "localhost:10".
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0) return {};
    QString host = display.left(colon).trimmed();
    if (host == "unix") host.clear();
    const QString number = display.mid(colon + 1).section('.', 0, 0).trimmed();
    if (number.isEmpty() || !std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit(); }))
        return {};
    return host + ":" + number;
}

bool SessionDisplay::sharesWith(const SessionDisplay& other) const {
    // One common display is enough: a process that has only DISPLAY still matches a session that
    // has both names. Empty names are left out, or two processes without a display would seem to
    // share one.
    return (!x11.isEmpty() && x11 == other.x11) || (!wayland.isEmpty() && wayland == other.wayland);
}

// The window list is kept by reference, so it must outlive this object.
SessionApplications::SessionApplications(Context context, WindowList& windows)
    : context_(std::move(context)), windows_(windows) {}

const QList<LocatedEntry>& SessionApplications::installed() {
    QList<QDateTime> stamps;
    // The stamps are taken before the entries are read. A folder that changes during the read then
    // differs from its stored stamp on the next call and is read again.
    for (const QString& folder : context_.applicationFolders) stamps.append(QFileInfo(folder).lastModified());
    if (!installedRead_ || stamps != installedStamps_) {
        installed_ = DesktopApplications::installedEntries(context_.applicationFolders);
        installedStamps_ = stamps;
        installedRead_ = true;
    }
    return installed_;
}

// Each of the three passes below runs only when the one before found nothing. A hidden entry
// counts as found, so one with the right StartupWMClass wins over a visible entry that matches
// only by program name.
std::optional<LocatedEntry> SessionApplications::matchWindowed(const QList<ListedWindow>& windows,
                                                               const ProcStat& main) {
    QSet<QString> classes;
    for (const ListedWindow& window : windows) {
        for (const QString& name : {window.wmClass, window.wmInstance}) {
            if (!name.isEmpty()) classes.insert(name.toLower());
        }
    }
    const QString executable = executableName(context_.procRoot, main.pid);
    const QList<LocatedEntry>& entries = installed();
    // The first entry shown in menus that matches, else the first hidden one.
    const auto pick = [&entries](const auto& matches) -> std::optional<LocatedEntry> {
        std::optional<LocatedEntry> hidden;
        for (const LocatedEntry& located : entries) {
            if (!matches(located)) continue;
            if (!located.entry.isHidden()) return located;
            if (!hidden) hidden = located;
        }
        return hidden;
    };
    if (auto byClass = pick([&](const LocatedEntry& located) {
            const QString wmClass = located.entry.startupWmClass().toLower();
            return !wmClass.isEmpty() && classes.contains(wmClass);
        })) {
        return byClass;
    }
    if (auto byId = pick([&](const LocatedEntry& located) {
            // The cut takes off eight characters unchecked, so file IDs must end in ".desktop".
            // "org.gnome.Nautilus.desktop" becomes "org.gnome.nautilus", and its last part,
            // "nautilus", is tried too.
            const QString id = located.fileId.chopped(kDesktopSuffix.size()).toLower();
            return classes.contains(id) || classes.contains(id.section('.', -1));
        })) {
        return byId;
    }
    return pick([&](const LocatedEntry& located) {
        const QStringList programs = located.entry.programNames();
        return std::any_of(programs.cbegin(), programs.cend(), [&](const QString& program) {
            // An executable name that could not be read is empty and must match nothing; the short
            // name then decides alone. The program is cut to the same length first:
            // "gnome-terminal-server" becomes "gnome-terminal-", as the kernel reports it.
            return (!executable.isEmpty() && program == executable) ||
                   program.left(kShortNameLength) == main.comm;
        });
    });
}

// The window list: whose windows are applications', and who is the desktop's own shell.
SessionApplications::Windows SessionApplications::readWindows() {
    Windows windows;
    const std::optional<WindowListing> listing = windows_.windows();
    if (!listing) return windows;
    for (const ListedWindow& window : listing->windows) {
        if (window.pid <= 0) continue;
        if (window.isApplicationWindow()) {
            windows.applications[window.pid].append(window);
        } else if (window.kind == ListedWindow::Kind::Dock || window.kind == ListedWindow::Kind::Desktop) {
            windows.desktopShell.insert(window.pid);
        }
    }
    if (listing->windowManagerPid > 0) windows.desktopShell.insert(listing->windowManagerPid);
    return windows;
}

// The user's processes, with the display each shows its windows on and the desktop file each was
// launched from. The unit a process runs in is read each time: a desktop moves a launched process
// into its application's unit only after starting it.
QHash<qint32, SessionApplications::Process> SessionApplications::readProcesses() {
    QHash<qint32, Process> processes;
    for (const qint32 pid : ProcFiles::pids(context_.procRoot)) {
        auto stat = ProcFiles::readStat(context_.procRoot, pid);
        // A process can exit between the listing and these reads. Its stat or uid is then missing,
        // and a missing uid is unequal to the user's, so the process is skipped.
        if (!stat || stat->isKernelThread() || realUid(context_.procRoot, pid) != context_.uid) continue;
        // This reference points into the cache and may dangle after the next insertion, so it must
        // be used up before the loop moves on.
        const QHash<QByteArray, QByteArray>& environment = environmentOf(*stat);
        processes.insert(pid, {*stat,
                               SessionDisplay::of(QString::fromUtf8(environment.value("DISPLAY")),
                                                  QString::fromUtf8(environment.value("WAYLAND_DISPLAY"))),
                               DesktopApplications::membership(context_.procRoot, pid, environment)});
    }
    // Forgets processes that are gone; otherwise the cache would keep growing with new pids.
    environments_.removeIf([&processes](const auto& known) { return !processes.contains(known.key()); });
    return processes;
}

const QHash<QByteArray, QByteArray>& SessionApplications::environmentOf(const ProcStat& stat) {
    // membership() is handed only these variables. One that it or the display lookup needs but
    // that is missing here would look unset.
    static const QByteArrayList kUsed = {"DISPLAY", "WAYLAND_DISPLAY", "GIO_LAUNCHED_DESKTOP_FILE",
                                         "GIO_LAUNCHED_DESKTOP_FILE_PID"};
    auto known = environments_.find(stat.pid);
    if (known != environments_.end() && known->startTicks == stat.startTicks && known->comm == stat.comm)
        return known->variables;
    const QHash<QByteArray, QByteArray> all = DesktopApplications::environment(context_.procRoot, stat.pid);
    Environment read{stat.startTicks, stat.comm, {}};
    for (const QByteArray& name : kUsed) {
        if (auto value = all.constFind(name); value != all.cend()) read.variables.insert(name, *value);
    }
    return environments_.insert(stat.pid, std::move(read))->variables;
}

// What each process is by itself. The program itself and the desktop's shell are never listed,
// nor the applications they were started as (with their other processes): their keys are excluded.
SessionApplications::Claims SessionApplications::ownClaims(const QHash<qint32, Process>& processes,
                                                           const Windows& windows) const {
    Claims claims;
    for (auto it = processes.cbegin(); it != processes.cend(); ++it) {
        const qint32 pid = it.key();
        Claim claim;
        if (context_.display.sharesWith(it->display)) {
            // The desktop file goes before the window, so window owners with the same membership
            // key land in one application. A process with only a window gets a key of its own,
            // such as "window:1234".
            if (it->membership) {
                claim = {Claim::Kind::Application, it->membership->key};
            } else if (windows.applications.contains(pid)) {
                claim = {Claim::Kind::Application, QString("window:%1").arg(pid)};
            }
        }
        // This comes after the claim above because the key has to be known to be excluded. The
        // claim is then overwritten, so that children without a claim of their own inherit the
        // exclusion.
        if (pid == context_.ownPid || windows.desktopShell.contains(pid)) {
            if (claim.kind == Claim::Kind::Application) claims.excludedKeys.insert(claim.key);
            claim = {Claim::Kind::Excluded, {}};
        }
        // A None claim is not stored: the later walk up the ancestors stops at any stored pid and
        // would not reach the parent.
        if (claim.kind != Claim::Kind::None) claims.byPid.insert(pid, claim);
    }
    return claims;
}

// Every process with what its nearest ancestor is, gathered by application.
QMap<QString, SessionApplications::Group> SessionApplications::groupByApplication(
    const QHash<qint32, Process>& processes, const Claims& claims, const Windows& windows) {
    QHash<qint32, Claim> resolved = claims.byPid;
    const auto resolve = [&](qint32 pid) {
        QList<qint32> chain;
        qint32 current = pid;
        // Climbs until it meets a process with a known claim, or one that is not in the table,
        // such as another user's. If shell 300 has parent 200 and 200 claims "window:200", the
        // chain is just 300, which takes that key.
        while (!resolved.contains(current) && processes.contains(current) &&
               chain.size() < kLongestAncestry && !chain.contains(current)) {
            chain.append(current);
            current = processes.value(current).stat.ppid;
        }
        const Claim claim = resolved.value(current);
        for (const qint32 link : chain) resolved.insert(link, claim);
        return claim;
    };

    QMap<QString, Group> groups;
    for (auto it = processes.cbegin(); it != processes.cend(); ++it) {
        const Claim claim = resolve(it.key());
        // Keys are tested after inheritance, so everything that shares the key of this program's
        // own application drops out, wherever it stands in the process tree.
        if (claim.kind != Claim::Kind::Application || claims.excludedKeys.contains(claim.key)) continue;
        Group& group = groups[claim.key];
        group.members.append(it->stat);
        // A member that inherited its claim may carry a membership with another key, as when its
        // environment names a different display, so the keys are compared.
        if (!group.membership && it->membership && it->membership->key == claim.key)
            group.membership = it->membership;
        if (auto owned = windows.applications.constFind(it.key()); owned != windows.applications.cend()) {
            group.windows += *owned;
            group.windowOwners.append(it->stat);
        }
    }
    return groups;
}

// One group as the user sees it: named and drawn by its desktop entry, else by its window's class
// or its main process. Nothing for a launched helper hidden from menus, or something no installed
// entry describes, unless the user sees a window of it.
std::optional<SessionApplications::Application> SessionApplications::describe(const QString& key,
                                                                              Group& group,
                                                                              const QString& locale) {
    // Members were gathered in hash order. Sorting must come first, as the iterator and reference
    // taken below point into this list.
    std::sort(group.members.begin(), group.members.end(),
              [](const ProcStat& a, const ProcStat& b) { return a.pid < b.pid; });
    std::optional<LocatedEntry> entry;
    if (group.membership) {
        entry = DesktopApplications::entryFor(*group.membership, context_.applicationFolders);
        // A group without a membership took its key from a window, so past this check each group
        // has an entry, a window or both.
        if (group.windows.isEmpty() && (!entry || entry->entry.isHidden())) return std::nullopt;
    }

    const auto launched = std::find_if(group.members.cbegin(), group.members.cend(), [&](const ProcStat& m) {
        return group.membership && group.membership->launcherPid == m.pid;
    });
    const QList<ProcStat>& candidates = group.windowOwners.isEmpty() ? group.members : group.windowOwners;
    // min_element needs a non-empty range, and each group has a member because it is created only
    // when one is added.
    const ProcStat& main = launched != group.members.cend()
                               ? *launched
                               : *std::min_element(candidates.cbegin(), candidates.cend(), isOlder);
    if (!entry) entry = matchWindowed(group.windows, main);

    Application application;
    application.key = key;
    application.members = group.members;
    application.mainPid = main.pid;
    application.windowTitle = mainWindowTitle(group.windows, main.pid);
    std::optional<QString> name;
    if (entry) {
        name = entry->entry.name(locale);
        application.iconName = entry->entry.icon();
        application.fileId = entry->fileId;
    }
    if (!name) {
        const auto classed = std::find_if(group.windows.cbegin(), group.windows.cend(),
                                          [](const ListedWindow& w) { return !w.wmClass.isEmpty(); });
        name = classed != group.windows.cend() ? classed->wmClass : main.comm;
    }
    application.name = *name;
    return application;
}

QList<SessionApplications::Application> SessionApplications::find() {
    const Windows windows = readWindows();
    const QHash<qint32, Process> processes = readProcesses();
    QMap<QString, Group> groups = groupByApplication(processes, ownClaims(processes, windows), windows);

    QList<Application> applications;
    const QString locale = QLocale().name();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        if (std::optional<Application> application = describe(it.key(), *it, locale))
            applications.append(std::move(*application));
    }
    std::sort(applications.begin(), applications.end(),
              [](const Application& a, const Application& b) { return a.mainPid < b.mainPid; });
    nameApartByTitle(applications);
    return applications;
}

void SessionApplications::nameApartByTitle(QList<Application>& applications) {
    QHash<QString, int> uses;
    // Names are counted before any is changed, so the last of several sharers is renamed too. Two
    // "XTerm" with the titles "~/src" and "" become "XTerm — ~/src" and plain "XTerm".
    for (const Application& application : applications) ++uses[application.name];
    for (Application& application : applications) {
        if (uses.value(application.name) < 2) continue;
        const QString title = application.windowTitle.simplified();
        if (!title.isEmpty() && title != application.name) application.name += QStringLiteral(" — ") + title;
    }
}
