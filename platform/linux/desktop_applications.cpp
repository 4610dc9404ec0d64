/*
 * Works out which application a process belongs to and reads the desktop entries that describe
 * applications. membership() tries the process's cgroups first and its environment second;
 * entryFor() takes that result and parses the matching ".desktop" file. installedEntries() and
 * folderHandler() start from the application folders and the mimeapps lists instead. Nothing here
 * is kept between calls, and a file that can't be read counts as absent, not as an error.
 */
#include "platform/linux/desktop_applications.h"

#include "platform/linux/proc_stat.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>

namespace DesktopApplications {

namespace {

const QString kDesktopSuffix = QStringLiteral(".desktop");
const QString kFolderType = QStringLiteral("inode/directory");

QString pidFile(const QString& procRoot, qint32 pid, const char* name) {
    return QString("%1/%2/%3").arg(procRoot).arg(pid).arg(QLatin1String(name));
}

// applicationId() cuts by the lengths of this prefix and these two suffixes, so a new form here
// needs a matching cut there.
bool isApplicationUnit(const QString& name) {
    return name.startsWith("app-") && (name.endsWith(".scope") || name.endsWith(".service"));
}

// The innermost application unit among the process's cgroups (v2 or the v1 systemd hierarchy).
std::optional<QString> applicationUnit(const QString& procRoot, qint32 pid) {
    auto bytes = ProcFiles::readSmallFile(pidFile(procRoot, pid, "cgroup"));
    if (!bytes) return std::nullopt;
    // Each line reads "id:controllers:path": "0::/user.slice/app-foo-12.scope" gives first = 1 and
    // second = 2, so the path starts at 3. Further colons belong to the path. A line whose path
    // holds no application unit leads on to the next line.
    for (const QByteArray& line : bytes->split('\n')) {
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0) continue;
        const QStringList components = QString::fromUtf8(line.mid(second + 1)).split('/', Qt::SkipEmptyParts);
        // Units nest from left to right, so the walk goes backwards to meet the innermost one
        // first.
        for (auto it = components.crbegin(); it != components.crend(); ++it) {
            if (isApplicationUnit(*it)) return *it;
        }
    }
    return std::nullopt;
}

// systemd writes characters that are special in unit names as "\xNN".
QString unescapeUnitName(const QString& text) {
    QByteArray bytes;
    const QByteArray source = text.toUtf8();
    for (qsizetype i = 0; i < source.size(); ++i) {
        // All four characters of "\x2d" must be there; i + 3 is the last digit. Decoding works on
        // bytes, so a UTF-8 character escaped as several "\xNN" comes out whole in the final
        // conversion. Malformed escapes are copied as they stand.
        if (source[i] == '\\' && i + 3 < source.size() && source[i + 1] == 'x') {
            bool ok = false;
            const int value = source.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        bytes.append(source[i]);
    }
    return QString::fromUtf8(bytes);
}

// The key=value pairs of one group of an entry or list file ("[Desktop Entry]").
QHash<QString, QString> group(const QByteArray& file, const QString& header) {
    QHash<QString, QString> keys;
    bool inGroup = false;
    for (const QByteArray& rawLine : file.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith('[')) {
            // Any other header ends the group, which keeps out the "Name" and "Exec" of "[Desktop
            // Action ...]" groups.
            inGroup = line == header;
            continue;
        }
        if (!inGroup || line.startsWith('#')) continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0) continue;
        const QString key = line.left(equals).trimmed();
        // The first of two equal keys wins.
        if (!keys.contains(key)) keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

// A file ID that names a file inside the folders, not a path elsewhere.
bool isPlainFileId(const QString& fileId) {
    return fileId.endsWith(kDesktopSuffix) && !fileId.contains('/') && !fileId.startsWith('.');
}

// The ID comes from a unit name or a mimeapps list, and unescaping "\x2f" in a unit name yields a
// '/', so it is checked before it is joined to a folder. A file that can't be read in one folder
// is looked for in the next.
std::optional<QByteArray> readInstalled(const QString& fileId, const QStringList& applicationFolders) {
    if (!isPlainFileId(fileId)) return std::nullopt;
    for (const QString& folder : applicationFolders) {
        if (auto file = ProcFiles::readSmallFile(folder + "/" + fileId)) return file;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Membership> membership(const QString& procRoot, qint32 pid) {
    return membership(procRoot, pid, environment(procRoot, pid));
}

std::optional<Membership> membership(const QString& procRoot, qint32 pid,
                                     const QHash<QByteArray, QByteArray>& variables) {
    if (auto unit = applicationUnit(procRoot, pid)) {
        // The unit decides even when no application ID can be cut from its name: the key still
        // groups its processes, but entryFor() then finds nothing.
        return Membership{"unit:" + *unit, applicationId(*unit).value_or(QString()), {}, std::nullopt};
    }
    const QString desktopFile = QString::fromUtf8(variables.value("GIO_LAUNCHED_DESKTOP_FILE"));
    // An unreadable environment arrives as an empty hash and ends here too.
    if (desktopFile.isEmpty()) return std::nullopt;
    const QByteArray launchedPid = variables.value("GIO_LAUNCHED_DESKTOP_FILE_PID");
    Membership result{"desktop:" + desktopFile + ":" + QString::fromLatin1(launchedPid), {}, desktopFile,
                      std::nullopt};
    bool ok = false;
    const qint32 launcher = launchedPid.toInt(&ok);
    // A missing or non-numeric PID leaves launcherPid unset, though the key keeps the raw text.
    if (ok) result.launcherPid = launcher;
    return result;
}

DesktopEntry DesktopEntry::parse(const QByteArray& file) {
    DesktopEntry entry;
    entry.keys_ = group(file, "[Desktop Entry]");
    return entry;
}

std::optional<QString> DesktopEntry::name(const QString& locale) const {
    const QString language = locale.section('_', 0, 0);
    // "de_AT" tries "Name[de_AT]", "Name[de]" and "Name" in turn; an empty value counts as
    // missing.
    for (const QString& key :
         {QString("Name[%1]").arg(locale), QString("Name[%1]").arg(language), QString("Name")}) {
        const QString value = keys_.value(key);
        if (!value.isEmpty()) return value;
    }
    return std::nullopt;
}

bool DesktopEntry::isHidden() const {
    return keys_.value("NoDisplay") == "true" || keys_.value("Hidden") == "true";
}

bool DesktopEntry::isDBusActivatable() const {
    return keys_.value("DBusActivatable") == "true";
}

QString DesktopEntry::icon() const {
    return keys_.value("Icon");
}

bool DesktopEntry::isApplication() const {
    return keys_.value("Type") == "Application";
}

QString DesktopEntry::startupWmClass() const {
    return keys_.value("StartupWMClass");
}

QStringList DesktopEntry::programNames() const {
    QStringList names;
    // Exec's words are split at spaces; a quoted program path with spaces is rare and only loses
    // this one way of matching.
    const QStringList words = keys_.value("Exec").split(' ', Qt::SkipEmptyParts);
    qsizetype first = 0;
    // With "env LANG=C /usr/bin/foo %U", `first` moves past "env" and "LANG=C" to 2, which yields
    // "foo". If the words run out, value(first) is empty and gets dropped below.
    if (first < words.size() && QFileInfo(words[first]).fileName() == "env") {
        ++first;
        while (first < words.size() && (words[first].contains('=') || words[first].startsWith('-'))) ++first;
    }
    for (const QString& program : {words.value(first), keys_.value("TryExec")}) {
        QString name = QFileInfo(program).fileName();
        name.remove('"');
        if (!name.isEmpty() && !names.contains(name)) names.append(name);
    }
    return names;
}

std::optional<LocatedEntry> entryFor(const Membership& membership, const QStringList& applicationFolders) {
    if (!membership.desktopFile.isEmpty()) {
        const QString& path = membership.desktopFile;
        // A relative path would be resolved against this program's working directory, not the
        // launched one's. A failure on this branch ends the search without trying the application
        // folders.
        if (!QDir::isAbsolutePath(path) || !path.endsWith(kDesktopSuffix)) return std::nullopt;
        auto file = ProcFiles::readSmallFile(path);
        if (!file) return std::nullopt;
        return LocatedEntry{QFileInfo(path).fileName(), DesktopEntry::parse(*file)};
    }
    if (membership.applicationId.isEmpty()) return std::nullopt;
    const QString fileId = membership.applicationId + kDesktopSuffix;
    auto file = readInstalled(fileId, applicationFolders);
    if (!file) return std::nullopt;
    return LocatedEntry{fileId, DesktopEntry::parse(*file)};
}

QList<LocatedEntry> installedEntries(const QStringList& applicationFolders) {
    QMap<QString, LocatedEntry> entries;
    for (const QString& folder : applicationFolders) {
        for (const QString& fileId : QDir(folder).entryList({"*" + kDesktopSuffix}, QDir::Files, QDir::Name)) {
            if (entries.contains(fileId)) continue;
            auto file = ProcFiles::readSmallFile(folder + "/" + fileId);
            if (!file) continue;
            DesktopEntry entry = DesktopEntry::parse(*file);
            // An entry takes its ID only if it is an application, so a later folder can still
            // supply an ID whose earlier file was unreadable or of another type. Hidden entries
            // are kept; isHidden() is left to the caller.
            if (entry.isApplication()) entries.insert(fileId, LocatedEntry{fileId, std::move(entry)});
        }
    }
    return entries.values();
}

std::optional<QString> applicationId(const QString& unitName) {
    if (!isApplicationUnit(unitName)) return std::nullopt;
    const bool isScope = unitName.endsWith(".scope");
    // "app-gnome-org.gnome.Nautilus-4711.scope" becomes "gnome-org.gnome.Nautilus-4711" after both
    // cuts, then three parts; dropping "4711" leaves the ID last.
    QString name = unitName.mid(4);
    name.chop(isScope ? 6 : 8);
    // Services carry an instance after '@'; scopes end in a random "-<number>".
    if (!isScope && name.contains('@')) name = name.left(name.indexOf('@'));
    // Splitting must come before unescaping: a hyphen inside an ID is written "\x2d" and would
    // otherwise split the ID.
    QStringList parts = name.split('-', Qt::SkipEmptyParts);
    // A lone part is kept, so "app-foo.scope" still gives "foo".
    if (isScope && parts.size() > 1) parts.removeLast();
    if (parts.isEmpty()) return std::nullopt;
    const QString id = unescapeUnitName(parts.last());
    if (id.isEmpty()) return std::nullopt;
    return id;
}

std::optional<QString> folderHandler(const QStringList& mimeappsLists, const QStringList& applicationFolders) {
    for (const QString& list : mimeappsLists) {
        auto file = ProcFiles::readSmallFile(list);
        if (!file) continue;
        const QString defaults = group(*file, "[Default Applications]").value(kFolderType);
        for (const QString& fileId : defaults.split(';', Qt::SkipEmptyParts)) {
            // The file is read just to learn that it is there. A list that names no installed
            // handler leads on to the next list.
            if (readInstalled(fileId.trimmed(), applicationFolders)) return fileId.trimmed();
        }
    }
    return std::nullopt;
}

QStringList standardMimeappsLists() {
    QStringList desktops;
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts))
        desktops.append(desktop.toLower());
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    folders += QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    QStringList lists;
    // With XDG_CURRENT_DESKTOP "ubuntu:GNOME", each folder gives "ubuntu-mimeapps.list",
    // "gnome-mimeapps.list" and "mimeapps.list". folderHandler() takes the first match, so this
    // order is the precedence.
    for (const QString& folder : folders) {
        for (const QString& desktop : desktops) lists.append(folder + "/" + desktop + "-mimeapps.list");
        lists.append(folder + "/mimeapps.list");
    }
    return lists;
}

QHash<QByteArray, QByteArray> environment(const QString& procRoot, qint32 pid) {
    QHash<QByteArray, QByteArray> variables;
    auto bytes = ProcFiles::readSmallFile(pidFile(procRoot, pid, "environ"));
    if (!bytes) return variables;
    for (const QByteArray& entry : bytes->split('\0')) {
        // Cuts at the first '=', as values may contain more. The empty piece after the final NUL
        // has none and is skipped.
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0) variables.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return variables;
}

}  // namespace DesktopApplications
