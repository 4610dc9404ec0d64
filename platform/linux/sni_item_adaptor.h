#pragma once

#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

// One icon picture of the StatusNotifierItem protocol: width, height and ARGB32 pixels in network
// byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;

    bool operator==(const SniPixmap&) const = default;
};
using SniPixmaps = QList<SniPixmap>;

// The protocol's tooltip: icon name, icon pictures, title and text.
struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniPixmaps)
Q_DECLARE_METATYPE(SniToolTip)

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip);

namespace Sni {

inline const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
inline const QString kItemPath = QStringLiteral("/StatusNotifierItem");
inline const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
inline const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
inline const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

// Registers the protocol's types with Qt's D-Bus marshalling (once per process).
void registerTypes();
// An image as the protocol's picture (its pixels as they are, whatever the device pixel ratio).
SniPixmap pixmap(const QImage& image);
// The picture as an image; a null image when the data does not match its size.
QImage image(const SniPixmap& pixmap);

}  // namespace Sni

// The object a status-area host talks to: the StatusNotifierItem interface with the Ayatana label
// extension. It only holds the published values and forwards the host's calls; SniStatusItem owns it.
//
// Its `Menu` names the menu SniStatusItem exports beside it (SniMenuAdaptor), which hosts show on a
// right click; some hosts drop an item without one. A host that calls ContextMenu instead, and a
// middle click, act as Activate.
class SniItemAdaptor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ emptyText)
    Q_PROPERTY(QString IconName READ emptyText)
    Q_PROPERTY(SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(SniPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(SniPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyText)
    Q_PROPERTY(QString IconAccessibleDesc READ accessibleDescription)
    Q_PROPERTY(QString AttentionAccessibleDesc READ accessibleDescription)
    Q_PROPERTY(SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ label)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)

public:
    SniItemAdaptor(QString id, QString title, QObject* parent = nullptr);

    QString category() const { return QStringLiteral("Hardware"); }
    QString id() const { return id_; }
    QString title() const { return title_; }
    QString status() const { return visible_ ? QStringLiteral("Active") : QStringLiteral("Passive"); }
    int windowId() const { return 0; }
    QString emptyText() const { return {}; }
    SniPixmaps iconPixmap() const { return pixmaps_; }
    SniPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const { return toolTip_; }
    // What a screen reader says of the icon ("Battery 92%, charging"); the attention icon, never
    // shown, is described alike.
    QString accessibleDescription() const { return accessibleDescription_; }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;
    QString label() const { return label_; }
    uint orderingIndex() const { return 0; }

    // Each setter announces the change with the protocol's signal.
    // The icon's pictures and their description, announced together: hosts read the description
    // again at NewIcon, and the protocol has no signal of its own for it.
    void setIcon(const SniPixmaps& pixmaps, const QString& accessibleDescription);
    void setToolTip(const SniToolTip& toolTip);
    void setLabel(const QString& label);
    void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // Answers Activate as cancelled (after acting on it); see StatusHostTraits.
    void setAnswersActivateAsCancelled(bool on) { answersActivateAsCancelled_ = on; }

public Q_SLOTS:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);
    void ProvideXdgActivationToken(const QString& token);

Q_SIGNALS:
    // The protocol's signals (scriptable: the ones exported on the bus).
    Q_SCRIPTABLE void NewTitle();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewAttentionIcon();
    Q_SCRIPTABLE void NewOverlayIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString& status);
    Q_SCRIPTABLE void XAyatanaNewLabel(const QString& label, const QString& guide);

    // Not exported: the host asked for the item's action at (x, y).
    void activationRequested(int x, int y);

private:
    QString id_;
    QString title_;
    SniPixmaps pixmaps_;
    SniToolTip toolTip_;
    QString accessibleDescription_;
    QString label_;
    bool visible_ = true;
    bool answersActivateAsCancelled_ = false;
};
