/*
 * Works out whether the desktop's panel is dark, light or unknown, and signals when that answer
 * changes. File events and xfconfd's messages all start one settle timer, whose end calls
 * reload(). That sets the file watches afresh, gathers the settings of the current desktop and
 * hands them to static functions that judge them without touching files, apart from the theme
 * lookup. On Xfce, values held from xfconfd come before those in the files, which still answer
 * when the daemon is not running.
 */
#include "platform/panel_theme.h"

#include "platform/outside_file.h"

#include <QColor>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

// Below this HSL lightness (0-255) a background counts as dark.
constexpr int kDarkBelowLightness = 128;

// How long the files must stay unchanged before they are read again; xfconfd's changes wait as
// long, so a tool that sets several properties in a row makes one reading.
constexpr int kSettleMs = 150;

const QString kXfconfFolder = QStringLiteral("xfce4/xfconf/xfce-perchannel-xml");
// What the panel copies into its channel at its first start.
const QString kXfcePanelStock = QStringLiteral("xfce4/panel/default.xml");
const QString kGtkSettings = QStringLiteral("gtk-3.0/settings.ini");
const QString kPanelChannel = QStringLiteral("xfce4-panel");
// Property paths use the form that xfconfValue() rebuilds from nested elements, with a leading
// slash.
const QString kDarkModePath = QStringLiteral("/panels/dark-mode");
const QString kXsettingsChannel = QStringLiteral("xsettings");
const QString kThemeNamePath = QStringLiteral("/Net/ThemeName");

const QString kXfconfService = QStringLiteral("org.xfce.Xfconf");
const QString kXfconfPath = QStringLiteral("/org/xfce/Xfconf");
const QString kXfconfInterface = QStringLiteral("org.xfce.Xfconf");
// The one error that askXfconfd() takes as an answer: the daemon runs but holds no such property.
const QString kXfconfNotFound = QStringLiteral("org.xfce.Xfconf.Error.PropertyNotFound");

// GTK's built-in themes that have a dark variant.
const QStringList kBuiltInWithDarkVariant = {QStringLiteral("Adwaita")};

// The desktops' settings files are named by the environment's folders: read as outside files.
constexpr qint64 kLargestSettingsFileBytes = 1 << 20;

// A missing file reads as empty, which the parsers treat as a file without the key. Where the two
// must be told apart, as in xfconfProperty(), OutsideFile::read() is called directly.
QByteArray readFile(const QString& path) {
    return OutsideFile::read(path, kLargestSettingsFileBytes).value_or(QByteArray());
}

// Accepts the spellings of both sources, the ini files and xfconf; any other word counts as false.
bool isTrue(const QString& value) {
    const QString word = value.trimmed().toLower();
    return word == QStringLiteral("true") || word == QStringLiteral("1") || word == QStringLiteral("yes");
}

// HSL lightness is the mean of the largest and smallest channel: 45,45,45 gives 45 and is dark,
// while exactly 128 is not. An invalid colour counts as not dark, so callers that need "unknown"
// check for it first.
bool isDarkColor(const QColor& color) {
    return color.isValid() && color.lightness() < kDarkBelowLightness;
}

// A variable that is set but empty counts as unset, as the XDG base directory rules ask.
QString environmentOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// The path begins with a slash, so the parts stay distinct, as in "xsettings/Net/ThemeName".
QString xfconfKey(const QString& channel, const QString& path) {
    return channel + path;
}

// A theme name is a folder name; one that would leave the themes folder is not looked up.
bool isFolderName(const QString& name) {
    return !name.isEmpty() && !name.contains('/') && name != QStringLiteral("..") && name != QStringLiteral(".");
}

}  // namespace

// The user's data folder is put first in dataDirs, and gtkThemeFolders() relies on that place. The
// user's configuration folder stays apart from configDirs; configFiles() joins them.
PanelTheme::Folders PanelTheme::Folders::session() {
    Folders folders;
    folders.home = QDir::homePath();
    folders.configHome = environmentOr("XDG_CONFIG_HOME", folders.home + "/.config");
    folders.configDirs =
        environmentOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(':', Qt::SkipEmptyParts);
    folders.dataDirs = QStringList{environmentOr("XDG_DATA_HOME", folders.home + "/.local/share")} +
                       environmentOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                           .split(':', Qt::SkipEmptyParts);
    return folders;
}

