#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <utility>

// What a desktop's status-area host demands of an item and does with its clicks, as the real
// panels do (Xfce 4.18, LXQt 1.2, Plasma 5.27, GNOME Shell 43 with its AppIndicator extension).
struct FakeHostRules {
    // What a click on the item does.
    enum class Click {
        nothing,      // the click never reaches the item
        activate,     // the host calls the item's Activate
        contextMenu,  // the host calls the item's ContextMenu
        menu,         // the host shows the item's exported menu
    };

    QString desktop;
    // GNOME's extension drops an item without `Id` or `Menu` ("Property
    // org.kde.StatusNotifierItem.Menu was not found" in its log); the others show it.
    bool needsIdAndMenu = false;
    // GNOME's extension shows a menu that has entries on a single left click, and calls Activate
    // only on a double click (or a press and release it counts as one, when the menu is empty).
    bool menuTakesLeftClick = false;
    // A right click on an item without menu entries: Plasma and LXQt call ContextMenu, Xfce and
    // GNOME do nothing. Every host shows a menu that has entries.
    Click rightWithoutMenu = Click::contextMenu;
    // GNOME's extension reads the item's `IconAccessibleDesc` again at every NewIcon, and writes a
    // JS error in the shell's log when the item has none.
    bool readsDescriptionAtNewIcon = false;
    // GNOME's extension watches both the bus name an item registered with and its connection, and
    // drops the item half a second after one of them goes. When both go within that time (the
    // process ended without leaving first), the second check finds the item already dropped and
    // writes a JS error in the shell's log.
    bool dropsItemLate = false;

    static FakeHostRules forDesktop(const QString& desktop) {
        FakeHostRules rules{desktop};
        const QString name = desktop.toLower();
        const bool gnome = name.contains("gnome");
        rules.needsIdAndMenu = gnome;
        rules.menuTakesLeftClick = gnome;
        rules.readsDescriptionAtNewIcon = gnome;
        rules.dropsItemLate = gnome;
        if (gnome || name.contains("xfce")) rules.rightWithoutMenu = Click::nothing;
        return rules;
    }
};

// A stand-in for the desktop's status-area watcher and its host: it takes the StatusNotifierWatcher
// name on the bus it is given, and, as a host does, reads each item that registers, its menu too,
// before it lists it; it drops an item its rules refuse and writes what went wrong in its log.
// It forgets an item whose bus name goes away, and says a host shows items until told otherwise.
// Tests read its state from another thread, so the recorded items and the log sit behind a mutex.
class FakeStatusWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)

