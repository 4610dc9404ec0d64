/*
 * Keeps one status item on the bus and tracks whether a host shows it. publish() claims the bus
 * name, exports the menu and the item, subscribes to the watcher's signals and then registers.
 * Replies and signals lead to setState(), the one place that changes registered_ and hostPresent_
 * and emits aliveChanged. Once set, removed_ is not reset, so a removed item stays off the bus for
 * good.
 */
#include "platform/linux/sni_status_item.h"

#include "platform/linux/sni_item_adaptor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <atomic>

namespace {

// Rebuilt items take a fresh bus name, so a host never mixes the old item up with the new one.
QString nextServiceName() {
    // Atomic, so items made on different threads still get different numbers. The first is 1,
    // giving a name that ends in "-4321-1" for process 4321.
    static std::atomic<int> counter = 0;
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

// Of the signals, just those marked Q_SCRIPTABLE go out, so the menu's `opened` stays inside the
// program.
constexpr auto kExported = QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots |
                           QDBusConnection::ExportScriptableSignals;

}  // namespace

SniStatusItem::SniStatusItem(QDBusConnection bus, const QString& id, const QString& title, QObject* parent)
    : StatusItem(parent),
      bus_(std::move(bus)),
      serviceName_(nextServiceName()),
      adaptor_(new SniItemAdaptor(id, title, this)),
      menu_(new SniMenuAdaptor(this)),
      watcherWatch_(Sni::kWatcherService, bus_,
                    QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration) {
    Sni::registerTypes();
    // Queued, so receivers of `activated` run from the event loop and not inside the adaptor's
    // emission.
    connect(
        adaptor_, &SniItemAdaptor::activationRequested, this,
        [this](int x, int y) {
            // Hosts that cannot tell the click's place send (0, 0).
            const bool placed = x != 0 || y != 0;
            Q_EMIT activated(placed ? std::optional<QPoint>(QPoint(x, y)) : std::nullopt);
        },
        Qt::QueuedConnection);
    // The host shows the menu on a click on the item, so the pointer is on the item then; only X11
    // tells the pointer's place outside the program's own windows.
    connect(menu_, &SniMenuAdaptor::opened, this, [this] {
        const bool x11 = QGuiApplication::platformName() == QStringLiteral("xcb");
        Q_EMIT menuOpened(x11 ? std::optional<QPoint>(QCursor::pos()) : std::nullopt);
    });
    connect(&watcherWatch_, &QDBusServiceWatcher::serviceRegistered, this, [this] { watcherAppeared(); });
    connect(&watcherWatch_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { watcherVanished(); });
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SniStatusItem::leaveBeforeTheEnd);
    // This comes last, with the types registered and the signals connected, because a host or
    // watcher may react as soon as the item is on the bus.
    publish();
}

SniStatusItem::~SniStatusItem() {
    // The item can be deleted while leaveBeforeTheEnd() waits in its nested loop. This ends that
    // wait, and the QPointer there keeps it from touching the deleted item.
    if (leaving_) leaving_->quit();
    if (!published_ || removed_) return;
    unpublish();
}

void SniStatusItem::leaveBeforeTheEnd() {
    if (removed_ || !published_ || leaving_) return;
    // Read before the removal, which clears registered_. An item the watcher did not list would
    // get no unregistration to wait for.
    const bool listed = registered_;
    removeFromStatusBar();
    if (!listed || !bus_.isConnected()) return;
    QEventLoop leaving;
    leaving_ = &leaving;
    const QPointer<SniStatusItem> self(this);
    // The upper limit of the wait, which onItemUnregistered(), watcherVanished() or the destructor
    // can end sooner. The loop is the timer's context, so a late timeout cannot reach a loop that
    // is gone.
    QTimer::singleShot(kLeaveWaitMs, &leaving, &QEventLoop::quit);
    leaving.exec(QEventLoop::ExcludeUserInputEvents);
    if (self) leaving_ = nullptr;
}

void SniStatusItem::unpublish() {
    bus_.unregisterObject(Sni::kItemPath);
    bus_.unregisterObject(DBusMenu::kPath);
    bus_.unregisterService(serviceName_);
}

SniPixmaps SniStatusItem::pixmapsFor(const QList<QImage>& images) {
    SniPixmaps pixmaps;
    for (const QImage& image : images) {
        if (!image.isNull()) pixmaps.append(Sni::pixmap(image));
    }
    return pixmaps;
}

void SniStatusItem::setPictures(const QList<QImage>& squares) {
    // The host fetches the pictures again at every announcement: announce only new pictures, or
    // the same ones described anew.
    SniPixmaps pixmaps = pixmapsFor(squares);
    if (!pixmaps_.isEmpty() && pixmaps == pixmaps_ && description_ == adaptor_->accessibleDescription()) return;
    pixmaps_ = std::move(pixmaps);
    adaptor_->setIcon(pixmaps_, description_);
}

void SniStatusItem::setAccessibleDescription(const QString& text) {
    // Only stored: the next setPictures() sees that it differs from the adaptor's text and sends
    // it even with unchanged pictures.
    description_ = text;
}

void SniStatusItem::setLabel(const QString& text) {
    adaptor_->setLabel(text);
}

void SniStatusItem::setToolTip(const QString& title, const QString& text) {
    const SniToolTip current = adaptor_->toolTip();
    if (current.title == title && current.text == text) return;
    adaptor_->setToolTip(SniToolTip{QString(), SniPixmaps(), title, text});
}

