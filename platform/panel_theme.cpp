#include "platform/panel_theme.h"

#include "platform/outside_file.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

// Below this HSL lightness (0-255) a background counts as dark.
constexpr int kDarkBelowLightness = 128;

// How long the files must stay unchanged before they are read again.
constexpr int kSettleMs = 150;

const QString kXfconfFolder = QStringLiteral("xfce4/xfconf/xfce-perchannel-xml");

// The desktops' settings files are named by the environment's folders: read as outside files.
constexpr qint64 kLargestSettingsFileBytes = 1 << 20;

QByteArray readFile(const QString& path) {
    return OutsideFile::read(path, kLargestSettingsFileBytes).value_or(QByteArray());
}

bool isTrue(const QString& value) {
    const QString word = value.trimmed().toLower();
    return word == QStringLiteral("true") || word == QStringLiteral("1") || word == QStringLiteral("yes");
}

bool isDarkColor(const QColor& color) {
    return color.isValid() && color.lightness() < kDarkBelowLightness;
}

QString environmentOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

}  // namespace

PanelTheme& PanelTheme::shared() {
    static PanelTheme* theme = [] {
        const QString home = QDir::homePath();
        QStringList dataDirs{environmentOr("XDG_DATA_HOME", home + "/.local/share")};
        dataDirs += environmentOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                        .split(':', Qt::SkipEmptyParts);
        return new PanelTheme(desktopOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP")),
                              environmentOr("XDG_CONFIG_HOME", home + "/.config"), dataDirs);
    }();
    return *theme;
}

PanelTheme::PanelTheme(Desktop desktop, QString configHome, QStringList dataDirs, QObject* parent)
    : QObject(parent), desktop_(desktop), configHome_(std::move(configHome)), dataDirs_(std::move(dataDirs)) {
    // A save comes as a few events (a truncation, then the writes; the file, then its folder): the
    // files are read once they have settled.
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &PanelTheme::reload);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
    reload();
}

PanelTheme::Desktop PanelTheme::desktopOf(const QString& currentDesktop) {
    for (const QString& name : currentDesktop.split(':', Qt::SkipEmptyParts)) {
        const QString desktop = name.trimmed().toLower();
        if (desktop == QStringLiteral("xfce")) return Desktop::Xfce;
        if (desktop == QStringLiteral("lxqt")) return Desktop::Lxqt;
        if (desktop == QStringLiteral("kde")) return Desktop::Kde;
    }
    return Desktop::Other;
}

QString PanelTheme::configFile(const QString& relative) const {
    return configHome_ + "/" + relative;
}