public:
    static inline const QString kService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString kPath = QStringLiteral("/StatusNotifierWatcher");
    static inline const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
    static inline const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

    explicit FakeStatusWatcher(QDBusConnection bus, FakeHostRules rules = FakeHostRules::forDesktop("XFCE"),
                               QObject* parent = nullptr)
        : QObject(parent),
          bus_(bus),
          rules_(std::move(rules)),
          owners_(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
        connect(&owners_, &QDBusServiceWatcher::serviceUnregistered, this, &FakeStatusWatcher::ownerGone);
    }

    // Takes the watcher's name and publishes the object; false when either fails.
    bool publish() {
        return bus_.registerObject(kPath, this,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                       QDBusConnection::ExportAllProperties) &&
               bus_.registerService(kService);
    }

    const FakeHostRules& rules() const { return rules_; }

    QStringList RegisteredStatusNotifierItems() const {
        QMutexLocker lock(&mutex_);
        return items_;
    }
    bool IsStatusNotifierHostRegistered() const {
        QMutexLocker lock(&mutex_);
        return hostPresent_;
    }
    int ProtocolVersion() const { return 0; }
    // What the host wrote about items it could not read or show.
    QStringList log() const {
        QMutexLocker lock(&mutex_);
        return log_;
    }
    // The icon descriptions read at the items' NewIcon signals, in order (where the rules read them).
    QStringList descriptionsRead() const {
        QMutexLocker lock(&mutex_);
        return descriptionsRead_;
    }

    // The host goes away or comes back (call on the watcher's thread).
    void setHostPresent(bool present) {
        {
            QMutexLocker lock(&mutex_);
            if (hostPresent_ == present) return;
            hostPresent_ = present;
        }
        if (present)
            Q_EMIT StatusNotifierHostRegistered();
        else
            Q_EMIT StatusNotifierHostUnregistered();
    }
    // The host drops every item from now on, whatever it offers (call on the watcher's thread).
    void setRefusesItems(bool refuses) { refusesItems_ = refuses; }

    // --- What the host does with a listed item (blocking; callable from any thread) ---

    // The bus name and object path of an item as listed.
    static std::pair<QString, QString> address(const QString& entry) {
        const qsizetype slash = entry.indexOf('/');
        if (slash < 0) return {entry, QStringLiteral("/StatusNotifierItem")};
        return {entry.left(slash), entry.mid(slash)};
    }

    // The item's exported menu as the host shows it: the labels of the root's children in order,
    // "-" for a separator; nothing when the item has no menu or it cannot be read.
    static std::optional<QStringList> menuLabels(const QDBusConnection& bus, const QString& entry) {
        const std::optional<QString> path = menuPath(bus, entry);
        if (!path) return std::nullopt;
        QDBusMessage call = QDBusMessage::createMethodCall(address(entry).first, *path, kMenuInterface, "GetLayout");
        call << 0 << -1 << QStringList();
        const QDBusMessage reply = bus.call(call);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) return std::nullopt;
        return childLabels(reply.arguments().at(1).value<QDBusArgument>());
    }

    // A click on the menu entry with `label`; false when there is none or the item refused it.
    static bool clickMenuEntry(const QDBusConnection& bus, const QString& entry, const QString& label) {
        const std::optional<QString> path = menuPath(bus, entry);
        const std::optional<QStringList> labels = menuLabels(bus, entry);
        if (!path || !labels || !labels->contains(label)) return false;
        // The root's children carry the ids 1, 2, … in order in this item's menu; read them back.
        QDBusMessage layoutCall =
            QDBusMessage::createMethodCall(address(entry).first, *path, kMenuInterface, "GetLayout");
        layoutCall << 0 << 1 << QStringList{"label"};
        const QList<int> ids = childIds(bus.call(layoutCall).arguments().value(1).value<QDBusArgument>());
        const int id = ids.value(labels->indexOf(label), -1);
        QDBusMessage event = QDBusMessage::createMethodCall(address(entry).first, *path, kMenuInterface, "Event");
        event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        return bus.call(event).type() == QDBusMessage::ReplyMessage;
    }

    // A left or right click as this host handles it at (x, y): what happened, the menu it showed
    // and the item's answer to Activate.
    struct ClickResult {
        FakeHostRules::Click what = FakeHostRules::Click::nothing;
        QStringList shownMenu;
        QDBusMessage reply;
    };
    ClickResult click(const QDBusConnection& bus, const QString& entry, Qt::MouseButton button, int x,
                      int y) const {
        const QStringList labels = menuLabels(bus, entry).value_or(QStringList());
        const bool left = button == Qt::LeftButton;
        if (!labels.isEmpty() && (!left || rules_.menuTakesLeftClick)) return {FakeHostRules::Click::menu, labels, {}};
        const FakeHostRules::Click what = left ? FakeHostRules::Click::activate : rules_.rightWithoutMenu;
        if (what == FakeHostRules::Click::nothing) return {what, {}, {}};
        QDBusMessage call = QDBusMessage::createMethodCall(
            address(entry).first, address(entry).second, kItemInterface,
            what == FakeHostRules::Click::activate ? QStringLiteral("Activate") : QStringLiteral("ContextMenu"));
        call << x << y;
        return {what, {}, bus.call(call)};
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service) {
        // An item gives its bus name, or only its object path on the caller's connection.
        const bool pathOnly = service.startsWith('/');
        const QString owner = pathOnly ? message().service() : service;
        const QString entry = pathOnly ? owner + service : service;
        owners_.addWatchedService(owner);
        if (rules_.dropsItemLate && !pathOnly) {
            const QString connection = bus_.interface()->serviceOwner(service);
            connectionOf_.insert(entry, connection);
            owners_.addWatchedService(connection);
        }
        // The host reads the item, and its menu, before it shows it.
        QDBusMessage getAll = QDBusMessage::createMethodCall(owner, address(entry).second,
                                                             "org.freedesktop.DBus.Properties", "GetAll");
        getAll << kItemInterface;
        auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(getAll), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this, [this, entry](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusMessage reply = call->reply();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                addToLog(entry + ": cannot read the item: " + reply.errorMessage());
                return;
            }
            const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().first());
            for (const char* name : {"Id", "Menu"}) {
                if (rules_.needsIdAndMenu && !properties.contains(name)) {
                    addToLog(QStringLiteral("Property org.kde.StatusNotifierItem.%1 was not found in object %2")
                                 .arg(name, entry));
                    return;
                }
            }
            if (refusesItems_) {
                addToLog(entry + ": refused");
                return;
            }
            if (properties.contains("Menu")) checkMenu(entry);
            if (rules_.readsDescriptionAtNewIcon) {
                bus_.connect(address(entry).first, address(entry).second, kItemInterface, QStringLiteral("NewIcon"),
                             this, SLOT(itemHasNewIcon()));
            }
            list(entry);
        });
    }
    void RegisterStatusNotifierHost(const QString&) { setHostPresent(true); }

