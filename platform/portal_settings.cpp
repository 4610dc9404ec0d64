#include "platform/portal_settings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace PortalSettings {

QVariant unwrapped(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

}  // namespace PortalSettings

PortalSettingsWatch::PortalSettingsWatch(QDBusConnection bus, QList<Key> keys, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), keys_(std::move(keys)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    hold_.setSingleShot(true);
    hold_.setInterval(kLongestHoldMs);
    connect(&settle_, &QTimer::timeout, this, &PortalSettingsWatch::passOnAnnounced);
    connect(&hold_, &QTimer::timeout, this, &PortalSettingsWatch::passOnAnnounced);
    if (!bus_.isConnected()) return;
    // The bus follows the name's owner for the change signal, but a portal that was not there when
    // the values were first asked for has them only once it appears: they are asked again then.
    // (Its owner is followed, not its registration: a portal that replaces another takes the name
    // without leaving it free in between.)
    auto* appearances = new QDBusServiceWatcher(PortalSettings::kService, bus_,
                                                QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(appearances, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (!newOwner.isEmpty()) readAll();
            });
    // The bus finds a slot's argument types by their names, and the value's type has none until
    // it is registered: without this the connection fails, unless some value was unwrapped first.
    qRegisterMetaType<QDBusVariant>();
    bus_.connect(PortalSettings::kService, PortalSettings::kPath, PortalSettings::kInterface,
                 QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    readAll();
}

bool PortalSettingsWatch::watches(const QString& group, const QString& key) const {
    return std::any_of(keys_.cbegin(), keys_.cend(),
                       [&](const Key& k) { return k.group == group && k.key == key; });
}

void PortalSettingsWatch::readAll() {
    for (const Key& key : keys_) {
        QDBusMessage read = QDBusMessage::createMethodCall(PortalSettings::kService, PortalSettings::kPath,
                                                           PortalSettings::kInterface, QStringLiteral("Read"));
        read << key.group << key.key;
        auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(read), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *finished;
            if (reply.isError()) return;
            // The portal announces a change before it answers anything after it: the answer is
            // at least as new as a change still held back.
            announced_.removeIf([&](const std::pair<Key, QVariant>& entry) {
                return entry.first.group == key.group && entry.first.key == key.key;
            });
            Q_EMIT valueChanged(key.group, key.key, PortalSettings::unwrapped(reply.value().variant()));
        });
    }
}

void PortalSettingsWatch::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (!watches(group, key)) return;
    const QVariant plain = PortalSettings::unwrapped(value.variant());
    auto same = std::find_if(announced_.begin(), announced_.end(), [&](const std::pair<Key, QVariant>& entry) {
        return entry.first.group == group && entry.first.key == key;
    });
    if (same != announced_.end()) {
        same->second = plain;
    } else {
        announced_.append({Key{group, key}, plain});
    }
    settle_.start();
    if (!hold_.isActive()) hold_.start();
}

void PortalSettingsWatch::passOnAnnounced() {
    settle_.stop();
    hold_.stop();
    const QList<std::pair<Key, QVariant>> values = std::exchange(announced_, {});
    for (const auto& [key, value] : values) Q_EMIT valueChanged(key.group, key.key, value);
}