QStringList PanelTheme::watchedFiles() const {
    switch (desktop_) {
        case Desktop::Xfce:
            return {configFile(kXfconfFolder + "/xfce4-panel.xml"), configFile(kXfconfFolder + "/xsettings.xml"),
                    configFile(QStringLiteral("gtk-3.0/settings.ini"))};
        case Desktop::Lxqt:
            return {configFile(QStringLiteral("lxqt/lxqt.conf"))};
        case Desktop::Kde:
            return {configFile(QStringLiteral("kdeglobals"))};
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
    if (!stale.isEmpty()) watcher_.removePaths(stale);
    for (const QString& file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        if (QFileInfo(folder).isDir() && !watcher_.directories().contains(folder)) watcher_.addPath(folder);
        if (QFileInfo(file).isFile()) watcher_.addPath(file);
    }
}

void PanelTheme::reload() {
    watch();
    std::optional<bool> dark;
    switch (desktop_) {
        case Desktop::Xfce:
            dark = xfceDark(readFile(configFile(kXfconfFolder + "/xfce4-panel.xml")),
                            readFile(configFile(kXfconfFolder + "/xsettings.xml")),
                            readFile(configFile(QStringLiteral("gtk-3.0/settings.ini"))));
            break;
        case Desktop::Lxqt: {
            const QByteArray conf = readFile(configFile(QStringLiteral("lxqt/lxqt.conf")));
            const std::optional<QString> theme = iniValue(conf, QStringLiteral("General"), QStringLiteral("theme"));
            dark = lxqtDark(conf, theme ? lxqtStyleSheet(*theme) : QByteArray());
            break;
        }
        case Desktop::Kde:
            dark = kdeDark(readFile(configFile(QStringLiteral("kdeglobals"))));
            break;
        case Desktop::Other:
            break;
    }
    if (dark == prefersDark_) return;
    prefersDark_ = dark;
    Q_EMIT changed();
}

QByteArray PanelTheme::lxqtStyleSheet(const QString& theme) const {
    // A theme name is a folder name; one that would leave the themes folder is not looked up.
    if (theme.isEmpty() || theme.contains('/') || theme == QStringLiteral("..")) return {};
    for (const QString& folder : dataDirs_) {
        const QByteArray sheet = readFile(folder + "/lxqt/themes/" + theme + "/lxqt-panel.qss");
        if (!sheet.isEmpty()) return sheet;
    }
    return {};
}

std::optional<QString> PanelTheme::iniValue(const QByteArray& ini, const QString& group, const QString& key) {
    QString current;
    for (const QString& rawLine : QString::fromUtf8(ini).split('\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        if (current != group) continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || line.left(equals).trimmed() != key) continue;
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

std::optional<QString> PanelTheme::xfconfValue(const QByteArray& xml, const QString& path) {
    QXmlStreamReader reader(xml);
    QStringList names;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && reader.name() == QStringLiteral("property")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            names.append(attributes.value(QStringLiteral("name")).toString());
            if ("/" + names.join('/') == path && attributes.hasAttribute(QStringLiteral("value")))
                return attributes.value(QStringLiteral("value")).toString();
        } else if (token == QXmlStreamReader::EndElement && reader.name() == QStringLiteral("property")) {
            if (!names.isEmpty()) names.removeLast();
        }
    }
    return std::nullopt;
}

bool PanelTheme::isDarkThemeName(const QString& name) {
    const QString lower = name.trimmed().toLower();
    return lower.endsWith(QStringLiteral("-dark")) || lower.endsWith(QStringLiteral("_dark")) ||
           lower.endsWith(QStringLiteral(":dark")) || lower == QStringLiteral("dark");
}

std::optional<bool> PanelTheme::xfceDark(const QByteArray& panelXml, const QByteArray& xsettingsXml,
                                         const QByteArray& gtkSettingsIni) {
    const std::optional<QString> darkMode = xfconfValue(panelXml, QStringLiteral("/panels/dark-mode"));
    if (darkMode && isTrue(*darkMode)) return true;
    if (const std::optional<QString> theme = xfconfValue(xsettingsXml, QStringLiteral("/Net/ThemeName")))
        return isDarkThemeName(*theme);
    const QString group = QStringLiteral("Settings");
    const std::optional<QString> preferDark =
        iniValue(gtkSettingsIni, group, QStringLiteral("gtk-application-prefer-dark-theme"));
    if (preferDark && isTrue(*preferDark)) return true;
    if (const std::optional<QString> theme = iniValue(gtkSettingsIni, group, QStringLiteral("gtk-theme-name")))
        return isDarkThemeName(*theme);
    // The panel's own switch said "off", and nothing else speaks: Xfce's stock theme is light.
    if (darkMode) return false;
    return std::nullopt;
}

std::optional<bool> PanelTheme::lxqtPanelSheetDark(const QByteArray& styleSheet) {
    const QString sheet = QString::fromUtf8(styleSheet);
    static const QRegularExpression rule(QStringLiteral(R"(LXQtPanel\s+#BackgroundWidget\s*\{([^}]*)\})"));
    const QRegularExpressionMatch match = rule.match(sheet);
    if (!match.hasMatch()) return std::nullopt;
    const QString body = match.captured(1);
    static const QRegularExpression background(QStringLiteral(R"(background(?:-color)?\s*:\s*([^;]*))"));
    const QRegularExpressionMatch value = background.match(body);
    if (!value.hasMatch()) return std::nullopt;
    const QString text = value.captured(1);
    // The first colour stands for the whole (a gradient's top).
    static const QRegularExpression color(
        QStringLiteral(R"((#[0-9a-fA-F]{6}|#[0-9a-fA-F]{3})|rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+))"));
    const QRegularExpressionMatch found = color.match(text);
    if (found.hasMatch()) {
        if (!found.captured(1).isEmpty()) return isDarkColor(QColor(found.captured(1)));
        return isDarkColor(QColor(found.captured(2).toInt(), found.captured(3).toInt(), found.captured(4).toInt()));
    }
    // A panel in the palette's text colour is dark under the usual light palette.
    if (text.contains(QStringLiteral("palette(text)")) || text.contains(QStringLiteral("palette(window-text)")))
        return true;
    return std::nullopt;
}

std::optional<bool> PanelTheme::lxqtDark(const QByteArray& lxqtConf, const QByteArray& panelStyleSheet) {
    const std::optional<QString> theme = iniValue(lxqtConf, QStringLiteral("General"), QStringLiteral("theme"));
    if (!theme) return std::nullopt;
    if (const std::optional<bool> dark = lxqtPanelSheetDark(panelStyleSheet)) return dark;
    const QString lower = theme->toLower();
    if (lower.contains(QStringLiteral("dark"))) return true;
    if (lower.contains(QStringLiteral("light"))) return false;
    return std::nullopt;
}

std::optional<bool> PanelTheme::kdeDark(const QByteArray& kdeglobals) {
    const std::optional<QString> background =
        iniValue(kdeglobals, QStringLiteral("Colors:Window"), QStringLiteral("BackgroundNormal"));
    if (!background) return std::nullopt;
    const QStringList parts = background->split(',');
    if (parts.size() < 3) return std::nullopt;
    bool ok[3] = {false, false, false};
    const QColor color(parts[0].trimmed().toInt(&ok[0]), parts[1].trimmed().toInt(&ok[1]),
                       parts[2].trimmed().toInt(&ok[2]));
    if (!ok[0] || !ok[1] || !ok[2] || !color.isValid()) return std::nullopt;
    return isDarkColor(color);
}
