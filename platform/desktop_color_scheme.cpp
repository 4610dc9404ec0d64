/*
 * Turns the portal's colour-scheme values into an optional dark preference: PortalSettingsWatch
 * signals a value, takePortalValue decodes and stores it, and `changed` goes out only when the
 * stored answer differs.
 */
#include "platform/desktop_color_scheme.h"

#include "platform/portal_settings.h"

namespace {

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
    // Without a bus no watch is made, so no value arrives from the portal.
    if (!bus.isConnected()) return;
    auto* portal = new PortalSettingsWatch(bus, {{kGroup, kKey}}, this);
    connect(portal, &PortalSettingsWatch::valueChanged, this,
            [this](const QString&, const QString&, const QVariant& value) { takePortalValue(value); });
}

std::optional<bool> DesktopColorScheme::prefersDarkFromPortal(const QVariant& value) {
    const QVariant plain = PortalSettings::unwrapped(value);
    bool ok = false;
    const uint scheme = plain.toUInt(&ok);
    if (!ok) return std::nullopt;
    if (scheme == kPrefersDark) return true;
    if (scheme == kPrefersLight) return false;
    return std::nullopt;
}

void DesktopColorScheme::takePortalValue(const QVariant& value) {
    const std::optional<bool> dark = prefersDarkFromPortal(value);
    // Optionals are compared, so going from dark to no preference also counts as a change.
    if (dark == prefersDark_) return;
    // Stored before the signal, so a slot that calls prefersDark() reads the new value.
    prefersDark_ = dark;
    Q_EMIT changed();
}