// Made at the first call and kept for the rest of the run. Its timer and bus replies need the
// event loop of the thread that made it.
PanelTheme& PanelTheme::shared() {
    static PanelTheme* theme = new PanelTheme(desktopOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP")),
                                              Folders::session(), QDBusConnection::sessionBus());
    return *theme;
}

// Works from the given folders alone: a bus connection with an unregistered name is never
// connected, so followXfconfd() returns at once. The empty home leaves ~/.themes out of the theme
// folders.
PanelTheme::PanelTheme(Desktop desktop, QString configHome, QStringList dataDirs, QObject* parent)
    : PanelTheme(desktop, Folders{QString(), std::move(configHome), {}, std::move(dataDirs)},
                 QDBusConnection(QStringLiteral("no-bus")), parent) {}

PanelTheme::PanelTheme(Desktop desktop, Folders folders, QDBusConnection bus, QObject* parent)
    : QObject(parent), desktop_(desktop), folders_(std::move(folders)), bus_(std::move(bus)) {
    // A save comes as a few events (a truncation, then the writes; the file, then its folder): the
    // files are read once they have settled.
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &PanelTheme::reload);
    // Starting a running timer begins its wait again, so the reading comes 150 ms after the last
    // event of a burst and not after the first.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
    // The daemon is asked without waiting, so the reload() below answers from the files, and the
    // replies correct that later if they differ.
    if (desktop_ == Desktop::Xfce) followXfconfd();
    reload();
}

// Xfce, LXQt, KDE and the listed shells decide at once, while a GNOME entry is only remembered,
// since a later entry may name another shell. So "ubuntu:GNOME" is GNOME Shell, but both
// "GNOME:Budgie" and "Budgie:GNOME" are Other. An empty value is Other too.
PanelTheme::Desktop PanelTheme::desktopOf(const QString& currentDesktop) {
    static const QStringList kOtherShellsNamingGnome{QStringLiteral("gnome-classic"),
                                                     QStringLiteral("gnome-flashback"), QStringLiteral("budgie")};
    bool gnome = false;
    for (const QString& name : currentDesktop.split(':', Qt::SkipEmptyParts)) {
        const QString desktop = name.trimmed().toLower();
        if (desktop == QStringLiteral("xfce")) return Desktop::Xfce;
        if (desktop == QStringLiteral("lxqt")) return Desktop::Lxqt;
        if (desktop == QStringLiteral("kde")) return Desktop::Kde;
        if (kOtherShellsNamingGnome.contains(desktop)) return Desktop::Other;
        gnome = gnome || desktop == QStringLiteral("gnome");
    }
    // "GNOME", and a distribution's own session of it: "ubuntu:GNOME".
    return gnome ? Desktop::GnomeShell : Desktop::Other;
}

QString PanelTheme::configFile(const QString& relative) const {
    return folders_.configHome + "/" + relative;
}

// The order is the order of precedence, the user's file first; readers take the first value they
// find.
QStringList PanelTheme::configFiles(const QString& relative) const {
    QStringList files{configFile(relative)};
    for (const QString& folder : folders_.configDirs) files.append(folder + "/" + relative);
    return files;
}

// The answer for GNOME Shell and for other desktops depends on no file, so they have nothing to
// watch.
QStringList PanelTheme::watchedFiles() const {
    switch (desktop_) {
        case Desktop::Xfce:
            return configFiles(kXfconfFolder + "/" + kPanelChannel + ".xml") + configFiles(kXfcePanelStock) +
                   configFiles(kXfconfFolder + "/" + kXsettingsChannel + ".xml") + configFiles(kGtkSettings);
        case Desktop::Lxqt:
            return {configFile(QStringLiteral("lxqt/lxqt.conf"))};
        case Desktop::Kde:
            return {configFile(QStringLiteral("kdeglobals"))};
        case Desktop::GnomeShell:
        case Desktop::Other:
            break;
    }
    return {};
}

