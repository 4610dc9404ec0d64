#include "platform/desktop_color_scheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
constexpr uint kPrefersDark = 1;
constexpr uint kPrefersLight = 2;

// The portal's Read wraps the value in one variant more than its change signal does.
QVariant unwrapped(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

}  // namespace

DesktopColorScheme& DesktopColorScheme::shared() {
    static DesktopColorScheme* scheme = new DesktopColorScheme(QDBusConnection::sessionBus());
    return *scheme;
}

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QObject* parent) : QObject(parent) {
    if (!bus.isConnected()) return;
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                       QStringLiteral("Read"));
    read << kGroup << kKey;
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (!reply.isError()) take(reply.value().variant());
    });
}

std::optional<bool> DesktopColorScheme::prefersDarkFromPortal(const QVariant& value) {
    const QVariant plain = unwrapped(value);
    bool ok = false;
    const uint scheme = plain.toUInt(&ok);
    if (!ok) return std::nullopt;
    if (scheme == kPrefersDark) return true;
    if (scheme == kPrefersLight) return false;
    return std::nullopt;
}

void DesktopColorScheme::onSettingChanged(const QString& group, const QString& key,
                                          const QDBusVariant& value) {
    if (group != kGroup || key != kKey) return;
    take(value.variant());
}

void DesktopColorScheme::take(const QVariant& value) {
    const std::optional<bool> dark = prefersDarkFromPortal(value);
    if (dark == prefersDark_) return;
    prefersDark_ = dark;
    Q_EMIT changed();
}