void SniStatusItem::setVisible(bool visible) {
    adaptor_->setVisible(visible);
}

bool SniStatusItem::isVisible() const {
    return adaptor_->isVisible();
}

bool SniStatusItem::isAlive() const {
    return !removed_ && registered_ && hostPresent_;
}

StatusItem::Absence SniStatusItem::absence() const {
    return hostPresent_ && !registered_ ? Absence::leftOutByHost : Absence::noHost;
}

void SniStatusItem::setMenu(const QList<StatusMenuEntry>& entries) {
    StatusItem::setMenu(entries);
    menu_->setEntries(entries);
}

void SniStatusItem::removeFromStatusBar() {
    if (removed_) return;
    // Set before setState(), so isAlive() is false both before and after the change there, and a
    // removal emits no aliveChanged.
    removed_ = true;
    if (published_) unpublish();
    setState(false, hostPresent_);
}

void SniStatusItem::verify() {
    if (removed_ || !published_) return;
    queryWatcher();
}

void SniStatusItem::publish() {
    if (!bus_.isConnected()) return;
    // Each failure below takes back the steps before it, so published_ is set only once the name
    // and both objects are in place.
    if (!bus_.registerService(serviceName_)) return;
    // The menu first: a host reads the item's `Menu` as soon as it learns of the item.
    if (!bus_.registerObject(DBusMenu::kPath, menu_, kExported)) {
        bus_.unregisterService(serviceName_);
        return;
    }
    if (!bus_.registerObject(Sni::kItemPath, adaptor_, kExported)) {
        bus_.unregisterObject(DBusMenu::kPath);
        bus_.unregisterService(serviceName_);
        return;
    }
    published_ = true;
    // Subscribed before registering, so the signal of this item's own listing is not missed.
    const auto listen = [this](const char* signal, const char* slot) {
        bus_.connect(Sni::kWatcherService, Sni::kWatcherPath, Sni::kWatcherInterface, QLatin1String(signal),
                     this, slot);
    };
    listen("StatusNotifierHostRegistered", SLOT(onHostRegistered()));
    listen("StatusNotifierHostUnregistered", SLOT(onHostUnregistered()));
    listen("StatusNotifierItemRegistered", SLOT(onItemRegistered(QString)));
    listen("StatusNotifierItemUnregistered", SLOT(onItemUnregistered(QString)));
    registerWithWatcher();
}

void SniStatusItem::registerWithWatcher() {
    if (removed_ || !published_) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Sni::kWatcherService, Sni::kWatcherPath, Sni::kWatcherInterface,
                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    // As a child of the item the pending call goes with it, so the handler does not run on a
    // deleted item.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        // Refused or not, the watcher tells whether a host lists the item.
        if (finished->isError()) setState(false, hostPresent_);
        queryWatcher();
    });
}

void SniStatusItem::queryWatcher() {
    // GetAll brings the item list and the host flag in one reply, so the two are read together.
    QDBusMessage call = QDBusMessage::createMethodCall(Sni::kWatcherService, Sni::kWatcherPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("GetAll"));
    call << Sni::kWatcherInterface;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *finished;
        if (reply.isError()) {
            setState(false, false);
            return;
        }
        const QVariantMap properties = reply.value();
        const QStringList items =
            properties.value(QStringLiteral("RegisteredStatusNotifierItems")).toStringList();
        const bool listed =
            std::any_of(items.cbegin(), items.cend(), [this](const QString& entry) { return isOwnEntry(entry); });
        // The item may have been removed while the reply was under way; an old listing must not
        // count then.
        setState(listed && !removed_,
                 properties.value(QStringLiteral("IsStatusNotifierHostRegistered")).toBool());
    });
}

void SniStatusItem::watcherAppeared() {
    registerWithWatcher();
}

void SniStatusItem::watcherVanished() {
    setState(false, false);
    // With the watcher gone no unregistration signal will come from it, so a running wait ends
    // here.
    if (leaving_) leaving_->quit();
}

bool SniStatusItem::isOwnEntry(const QString& entry) const {
    const QString own = bus_.baseService();
    // The slash keeps a name ending in "-42-1" from matching an entry of the item whose name ends
    // in "-42-10".
    return entry == serviceName_ || entry.startsWith(serviceName_ + "/") || entry == own ||
           entry.startsWith(own + "/");
}

void SniStatusItem::onItemRegistered(const QString& service) {
    // A host may read the item before its watcher lists it: the listing comes later.
    if (!removed_ && isOwnEntry(service)) queryWatcher();
}

void SniStatusItem::onItemUnregistered(const QString& service) {
    if (service != serviceName_ && !service.startsWith(serviceName_ + "/")) return;
    setState(false, hostPresent_);
    if (leaving_) leaving_->quit();
}

void SniStatusItem::onHostRegistered() {
    // The listing is kept as it was, so an item listed before any host came turns alive here.
    setState(registered_, true);
}

void SniStatusItem::onHostUnregistered() {
    // Another host may still be there: ask.
    queryWatcher();
}

void SniStatusItem::setState(bool registered, bool hostPresent) {
    // Compared before and after, so repeats are silent: for an item not removed, going from (true,
    // false) to (true, true) emits true, and a second (true, true) emits nothing.
    const bool wasAlive = isAlive();
    registered_ = registered;
    hostPresent_ = hostPresent;
    if (isAlive() != wasAlive) Q_EMIT aliveChanged(isAlive());
}
