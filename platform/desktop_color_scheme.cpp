#include "platform/desktop_color_scheme.h"

#include "platform/portal_settings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

using PortalSettings::unwrapped;
const QString& kPortalService = PortalSettings::kService;
const QString& kPortalPath = PortalSettings::kPath;
const QString& kSettingsInterface = PortalSettings::kInterface;
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
constexpr uint kPrefersDark = 1;
constexpr uint kPrefersLight = 2;

}  // namespace

DesktopColorScheme& DesktopColorScheme::shared() {
    static DesktopColorScheme* scheme = new DesktopColorScheme(QDBusConnection::sessionBus());
    return *scheme;
}

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QObject* parent) : QObject(parent) {
    if (!bus.isConnected()) return;
    PortalSettings::connectChanges(bus, this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                       QStringLiteral("Read"));
    read << kGroup << kKey;
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (!reply.isError()) takePortalValue(reply.value().variant());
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
    takePortalValue(value.variant());
}

void DesktopColorScheme::takePortalValue(const QVariant& value) {
    const std::optional<bool> dark = prefersDarkFromPortal(value);
    if (dark == prefersDark_) return;
    prefersDark_ = dark;
    Q_EMIT changed();
}
