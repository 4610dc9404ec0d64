#pragma once

#include <QList>
#include <QString>

#include <optional>

// One top-level window as the window manager lists it.
struct ListedWindow {
    // What the window is for, by the type its program gave it.
    enum class Kind {
        Normal,   // an application's own window (also when no type is given)
        Dialog,   // a dialog of an application
        Dock,     // a panel or dock of the desktop
        Desktop,  // the desktop's background with its icons
        Other,    // menus, tooltips, toolbars, splash screens, notifications
    };

    quint32 id = 0;
    // The process that owns it on this machine; 0 when the window names none, or names one of
    // another machine (a remote program shown here).
    qint32 pid = 0;
    // The two parts of its class hint: the class ("Firefox") and the instance ("Navigator").
    QString wmClass;
    QString wmInstance;
    Kind kind = Kind::Normal;
    // Asks to be left out of task bars and switchers.
    bool skipsTaskbar = false;
    // Its title, as a task bar shows it; empty without one.
    QString title;

    // A window the user sees as an application's: a normal window or dialog that stays in the
    // task bar.
    bool isApplicationWindow() const {
        return (kind == Kind::Normal || kind == Kind::Dialog) && !skipsTaskbar;
    }

    bool operator==(const ListedWindow&) const = default;
};

// The window manager's list of top-level windows and its own process.
struct WindowListing {
    QList<ListedWindow> windows;
    // The window manager's process; 0 when it does not name it.
    qint32 windowManagerPid = 0;

    bool operator==(const WindowListing&) const = default;
};

// The top-level windows on this display. Safe to call from any thread.
class WindowList {
public:
    virtual ~WindowList() = default;
    // The windows now; nothing when there is no list to read: no X server (a Wayland session
    // without XWayland, or no display at all) or a window manager that keeps none.
    virtual std::optional<WindowListing> windows() = 0;
};