private Q_SLOTS:
    // As GNOME's extension does, reads the icon's description again; an item without one gets an
    // error in the log.
    void itemHasNewIcon() {
        const QString owner = message().service();
        const QString path = message().path();
        QDBusMessage get =
            QDBusMessage::createMethodCall(owner, path, QStringLiteral("org.freedesktop.DBus.Properties"), "Get");
        get << kItemInterface << QStringLiteral("IconAccessibleDesc");
        auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this, [this, owner, path](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusMessage reply = call->reply();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                // A vanished item is no fault of the item's.
                if (reply.errorName() != QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"))
                    addToLog(QStringLiteral("Property org.kde.StatusNotifierItem.IconAccessibleDesc was not found in "
                                            "object %1%2")
                                 .arg(owner, path));
                return;
            }
            QMutexLocker lock(&mutex_);
            descriptionsRead_.append(reply.arguments().first().value<QDBusVariant>().variant().toString());
        });
    }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    static std::optional<QString> menuPath(const QDBusConnection& bus, const QString& entry) {
        QDBusMessage get = QDBusMessage::createMethodCall(address(entry).first, address(entry).second,
                                                          "org.freedesktop.DBus.Properties", "Get");
        get << kItemInterface << QStringLiteral("Menu");
        const QDBusMessage reply = bus.call(get);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
        const QString path = reply.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
        if (path.isEmpty() || path == "/") return std::nullopt;
        return path;
    }

    // Reads a layout node, (ia{sv}av), calling `child` with each child's id and properties.
    template <typename Visit>
    static void forEachChild(const QDBusArgument& node, Visit visit) {
        int id = 0;
        QVariantMap properties;
        node.beginStructure();
        node >> id >> properties;
        node.beginArray();
        while (!node.atEnd()) {
            QDBusVariant wrapped;
            node >> wrapped;
            const QDBusArgument child = wrapped.variant().value<QDBusArgument>();
            int childId = 0;
            QVariantMap childProperties;
            child.beginStructure();
            child >> childId >> childProperties;
            child.endStructure();
            visit(childId, childProperties);
        }
        node.endArray();
        node.endStructure();
    }
    static QStringList childLabels(const QDBusArgument& node) {
        QStringList labels;
        forEachChild(node, [&labels](int, const QVariantMap& properties) {
            const bool separator = properties.value("type").toString() == "separator";
            labels.append(separator ? QStringLiteral("-") : properties.value("label").toString());
        });
        return labels;
    }
    static QList<int> childIds(const QDBusArgument& node) {
        QList<int> ids;
        forEachChild(node, [&ids](int id, const QVariantMap&) { ids.append(id); });
        return ids;
    }

    // As LXQt's host does, imports the item's menu at once; a menu that cannot be read is logged.
    void checkMenu(const QString& entry) {
        const QString owner = address(entry).first;
        QDBusMessage get = QDBusMessage::createMethodCall(owner, address(entry).second,
                                                          "org.freedesktop.DBus.Properties", "Get");
        get << kItemInterface << QStringLiteral("Menu");
        auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this, [this, entry, owner](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            // An item gone meanwhile has nothing left to import.
            if (call->isError()) return;
            const QString path =
                call->reply().arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
            QDBusMessage layout = QDBusMessage::createMethodCall(owner, path, kMenuInterface, "GetLayout");
            layout << 0 << -1 << QStringList();
            auto* imported = new QDBusPendingCallWatcher(bus_.asyncCall(layout), this);
            connect(imported, &QDBusPendingCallWatcher::finished, this, [this, entry, path](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                if (done->isError())
                    addToLog(entry + ": cannot import the menu " + path + ": " + done->error().message());
            });
        });
    }

    void addToLog(const QString& line) {
        QMutexLocker lock(&mutex_);
        log_.append(line);
    }

    void list(const QString& entry) {
        {
            QMutexLocker lock(&mutex_);
            if (items_.contains(entry)) return;
            items_.append(entry);
        }
        Q_EMIT StatusNotifierItemRegistered(entry);
    }

    void ownerGone(const QString& owner) {
        if (rules_.dropsItemLate) {
            for (auto at = connectionOf_.cbegin(); at != connectionOf_.cend(); ++at) {
                if (at.key() != owner && at.value() != owner) continue;
                const QString entry = at.key();
                if (droppingLate_.contains(entry)) {
                    addToLog(QStringLiteral("JS ERROR: TypeError: this._proxy is undefined (%1)").arg(entry));
                    continue;
                }
                droppingLate_.insert(entry);
                QTimer::singleShot(kLateDropMs, this, [this, entry] {
                    droppingLate_.remove(entry);
                    connectionOf_.remove(entry);
                    forget({entry});
                });
            }
        }
        QStringList gone;
        {
            QMutexLocker lock(&mutex_);
            for (const QString& entry : std::as_const(items_)) {
                // Those the late drop follows go when it says.
                if (connectionOf_.contains(entry)) continue;
                if (entry == owner || entry.startsWith(owner + "/")) gone.append(entry);
            }
        }
        owners_.removeWatchedService(owner);
        forget(gone);
    }

    void forget(const QStringList& gone) {
        {
            QMutexLocker lock(&mutex_);
            for (const QString& entry : gone) items_.removeAll(entry);
        }
        for (const QString& entry : gone) Q_EMIT StatusNotifierItemUnregistered(entry);
    }

    QDBusConnection bus_;
    FakeHostRules rules_;
    QDBusServiceWatcher owners_;
    mutable QMutex mutex_;
    QStringList items_;
    QStringList log_;
    QStringList descriptionsRead_;
    bool hostPresent_ = true;
    bool refusesItems_ = false;
    // Under the late drop (watcher's thread only): the connection of each item registered by a
    // bus name, and the items whose drop is on its way.
    static constexpr int kLateDropMs = 500;
    QHash<QString, QString> connectionOf_;
    QSet<QString> droppingLate_;
};
