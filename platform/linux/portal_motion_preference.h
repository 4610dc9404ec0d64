#pragma once

#include "platform/motion_preference.h"

#include <QDBusConnection>
#include <QDBusVariant>

// Reduce Motion from the settings portal: GNOME's "enable-animations" of
// "org.gnome.desktop.interface" and KDE's "AnimationDurationFactor" of "org.kde.kdeglobals.KDE",
// each asked once (without waiting) and followed through the portal's change signal. Motion is
// allowed until, and unless, the portal answers.
class PortalMotionPreference final : public MotionPreference {
    Q_OBJECT

public:
    explicit PortalMotionPreference(QDBusConnection bus, QObject* parent = nullptr);

    bool reduceMotion() const override;

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(QDBusConnection& bus, const QString& group, const QString& key);
    void take(const QString& group, const QString& key, const QVariant& value);

    std::optional<bool> gnomeAnimations_;
    std::optional<double> kdeDurationFactor_;
};
