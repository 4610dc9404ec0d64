#pragma once

#include "platform/helper_registry.h"

#include <QString>

// The helper runs when its socket unit is enabled for the user: a link to it in a
// "sockets.target.wants" folder of the user's systemd user configuration
// (<config home>/systemd/user) or of the system's (<etc>/systemd/user), with the unit behind the
// link present and not masked. Merely installed units do not count. There is no approval step.
class LinuxHelperRegistry final : public HelperRegistry {
public:
    LinuxHelperRegistry(QString configHome, QString etcRoot);
    HelperRegistration registration() override;

private:
    QString configHome_;
    QString etcRoot_;
};