void PanelTheme::watch() {
    const QStringList files = watchedFiles();
    // The folders see a file saved by writing a new one over the old (and a file that appears); the
    // files see one rewritten in place, which changes nothing in its folder. A file's watch follows
    // the file it was set on, which a save may have replaced or removed: set them afresh.
    const QStringList stale = watcher_.files();
    // Qt warns when it is given an empty list to remove.
    if (!stale.isEmpty()) watcher_.removePaths(stale);
    for (const QString& file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        // Folder watches are kept from one call to the next, so only new ones are added. A folder
        // that does not exist yet is tried again at each reload.
        if (QFileInfo(folder).isDir() && !watcher_.directories().contains(folder)) watcher_.addPath(folder);
        if (QFileInfo(file).isFile()) watcher_.addPath(file);
    }
}

// Watches are set before anything is read, so a save that happens during the reading starts
// another one and is not lost.
void PanelTheme::reload() {
    watch();
    std::optional<bool> dark;
    switch (desktop_) {
        case Desktop::Xfce: {
            const QStringList themeFolders = gtkThemeFolders();
            dark = xfceDark(xfceSettings(),
                            [&](const QString& name) { return hasGtkDarkVariant(name, themeFolders); });
            break;
        }
        case Desktop::Lxqt: {
            const QByteArray conf = readFile(configFile(QStringLiteral("lxqt/lxqt.conf")));
            // The theme name is needed here to find its style sheet; lxqtDark() reads it again
            // from the same bytes.
            const std::optional<QString> theme = iniValue(conf, QStringLiteral("General"), QStringLiteral("theme"));
            dark = lxqtDark(conf, theme ? lxqtStyleSheet(*theme) : QByteArray());
            break;
        }
        case Desktop::Kde:
            dark = kdeDark(readFile(configFile(QStringLiteral("kdeglobals"))));
            break;
        case Desktop::GnomeShell:
            // GNOME Shell's panel is taken as dark without reading any setting.
            dark = true;
            break;
        case Desktop::Other:
            break;
    }
    // Unknown and light are different answers here, so a change from one to the other is signalled
    // as well.
    if (dark == prefersDark_) return;
    // Stored before the signal, so a listener that asks at once gets the new answer.
    prefersDark_ = dark;
    Q_EMIT changed();
}

// --- Xfce ---

std::optional<QString> PanelTheme::xfconfProperty(const QString& channel, const QString& path) const {
    // Only a real value from the daemon ends the search. A key held without a value means that the
    // daemon reported no such property, and the files are asked as if nothing were held.
    if (const auto held = xfconfd_.constFind(xfconfKey(channel, path)); held != xfconfd_.constEnd() && *held)
        return *held;
    // As xfconfd reads a channel: the user's file over the system's.
    bool hasChannel = false;
    for (const QString& file : configFiles(kXfconfFolder + "/" + channel + ".xml")) {
        const std::optional<QByteArray> xml = OutsideFile::read(file, kLargestSettingsFileBytes);
        if (!xml) continue;
        hasChannel = true;
        // A file that exists but lacks the property passes the question on to the next one, so a
        // system default shows through the user's file.
        if (std::optional<QString> value = xfconfValue(*xml, path)) return value;
    }
    // Before its first start the panel has no channel: it makes one from its stock configuration.
    if (channel == kPanelChannel && !hasChannel) {
        for (const QString& file : configFiles(kXfcePanelStock)) {
            const std::optional<QByteArray> xml = OutsideFile::read(file, kLargestSettingsFileBytes);
            // The first stock file that can be read decides alone, even when it lacks the
            // property.
            if (xml) return xfconfValue(*xml, path);
        }
    }
    return std::nullopt;
}

PanelTheme::XfceSettings PanelTheme::xfceSettings() const {
    XfceSettings settings;
    settings.panelDarkMode = xfconfProperty(kPanelChannel, kDarkModePath);
    settings.themeName = xfconfProperty(kXsettingsChannel, kThemeNamePath);
    // GTK reads every settings.ini, the user's over the system's.
    const QString group = QStringLiteral("Settings");
    for (const QString& file : configFiles(kGtkSettings)) {
        const QByteArray ini = readFile(file);
        // Each key is settled by itself, so the user's file may give the theme while a system file
        // gives the dark preference. A key with an empty value counts as set.
        if (!settings.gtkPreferDark)
            settings.gtkPreferDark = iniValue(ini, group, QStringLiteral("gtk-application-prefer-dark-theme"));
        if (!settings.gtkThemeName) settings.gtkThemeName = iniValue(ini, group, QStringLiteral("gtk-theme-name"));
    }
    return settings;
}

