/*
 * Works out the reduced-motion preference from the environment and two desktop settings. The
 * constructor starts a PortalSettingsWatch that reports values to take, which stores them;
 * reduceMotion combines them anew on each call.
 */
#include "platform/linux/portal_motion_preference.h"

#include "platform/portal_settings.h"

namespace {

const QString kGnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeKey = QStringLiteral("enable-animations");
const QString kKdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kKdeKey = QStringLiteral("AnimationDurationFactor");

}  // namespace

PortalMotionPreference::PortalMotionPreference(QDBusConnection bus, QObject* parent)
    : MotionPreference(parent) {
    // Without a bus both settings stay unset, and reduceMotion still honours the environment.
    if (!bus.isConnected()) return;
    auto* portal = new PortalSettingsWatch(bus, {{kGnomeGroup, kGnomeKey}, {kKdeGroup, kKdeKey}}, this);
    connect(portal, &PortalSettingsWatch::valueChanged, this, &PortalMotionPreference::take);
}

bool PortalMotionPreference::reduceMotion() const {
    return forcedByEnvironment() || reducedBySettings(gnomeAnimations_, kdeDurationFactor_);
}

void PortalMotionPreference::take(const QString& group, const QString& key, const QVariant& value) {
    // Noted before the new value is stored, so that changed is emitted only when the combined
    // answer differs, not on each report from the portal.
    const bool before = reduceMotion();
    if (group == kGnomeGroup && key == kGnomeKey) {
        // A value of another type clears the setting, so an outdated answer does not stay in
        // force.
        gnomeAnimations_ = value.typeId() == QMetaType::Bool ? std::optional(value.toBool()) : std::nullopt;
    } else if (group == kKdeGroup && key == kKdeKey) {
        bool ok = false;
        const double factor = value.toDouble(&ok);
        kdeDurationFactor_ = ok ? std::optional(factor) : std::nullopt;
    } else {
        return;
    }
    if (reduceMotion() != before) Q_EMIT changed();
}
