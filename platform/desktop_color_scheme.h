#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// Whether the desktop prefers dark colours: the settings portal's "color-scheme" of the
// "org.freedesktop.appearance" group, asked without waiting and followed for as long as this lives
// (see PortalSettingsWatch: a portal that appears later is asked then, and a burst of switches is
// told once). Unknown until the portal answers, without a portal, and when the user states no
// preference.
class DesktopColorScheme : public QObject {
    Q_OBJECT

public:
    // The session's, asking the portal on the session bus.
    static DesktopColorScheme& shared();
    explicit DesktopColorScheme(QDBusConnection bus, QObject* parent = nullptr);

    std::optional<bool> prefersDark() const { return prefersDark_; }

    // The portal's value: 1 prefers dark, 2 prefers light, anything else states no preference.
    static std::optional<bool> prefersDarkFromPortal(const QVariant& value);
    // Takes the portal's value as its answer or its change signal brings it; tells `changed` at once
    // when the preference moves.
    void takePortalValue(const QVariant& value);

Q_SIGNALS:
    void changed();

private:
    std::optional<bool> prefersDark_;
};