QStringList PanelTheme::gtkThemeFolders() const {
    QStringList folders;
    if (!folders_.dataDirs.isEmpty()) folders.append(folders_.dataDirs.first() + "/themes");
    if (!folders_.home.isEmpty()) folders.append(folders_.home + "/.themes");
    // Starts at 1 because the user's data folder was already added, ahead of ~/.themes.
    for (qsizetype i = 1; i < folders_.dataDirs.size(); ++i) folders.append(folders_.dataDirs[i] + "/themes");
    return folders;
}

// The theme's name comes from xsettings, else from GTK's file; the switch comes from the panel,
// else from GTK's file. A theme named "Blue-dark" is dark whatever the switch says, while "Blue"
// is dark only with the switch on and a dark variant present. A panel switch set to false wins
// over a GTK preference of 1.
std::optional<bool> PanelTheme::xfceDark(const XfceSettings& settings,
                                         const std::function<bool(const QString&)>& hasDarkVariant) {
    const std::optional<QString>& setName = settings.themeName ? settings.themeName : settings.gtkThemeName;
    // The panel's own switch, where it has one, sets GTK's prefer-dark for the panel.
    const std::optional<QString>& darkSwitch = settings.panelDarkMode ? settings.panelDarkMode : settings.gtkPreferDark;
    // With neither a theme nor a switch set there is nothing to judge by, so the answer is unknown
    // and not light.
    if (!setName && !darkSwitch) return std::nullopt;
    const QString name = setName && !setName->trimmed().isEmpty() ? setName->trimmed() : kGtkDefaultTheme;
    if (isDarkThemeName(name)) return true;
    // A theme without a dark variant is drawn as it is: GTK falls back to the plain theme (and
    // to its light default for a theme it cannot find).
    return darkSwitch && isTrue(*darkSwitch) && hasDarkVariant(name);
}

// Built-in themes are matched by name because they need no folder on disk. For the others, one
// dark style sheet in any of the folders is enough.
bool PanelTheme::hasGtkDarkVariant(const QString& name, const QStringList& themeFolders) {
    if (isDarkThemeName(name) || kBuiltInWithDarkVariant.contains(name)) return true;
    if (!isFolderName(name)) return false;
    return std::any_of(themeFolders.cbegin(), themeFolders.cend(), [&](const QString& folder) {
        return QFileInfo(folder + "/" + name + "/gtk-3.0/gtk-dark.css").isFile();
    });
}

void PanelTheme::followXfconfd() {
    if (!bus_.isConnected()) return;
    // xfconfd is asked only where it runs: this never starts it.
    auto* owners = new QDBusServiceWatcher(kXfconfService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owners, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (newOwner.isEmpty()) {
                    // Values of a daemon that has gone may be out of date, so they are dropped and
                    // the files answer again.
                    xfconfd_.clear();
                    settle_.start();
                    return;
                }
                // The name has a new owner, whose values may differ from those held.
                askXfconfd();
            });
    qRegisterMetaType<QDBusVariant>();
    // Changes are subscribed to before the first question, so none falls between the answer and
    // the subscription. The slots are found by their written signatures, so those strings must
    // match the declared parameter types.
    bus_.connect(kXfconfService, kXfconfPath, kXfconfInterface, QStringLiteral("PropertyChanged"), this,
                 SLOT(onXfconfChanged(QString, QString, QDBusVariant)));
    bus_.connect(kXfconfService, kXfconfPath, kXfconfInterface, QStringLiteral("PropertyRemoved"), this,
                 SLOT(onXfconfRemoved(QString, QString)));
    askXfconfd();
}

