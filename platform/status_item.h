#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One entry of the item's menu, which hosts show on a right click: a title and what it does, or a
// separator (no title).
struct StatusMenuEntry {
    QString title;
    std::function<void()> action;

    bool isSeparator() const { return title.isEmpty(); }
};

// The program's one presence in the desktop's status area: square pictures for the host's icon
// slot, a short text label for hosts that show one, a tooltip and a click. Which protocol carries
// it (StatusNotifierItem over the session bus, or an XEmbed tray icon) is the status bar's choice.
class StatusItem : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The label at its own width, drawn at its device pixel ratio: kept for diagnostics and the
    // self-test; hosts show the pictures below.
    void setImage(const QImage& image) { image_ = image; }
    QImage image() const { return image_; }
    // What the host shows: square pictures, one per pixel size, from which it picks the one for
    // its icon size. Only a changed set is announced.
    virtual void setPictures(const QList<QImage>& squares) = 0;
    // What the pictures show, in words, for screen readers ("Battery 92%, charging"); hosts read
    // it with the pictures, so it is published with the next setPictures.
    virtual void setAccessibleDescription(const QString&) {}
    // The label's text, for hosts that show a text beside the icon; empty for none.
    virtual void setLabel(const QString& text) = 0;
    virtual void setToolTip(const QString& title, const QString& text) = 0;
    // Shown or asked to stay out of sight (where the host honours it).
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Whether a host shows it now: a status-area host has it registered, or a tray embeds it.
    virtual bool isAlive() const = 0;
    // Takes the item out of the status area for good; it is never alive again. The object stays.
    virtual void removeFromStatusBar() = 0;
    // Asks the host again whether it shows the item; the answer arrives later (aliveChanged).
    virtual void verify() = 0;
    // "StatusNotifierItem" or "XEmbed tray", for diagnostics.
    virtual QString protocolName() const = 0;

    // Whether the host draws the item over a dark ground, where the host lets that be seen (an
    // XEmbed tray's own background around the icon); nothing where it cannot be told.
    virtual std::optional<bool> groundIsDark() const { return std::nullopt; }
    // Whether the item sits on a ground of the host's that groundIsDark() may read (an XEmbed
    // tray); a host that draws its own icons elsewhere has none.
    virtual bool showsOnGround() const { return false; }

    // Why no host shows it while it is not alive: none is there, or one is there and leaves it
    // out (the host refused it).
    enum class Absence { noHost, leftOutByHost };
    virtual Absence absence() const { return Absence::noHost; }

    // The menu a host shows on a right click, in order; protocols without menus keep it unused.
    virtual void setMenu(const QList<StatusMenuEntry>& entries) { menu_ = entries; }
    const QList<StatusMenuEntry>& menu() const { return menu_; }

    // The length the item takes in the status area, in points. The label decides it; hosts that
    // size items themselves ignore it.
    double length() const { return lengthPoints_; }
    void setLength(double points) { lengthPoints_ = points; }
    // A short text read by screen readers ("62%"); empty when there is no reading.
    QString accessibilityValue() const { return accessibilityValue_; }
    void setAccessibilityValue(const QString& value) { accessibilityValue_ = value; }

Q_SIGNALS:
    // A click on the item; the position is the click's point on the screen when the host tells it.
    void activated(std::optional<QPoint> position);
    // A host shows the item's menu; the position is where the pointer was then (over the item),
    // when the platform tells it.
    void menuOpened(std::optional<QPoint> position);
    void aliveChanged(bool alive);
    // What groundIsDark() tells has changed.
    void groundChanged();

private:
    QList<StatusMenuEntry> menu_;
    QImage image_;
    double lengthPoints_ = 0;
    QString accessibilityValue_;
};

// What the session's status-area host does that its protocol does not say.
struct StatusHostTraits {
    // It draws the item's text label beside the icon (the AppIndicator family: GNOME Shell's
    // extension, Unity, Budgie), so the picture carries no text there.
    bool drawsLabel = false;
    // It opens an item on a double click once the item's Activate has been answered, and reads a
    // single click's press and release as a double click until then (GNOME Shell's extension):
    // Activate is answered as cancelled there, so every single click reaches the item.
    bool needsUnansweredActivate = false;
    // It shows an item's menu on a single left click when the menu has entries, and reaches the
    // item only on a double click then (GNOME Shell's extension): the item's menu stays empty there,
    // so a single click keeps opening the panel.
    bool menuTakesLeftClick = false;

    bool operator==(const StatusHostTraits&) const = default;

    // By the desktop's names (XDG_CURRENT_DESKTOP, colon-separated, any case): GNOME, Unity and
    // Budgie draw labels; KDE, LXQt, XFCE, MATE, Cinnamon and unknown desktops do not.
    static StatusHostTraits forDesktop(const QString& currentDesktop);
    // The session's, from its environment.
    static StatusHostTraits session();
};

// The desktop's status area, where items are made.
class StatusBar {
public:
    virtual ~StatusBar() = default;
    // A new item named `id` (kept across rebuilds so hosts keep its place), with `title` as its
    // name. Never fails: where no host can show it, the item simply never becomes alive.
    virtual std::unique_ptr<StatusItem> makeItem(const QString& id, const QString& title) = 0;

    // The session's status bar: StatusNotifierItem when a watcher serves the session bus, else an
    // XEmbed tray icon when a tray exists, else StatusNotifierItem (it registers once a watcher
    // appears).
    static StatusBar& system();
};
