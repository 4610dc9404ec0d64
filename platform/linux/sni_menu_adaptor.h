#pragma once

#include "platform/status_item.h"

#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The types of the com.canonical.dbusmenu protocol, which status-area hosts use to show an item's
// menu. A node of the layout, (ia{sv}av): its id, its properties and its children, each child a
// variant holding a node.
struct DBusMenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayout> children;
};
// The properties of one entry, (ia{sv}).
struct DBusMenuItem {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItems = QList<DBusMenuItem>;
// The names of properties an entry lost, (ias).
struct DBusMenuItemKeys {
    int id = 0;
    QStringList names;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;
// One event of a group, (isvu).
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEvents = QList<DBusMenuEvent>;

Q_DECLARE_METATYPE(DBusMenuLayout)
Q_DECLARE_METATYPE(DBusMenuItem)
Q_DECLARE_METATYPE(DBusMenuItems)
Q_DECLARE_METATYPE(DBusMenuItemKeys)
Q_DECLARE_METATYPE(DBusMenuItemKeysList)
Q_DECLARE_METATYPE(DBusMenuEvent)
Q_DECLARE_METATYPE(DBusMenuEvents)

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);

namespace DBusMenu {

inline const QString kInterface = QStringLiteral("com.canonical.dbusmenu");
inline const QString kPath = QStringLiteral("/MenuBar");

// Registers the protocol's types with Qt's D-Bus marshalling (once per process).
void registerTypes();
// A title as the protocol's label, where an underscore marks the access key: a literal one doubles.
QString label(const QString& title);

}  // namespace DBusMenu

// The status item's menu on the bus: one flat level of entries under the root (id 0), the entry at
// index i having id i + 1. A "clicked" event runs the entry's action after the host has its reply
// (an action may end the program); a host about to show the menu, or telling it opened, is
// announced as `opened`. SniStatusItem owns it.
class SniMenuAdaptor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit SniMenuAdaptor(QObject* parent = nullptr);

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    // Replaces the entries and announces the new layout.
    void setEntries(const QList<StatusMenuEntry>& entries);
    const QList<StatusMenuEntry>& entries() const { return entries_; }
    uint revision() const { return revision_; }

    // The layout under `parentId` to `depth` levels (-1: all), with only the named properties
    // (none named: all); nothing for an unknown id.
    std::optional<DBusMenuLayout> layout(int parentId, int depth, const QStringList& names) const;

public Q_SLOTS:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, DBusMenuLayout& layout);
    DBusMenuItems GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const DBusMenuEvents& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

Q_SIGNALS:
    // The protocol's signals (scriptable: exported on the bus).
    Q_SCRIPTABLE void ItemsPropertiesUpdated(const DBusMenuItems& updatedProps, const DBusMenuItemKeysList& removedProps);
    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
    Q_SCRIPTABLE void ItemActivationRequested(int id, uint timestamp);
    // A host shows the menu (not on the bus).
    void opened();

private:
    bool knows(int id) const { return id >= 0 && id <= entries_.size(); }
    QVariantMap properties(int id, const QStringList& names) const;
    // Runs the action of the entry `id` on the next turn of the main loop; false for no entry.
    bool trigger(int id);
    // What an event of the host does: a click runs its entry, the root's opening is announced.
    void handle(int id, const QString& eventId);
    void refuseUnknown(int id);

    QList<StatusMenuEntry> entries_;
    uint revision_ = 1;
};
