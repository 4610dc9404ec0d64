#include "platform/linux/portal_motion_preference.h"

#include "platform/portal_settings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kGnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeKey = QStringLiteral("enable-animations");
const QString kKdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kKdeKey = QStringLiteral("AnimationDurationFactor");

}  // namespace

PortalMotionPreference::PortalMotionPreference(QDBusConnection bus, QObject* parent)
    : MotionPreference(parent) {
    if (!bus.isConnected()) return;
    PortalSettings::connectChanges(bus, this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(bus, kGnomeGroup, kGnomeKey);
    read(bus, kKdeGroup, kKdeKey);
}

void PortalMotionPreference::read(QDBusConnection& bus, const QString& group, const QString& key) {
    QDBusMessage message = QDBusMessage::createMethodCall(PortalSettings::kService, PortalSettings::kPath,
                                                          PortalSettings::kInterface, QStringLiteral("Read"));
    message << group << key;
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, group, key](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                if (!reply.isError()) take(group, key, reply.value().variant());
            });
}

bool PortalMotionPreference::reduceMotion() const {
    return forcedByEnvironment() || reducedBySettings(gnomeAnimations_, kdeDurationFactor_);
}

void PortalMotionPreference::onSettingChanged(const QString& group, const QString& key,
                                              const QDBusVariant& value) {
    take(group, key, value.variant());
}

void PortalMotionPreference::take(const QString& group, const QString& key, const QVariant& value) {
    const QVariant plain = PortalSettings::unwrapped(value);
    const bool before = reduceMotion();
    if (group == kGnomeGroup && key == kGnomeKey) {
        gnomeAnimations_ = plain.typeId() == QMetaType::Bool ? std::optional(plain.toBool()) : std::nullopt;
    } else if (group == kKdeGroup && key == kKdeKey) {
        bool ok = false;
        const double factor = plain.toDouble(&ok);
        kdeDurationFactor_ = ok ? std::optional(factor) : std::nullopt;
    } else {
        return;
    }
    if (reduceMotion() != before) Q_EMIT changed();
}