// Sends one question per property and returns without waiting; each reply updates xfconfd_ by
// itself, and the settle timer joins them into one reload.
void PanelTheme::askXfconfd() {
    const std::pair<QString, QString> properties[] = {{kPanelChannel, kDarkModePath},
                                                      {kXsettingsChannel, kThemeNamePath}};
    for (const auto& [channel, path] : properties) {
        QDBusMessage get = QDBusMessage::createMethodCall(kXfconfService, kXfconfPath, kXfconfInterface,
                                                          QStringLiteral("GetProperty"));
        get << channel << path;
        get.setAutoStartService(false);
        auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
        // Tied to this object, so no reply is handled after its destruction. The key is copied
        // into the handler because the loop's variables are gone by the time the reply comes.
        connect(pending, &QDBusPendingCallWatcher::finished, this,
                [this, key = xfconfKey(channel, path)](QDBusPendingCallWatcher* finished) {
                    finished->deleteLater();
                    const QDBusPendingReply<QDBusVariant> reply = *finished;
                    if (reply.isError()) {
                        // Without the property it holds none; any other failure (not running,
                        // no answer) leaves it to the files.
                        if (reply.error().name() != kXfconfNotFound) return;
                        xfconfd_.insert(key, std::nullopt);
                    } else {
                        // A boolean property becomes "true" or "false" as text, the form that
                        // isTrue() reads.
                        xfconfd_.insert(key, reply.value().variant().toString());
                    }
                    settle_.start();
                });
    }
}

void PanelTheme::onXfconfChanged(const QString& channel, const QString& property, const QDBusVariant& value) {
    const QString key = xfconfKey(channel, property);
    // The daemon announces changes in every channel; only the two properties that xfceSettings()
    // reads may enter the map or cause a reload.
    if (key != xfconfKey(kPanelChannel, kDarkModePath) && key != xfconfKey(kXsettingsChannel, kThemeNamePath)) return;
    xfconfd_.insert(key, value.variant().toString());
    settle_.start();
}

void PanelTheme::onXfconfRemoved(const QString& channel, const QString& property) {
    const QString key = xfconfKey(channel, property);
    // The map holds no keys but the two this class asks for, so this also filters out every other
    // property.
    if (!xfconfd_.contains(key)) return;
    // Overwrites the value held until now, which xfconfProperty() would otherwise go on returning.
    xfconfd_.insert(key, std::nullopt);
    settle_.start();
}

// --- LXQt and KDE ---

QByteArray PanelTheme::lxqtStyleSheet(const QString& theme) const {
    if (!isFolderName(theme)) return {};
    for (const QString& folder : folders_.dataDirs) {
        const QByteArray sheet = readFile(folder + "/lxqt/themes/" + theme + "/lxqt-panel.qss");
        // A missing, unreadable or empty sheet lets the next data folder answer, the user's folder
        // being the first.
        if (!sheet.isEmpty()) return sheet;
    }
    return {};
}

// Returns the first value of the key in the group, and later duplicates are ignored. Names are
// compared with their case, and white space around names and values is dropped. A key with nothing
// after '=' gives an empty string, which is not the same as no value.
std::optional<QString> PanelTheme::iniValue(const QByteArray& ini, const QString& group, const QString& key) {
    QString current;
    for (const QString& rawLine : QString::fromUtf8(ini).split('\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            // Only the outer brackets are removed, so "[Colors:Window][Inactive]" becomes
            // "Colors:Window][Inactive" and is not mistaken for "Colors:Window".
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        if (current != group) continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || line.left(equals).trimmed() != key) continue;
        QString value = line.mid(equals + 1).trimmed();
        // Removes one pair of surrounding quotes; the size check keeps a lone quote from being
        // taken for both ends.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

// Keeps the names of the open property elements as a stack and compares their joined path at each
// start tag. "ThemeName" inside "Net" gives "/Net/ThemeName". Malformed XML ends the loop, so a
// value that stands before the error is still found.
std::optional<QString> PanelTheme::xfconfValue(const QByteArray& xml, const QString& path) {
    QXmlStreamReader reader(xml);
    QStringList names;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && reader.name() == QStringLiteral("property")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            names.append(attributes.value(QStringLiteral("name")).toString());
            // An element may only group others and carry no value of its own; it does not count as
            // a match.
            if ("/" + names.join('/') == path && attributes.hasAttribute(QStringLiteral("value")))
                return attributes.value(QStringLiteral("value")).toString();
        } else if (token == QXmlStreamReader::EndElement && reader.name() == QStringLiteral("property")) {
            if (!names.isEmpty()) names.removeLast();
        }
    }
    return std::nullopt;
}

