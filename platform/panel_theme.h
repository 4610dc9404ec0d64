#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

// Whether the desktop's own panel, where the tray icon sits, is dark. A panel keeps its own theme,
// which need not follow the desktop's light or dark preference (a dark panel over light windows
// is common), so each desktop's panel settings are read where they live:
// - Xfce: the panel is drawn by GTK in the theme of xsettings (/Net/ThemeName), else of GTK's
//   settings.ini, else GTK's own Adwaita. The panel's dark mode (xfconf channel "xfce4-panel",
//   /panels/dark-mode; without it, settings.ini's prefer-dark switch) asks GTK for the theme's dark
//   variant, which only some themes have: a theme named "…-dark" is dark, another is dark only
//   when dark mode is on and it has a dark variant. The channels are read as xfconfd reads them
//   (the user's file over the system's, and the panel's stock configuration before its first
//   start), and taken from xfconfd itself where it runs: it holds a change some seconds before it
//   writes its file;
// - LXQt: the theme of lxqt.conf, by its panel style sheet's background (else by its name);
// - KDE: the window background of kdeglobals' colour scheme;
// - GNOME Shell: its top bar is dark whatever the light or dark preference. Its classic session
//   draws a light bar, and a session that names GNOME after another shell (GNOME Flashback's
//   panel, Budgie's) draws the bar of that shell: those are not GNOME Shell's.
// Unknown elsewhere, and where the files say nothing. The files are read at start and again
// whenever they or their folders change.
class PanelTheme : public QObject {
    Q_OBJECT

public:
    enum class Desktop { Xfce, Lxqt, Kde, GnomeShell, Other };

    // Where the settings and themes are looked for.
    struct Folders {
        QString home;            // for ~/.themes
        QString configHome;      // XDG_CONFIG_HOME
        QStringList configDirs;  // XDG_CONFIG_DIRS, the most important first
        QStringList dataDirs;    // XDG_DATA_HOME, then XDG_DATA_DIRS

        // The session's, with the XDG defaults for what its environment leaves out.
        static Folders session();
    };

    // Xfce's settings that decide how its panel is drawn, as read (absent where nothing says).
    struct XfceSettings {
        std::optional<QString> panelDarkMode;  // xfce4-panel: /panels/dark-mode
        std::optional<QString> themeName;      // xsettings: /Net/ThemeName
        std::optional<QString> gtkPreferDark;  // settings.ini: gtk-application-prefer-dark-theme
        std::optional<QString> gtkThemeName;   // settings.ini: gtk-theme-name
    };

    // The session's: XDG_CURRENT_DESKTOP, its folders, and xfconfd on the session bus.
    static PanelTheme& shared();
    PanelTheme(Desktop desktop, Folders folders, QDBusConnection bus, QObject* parent = nullptr);
    // From files alone, in a home without system folders.
    PanelTheme(Desktop desktop, QString configHome, QStringList dataDirs, QObject* parent = nullptr);

    std::optional<bool> prefersDark() const { return prefersDark_; }
    // Reads the files again (also done shortly after every change of them or their folders).
    void reload();

    // --- The rules, on given values ---
    static Desktop desktopOf(const QString& currentDesktop);
    // A value of an INI file's group ("General", "Colors:Window"); nothing when absent.
    static std::optional<QString> iniValue(const QByteArray& ini, const QString& group, const QString& key);
    // A property of an xfconf channel file by its path ("/Net/ThemeName"); nothing when absent.
    static std::optional<QString> xfconfValue(const QByteArray& xml, const QString& path);
    // A theme named dark: "Adwaita-dark", "Greybird-Dark", "Arc-Dark".
    static bool isDarkThemeName(const QString& name);
    // The colour of the style sheet's panel background, in the first rule for the panel's
    // background widget; nothing when it has none that can be read.
    static std::optional<bool> lxqtPanelSheetDark(const QByteArray& styleSheet);

    // GTK's theme without a name set anywhere, built in: it has a dark variant.
    static inline const QString kGtkDefaultTheme = QStringLiteral("Adwaita");
    // `hasDarkVariant` tells whether a theme of that name has a dark variant (see
    // hasGtkDarkVariant).
    static std::optional<bool> xfceDark(const XfceSettings& settings,
                                        const std::function<bool(const QString&)>& hasDarkVariant);
    // Whether GTK finds a dark variant of the theme: a built-in theme that has one, a folder of
    // that name under one of `themeFolders` with "gtk-3.0/gtk-dark.css", or a "…-dark" name.
    static bool hasGtkDarkVariant(const QString& name, const QStringList& themeFolders);
    // `panelStyleSheet` is the theme's lxqt-panel.qss (empty when not found).
    static std::optional<bool> lxqtDark(const QByteArray& lxqtConf, const QByteArray& panelStyleSheet);
    static std::optional<bool> kdeDark(const QByteArray& kdeglobals);

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onXfconfChanged(const QString& channel, const QString& property, const QDBusVariant& value);
    void onXfconfRemoved(const QString& channel, const QString& property);

private:
    QString configFile(const QString& relative) const;
    // The file at `relative` in the user's folder, then in each system folder.
    QStringList configFiles(const QString& relative) const;
    QByteArray lxqtStyleSheet(const QString& theme) const;
    // A property of an xfconf channel: as xfconfd holds it, else from the channel's files.
    std::optional<QString> xfconfProperty(const QString& channel, const QString& path) const;
    XfceSettings xfceSettings() const;
    QStringList gtkThemeFolders() const;
    // The files read, by full path.
    QStringList watchedFiles() const;
    // Watches the files that exist and their folders that exist, afresh.
    void watch();
    // Asks xfconfd, where it runs, for the properties read; follows its changes.
    void followXfconfd();
    void askXfconfd();

    Desktop desktop_;
    Folders folders_;
    QDBusConnection bus_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    // xfconfd's answers by channel and property ("xsettings/Net/ThemeName"): a value, or none for a
    // property it does not hold. Empty while it does not run.
    QHash<QString, std::optional<QString>> xfconfd_;
    std::optional<bool> prefersDark_;
};
