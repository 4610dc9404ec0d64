#pragma once

#include "platform/helper_registry.h"

#include <QString>

// The simulated Mac's helper registration, from the fixture's "helper.json":
//   { "registered": true, "requiresApproval": false }
// No file, or "registered" not true: not registered. Read afresh on every call.
class SimHelperRegistry final : public HelperRegistry {
public:
    explicit SimHelperRegistry(QString folder);
    HelperRegistration registration() override;

private:
    QString folder_;
};