// Looks for "dark" as a last part set off by a separator, so "Blue-dark" and "Blue:dark" match but
// "Blue-darker" does not.
bool PanelTheme::isDarkThemeName(const QString& name) {
    const QString lower = name.trimmed().toLower();
    return lower.endsWith(QStringLiteral("-dark")) || lower.endsWith(QStringLiteral("_dark")) ||
           lower.endsWith(QStringLiteral(":dark")) || lower == QStringLiteral("dark");
}

// Takes the first rule for the panel's background widget, the first background in it and the first
// colour in that. The answer is unknown when a step finds nothing, and lxqtDark() then goes by the
// theme's name.
std::optional<bool> PanelTheme::lxqtPanelSheetDark(const QByteArray& styleSheet) {
    const QString sheet = QString::fromUtf8(styleSheet);
    static const QRegularExpression rule(QStringLiteral(R"(LXQtPanel\s+#BackgroundWidget\s*\{([^}]*)\})"));
    const QRegularExpressionMatch match = rule.match(sheet);
    if (!match.hasMatch()) return std::nullopt;
    const QString body = match.captured(1);
    // The colon must follow "background" or "background-color", so "background-image" is passed
    // over.
    static const QRegularExpression background(QStringLiteral(R"(background(?:-color)?\s*:\s*([^;]*))"));
    const QRegularExpressionMatch value = background.match(body);
    if (!value.hasMatch()) return std::nullopt;
    const QString text = value.captured(1);
    // The first colour stands for the whole (a gradient's top).
    static const QRegularExpression color(
        QStringLiteral(R"((#[0-9a-fA-F]{6}|#[0-9a-fA-F]{3})|rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+))"));
    const QRegularExpressionMatch found = color.match(text);
    if (found.hasMatch()) {
        // The pattern tries six digits before three, so "#2d2d2d" is not read as "#2d2". An empty
        // first group means that the rgb() form matched; its alpha is ignored.
        if (!found.captured(1).isEmpty()) return isDarkColor(QColor(found.captured(1)));
        return isDarkColor(QColor(found.captured(2).toInt(), found.captured(3).toInt(), found.captured(4).toInt()));
    }
    // A panel in the palette's text colour is dark under the usual light palette.
    if (text.contains(QStringLiteral("palette(text)")) || text.contains(QStringLiteral("palette(window-text)")))
        return true;
    return std::nullopt;
}

// The style sheet goes before the theme's name, since it holds the colour actually drawn. A name
// with both words, such as "light-dark", counts as dark because that word is tested first.
std::optional<bool> PanelTheme::lxqtDark(const QByteArray& lxqtConf, const QByteArray& panelStyleSheet) {
    const std::optional<QString> theme = iniValue(lxqtConf, QStringLiteral("General"), QStringLiteral("theme"));
    if (!theme) return std::nullopt;
    if (const std::optional<bool> dark = lxqtPanelSheetDark(panelStyleSheet)) return dark;
    const QString lower = theme->toLower();
    if (lower.contains(QStringLiteral("dark"))) return true;
    if (lower.contains(QStringLiteral("light"))) return false;
    return std::nullopt;
}

// The value is a list of decimal channels: "42,46,50" has the lightness (50 + 42) / 2 = 46, which
// is dark. Parts after the third are ignored.
std::optional<bool> PanelTheme::kdeDark(const QByteArray& kdeglobals) {
    const std::optional<QString> background =
        iniValue(kdeglobals, QStringLiteral("Colors:Window"), QStringLiteral("BackgroundNormal"));
    if (!background) return std::nullopt;
    const QStringList parts = background->split(',');
    if (parts.size() < 3) return std::nullopt;
    bool ok[3] = {false, false, false};
    const QColor color(parts[0].trimmed().toInt(&ok[0]), parts[1].trimmed().toInt(&ok[1]),
                       parts[2].trimmed().toInt(&ok[2]));
    // A part that is not a number, or a channel outside 0 to 255, makes the answer unknown;
    // without this check isDarkColor() would report it as light.
    if (!ok[0] || !ok[1] || !ok[2] || !color.isValid()) return std::nullopt;
    return isDarkColor(color);
}
