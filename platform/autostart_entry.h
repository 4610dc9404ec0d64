#pragma once

#include <QString>

// Starting the program at login, the desktop's way: a desktop entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart/). The entry counts as enabled while its file exists and the desktop
// would run it; a file marked hidden ("Hidden=true", or switched off with
// "X-GNOME-Autostart-enabled=false") counts as disabled.
class AutostartEntry {
public:
    enum class Status { notRegistered, enabled, disabled };

    // The program's desktop entry ID: the installed entry
    // (<prefix>/share/applications/app.brightwell.desktop) and the autostart one share it, so a
    // desktop that names windows by their entry (Wayland's application ID) shows "Brightwell".
    static constexpr const char* kDesktopId = "app.brightwell";
    static constexpr const char* kFileName = "app.brightwell.desktop";

    // The entry for this program: the standard autostart folder and the running executable.
    static AutostartEntry standard();
    AutostartEntry(QString folder, QString programPath);

    QString filePath() const;
    Status status() const;
    // Writes the entry (atomically); false when it cannot be written.
    bool registerEntry() const;
    // Removes the entry; true when no entry remains (also when there was none).
    bool unregisterEntry() const;

    // --- The rules, on given values ---

    // The file's text, running `programPath` with no arguments.
    static QString entryText(const QString& programPath);
    // `programPath` as the Exec key's value: one quoted argument with '"', '`', '$' and '\' escaped
    // inside the quotes, '%' doubled (no field code), then the string-value escapes applied.
    static QString execValue(const QString& programPath);
    // The status a file's text gives: disabled when its desktop-entry group hides it.
    static Status statusOfText(const QString& text);

private:
    QString folder_;
    QString programPath_;
};
