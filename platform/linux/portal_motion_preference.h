#pragma once

#include "platform/motion_preference.h"

#include <QDBusConnection>

// Reduce Motion from the settings portal: GNOME's "enable-animations" of
// "org.gnome.desktop.interface" and KDE's "AnimationDurationFactor" of "org.kde.kdeglobals.KDE",
// asked without waiting and followed for as long as this lives (see PortalSettingsWatch). Motion
// is allowed until, and unless, the portal answers.
class PortalMotionPreference final : public MotionPreference {
    Q_OBJECT

public:
    explicit PortalMotionPreference(QDBusConnection bus, QObject* parent = nullptr);

    bool reduceMotion() const override;

private:
    void take(const QString& group, const QString& key, const QVariant& value);

    std::optional<bool> gnomeAnimations_;
    std::optional<double> kdeDurationFactor_;
};
