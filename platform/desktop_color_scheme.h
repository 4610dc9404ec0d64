#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <optional>

// Whether the desktop prefers dark colours: the settings portal's "color-scheme" of the
// "org.freedesktop.appearance" group, asked once (without waiting) and then followed through the
// portal's change signal. Unknown until the portal answers, without a portal, and when the user
// states no preference.
class DesktopColorScheme : public QObject {
    Q_OBJECT

public:
    // The session's, asking the portal on the session bus.
    static DesktopColorScheme& shared();
    explicit DesktopColorScheme(QDBusConnection bus, QObject* parent = nullptr);

    std::optional<bool> prefersDark() const { return prefersDark_; }

    // The portal's value: 1 prefers dark, 2 prefers light, anything else states no preference.
    static std::optional<bool> prefersDarkFromPortal(const QVariant& value);
    // Takes the portal's value as its answer or its change signal brings it; tells `changed` when
    // the preference moves.
    void takePortalValue(const QVariant& value);

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    std::optional<bool> prefersDark_;
};
