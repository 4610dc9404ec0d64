/*
 * Answers a D-Bus menu host from a stored list of entries. The stream operators turn the
 * protocol's structs into wire arguments and back, and Qt can use them only once registerTypes()
 * has run, which the constructor sees to. Layout and property requests build their answers in
 * properties(), while clicks, single or grouped, pass through handle() to trigger(), which queues
 * the entry's action. Ids are list positions, so setEntries() can change what an id means and
 * raises the revision to tell hosts.
 */
#include "platform/linux/sni_menu_adaptor.h"

#include <QDBusError>
#include <QDBusMetaType>

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout) {
    argument.beginStructure();
    argument << layout.id << layout.properties;
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    // Each child is wrapped in a variant because a D-Bus signature cannot describe a struct that
    // contains itself; marshalling the variant comes back to this operator for the child.
    for (const DBusMenuLayout& child : layout.children) argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout) {
    argument.beginStructure();
    argument >> layout.id >> layout.properties;
    layout.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant wrapped;
        argument >> wrapped;
        DBusMenuLayout child;
        const QVariant value = wrapped.variant();
        // A struct inside a variant arrives as a still packed QDBusArgument, so this recurses to
        // unpack it. A child of another kind stays a default node with id 0 and is still appended.
        if (value.canConvert<QDBusArgument>()) value.value<QDBusArgument>() >> child;
        layout.children.append(child);
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys) {
    argument.beginStructure();
    argument << keys.id << keys.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys) {
    argument.beginStructure();
    argument >> keys.id >> keys.names;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event) {
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event) {
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

namespace DBusMenu {

void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusMenuLayout>();
        qDBusRegisterMetaType<DBusMenuItem>();
        qDBusRegisterMetaType<DBusMenuItems>();
        qDBusRegisterMetaType<DBusMenuItemKeys>();
        qDBusRegisterMetaType<DBusMenuItemKeysList>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEvents>();
        return true;
    }();
    Q_UNUSED(registered);
}

QString label(const QString& title) {
    QString escaped = title;
    // "Save_as" goes out as "Save__as".
    return escaped.replace('_', QStringLiteral("__"));
}

}  // namespace DBusMenu

SniMenuAdaptor::SniMenuAdaptor(QObject* parent) : QObject(parent) {
    DBusMenu::registerTypes();
}

void SniMenuAdaptor::setEntries(const QList<StatusMenuEntry>& entries) {
    entries_ = entries;
    // The count starts at 1, so the first call announces revision 2. The entries are already
    // replaced when the signal goes out, and parent 0 stands for the whole menu.
    ++revision_;
    Q_EMIT LayoutUpdated(revision_, 0);
}

QVariantMap SniMenuAdaptor::properties(int id, const QStringList& names) const {
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else {
        // Nothing is checked here: callers make sure of knows(id) first, since at() needs a valid
        // index. Id 3 reads index 2.
        const StatusMenuEntry& entry = entries_.at(id - 1);
        if (entry.isSeparator())
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        else
            all.insert(QStringLiteral("label"), DBusMenu::label(entry.title));
    }
    if (names.isEmpty()) return all;
    QVariantMap chosen;
    for (const QString& name : names) {
        // Names the entry does not have are left out silently: asking a separator for "label"
        // alone gives an empty map.
        if (all.contains(name)) chosen.insert(name, all.value(name));
    }
    return chosen;
}

std::optional<DBusMenuLayout> SniMenuAdaptor::layout(int parentId, int depth, const QStringList& names) const {
    if (!knows(parentId)) return std::nullopt;
    DBusMenuLayout node{parentId, properties(parentId, names), {}};
    // Only the root has children, and they have none.
    if (parentId == 0 && depth != 0) {
        // Any depth but 0 gets here, so -1 and 1 give the same layout.
        for (int id = 1; id <= entries_.size(); ++id) node.children.append({id, properties(id, names), {}});
    }
    return node;
}

void SniMenuAdaptor::refuseUnknown(int id) {
    // A direct C++ call has no message to answer, hence the check. Once an error reply is sent, Qt
    // ignores what the slot returns, so the callers' values after it do not reach the host.
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu entry with id %1").arg(id));
}

uint SniMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                               DBusMenuLayout& layout) {
    const std::optional<DBusMenuLayout> found = this->layout(parentId, recursionDepth, propertyNames);
    if (!found) {
        refuseUnknown(parentId);
        return revision_;
    }
    layout = *found;
    return revision_;
}

DBusMenuItems SniMenuAdaptor::GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames) {
    DBusMenuItems items;
    for (int id : ids) {
        // Unknown ids are skipped without an error: with two entries, asking for 1 and 7 returns
        // entry 1 alone.
        if (knows(id)) items.append({id, properties(id, propertyNames)});
    }
    return items;
}

QDBusVariant SniMenuAdaptor::GetProperty(int id, const QString& name) {
    if (!knows(id)) {
        refuseUnknown(id);
        return QDBusVariant(QString());
    }
    const QVariantMap all = properties(id, {});
    if (!all.contains(name)) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No property %1 on entry %2").arg(name).arg(id));
        return QDBusVariant(QString());
    }
    return QDBusVariant(all.value(name));
}

bool SniMenuAdaptor::trigger(int id) {
    if (id <= 0 || !knows(id)) return false;
    // Copied out, so a setEntries() before the queued call runs cannot take the action away.
    const std::function<void()> action = entries_.at(id - 1).action;
    // With this object as the context, the call is dropped if the adaptor is destroyed first. An
    // entry without an action still counts as found.
    if (action) QMetaObject::invokeMethod(this, [action] { action(); }, Qt::QueuedConnection);
    return true;
}

void SniMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    if (!knows(id)) {
        refuseUnknown(id);
        return;
    }
    handle(id, eventId);
}

void SniMenuAdaptor::handle(int id, const QString& eventId) {
    // "closed" and "hovered" need nothing.
    if (eventId == QStringLiteral("clicked"))
        trigger(id);
    else if (eventId == QStringLiteral("opened") && id == 0)
        Q_EMIT opened();
}

QList<int> SniMenuAdaptor::EventGroup(const DBusMenuEvents& events) {
    QList<int> errors;
    for (const DBusMenuEvent& event : events) {
        if (!knows(event.id)) {
            errors.append(event.id);
            continue;
        }
        handle(event.id, event.eventId);
    }
    return errors;
}

bool SniMenuAdaptor::AboutToShow(int id) {
    // A host may both call this and send the "opened" event, so `opened` can be emitted twice for
    // one showing.
    if (id == 0) Q_EMIT opened();
    // The entries never change while shown.
    return false;
}

QList<int> SniMenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    for (int id : ids) {
        if (!knows(id)) idErrors.append(id);
    }
    // Emitted once for the group, however often 0 is listed. The empty result says that no menu
    // needs an update.
    if (ids.contains(0)) Q_EMIT opened();
    return {};
}
