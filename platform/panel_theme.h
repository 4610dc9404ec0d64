#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

// Whether the desktop's own panel, where the tray icon sits, is dark. A panel keeps its own theme,
// which need not follow the desktop's light or dark preference (a dark panel over light windows
// is common), so each desktop's panel settings are read where they live:
// - Xfce: the panel's dark mode (xfconf channel "xfce4-panel", /panels/dark-mode), else the GTK
//   theme of xsettings (/Net/ThemeName), else GTK's settings.ini; a theme named "…-dark" or GTK's
//   prefer-dark switch is dark;
// - LXQt: the theme of lxqt.conf, by its panel style sheet's background (else by its name);
// - KDE: the window background of kdeglobals' colour scheme.
// Unknown elsewhere (GNOME's panel follows the portal's colour scheme), and where the files say
// nothing. The files are read at start and again whenever they or their folders change.
class PanelTheme : public QObject {
    Q_OBJECT

public:
    enum class Desktop { Xfce, Lxqt, Kde, Other };

    // The session's: XDG_CURRENT_DESKTOP, XDG_CONFIG_HOME (or ~/.config), XDG_DATA_HOME and
    // XDG_DATA_DIRS (for LXQt's themes).
    static PanelTheme& shared();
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

    static std::optional<bool> xfceDark(const QByteArray& panelXml, const QByteArray& xsettingsXml,
                                        const QByteArray& gtkSettingsIni);
    // `panelStyleSheet` is the theme's lxqt-panel.qss (empty when not found).
    static std::optional<bool> lxqtDark(const QByteArray& lxqtConf, const QByteArray& panelStyleSheet);
    static std::optional<bool> kdeDark(const QByteArray& kdeglobals);

Q_SIGNALS:
    void changed();

private:
    QString configFile(const QString& relative) const;
    QByteArray lxqtStyleSheet(const QString& theme) const;
    // The files read, by full path.
    QStringList watchedFiles() const;
    // Watches the files that exist and their folders that exist, afresh.
    void watch();

    Desktop desktop_;
    QString configHome_;
    QStringList dataDirs_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    std::optional<bool> prefersDark_;
};
