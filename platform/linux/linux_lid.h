#pragma once

#include "platform/lid.h"

#include <QVariantMap>

// The lid on Linux: UPower's "LidIsPresent" and "LidIsClosed", or, when UPower does not answer,
// logind's "LidClosed". Changes come from both daemons' property-change signals; only the owners of
// their names are listened to.
class LinuxLid final : public Lid {
    Q_OBJECT

public:
    explicit LinuxLid(QObject* parent = nullptr);

    std::optional<PropertyValue> clamshellState() override;
    bool watch() override;

    // UPower's answer from its daemon properties: nothing without a lid or without the flags.
    static std::optional<bool> closedFromUPower(const QVariantMap& daemon);

private Q_SLOTS:
    void onProperties(const QString& interface, const QVariantMap& values, const QStringList& invalidated);

private:
    bool isWatching_ = false;
};
