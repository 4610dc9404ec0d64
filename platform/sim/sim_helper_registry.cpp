/*
 * Maps two fixture flags to a registration state. "registered" is tested first, so
 * "requiresApproval" counts only for a registered helper; a flag that is not a Boolean reads as
 * false.
 */
#include "platform/sim/sim_helper_registry.h"

#include "platform/sim/sim_fixture.h"

SimHelperRegistry::SimHelperRegistry(QString folder) : folder_(std::move(folder)) {}

HelperRegistration SimHelperRegistry::registration() {
    const auto file = SimFixture::readObject(folder_, "helper.json");
    if (!file || !file->value("registered").toBool(false)) return HelperRegistration::NotRegistered;
    if (file->value("requiresApproval").toBool(false)) return HelperRegistration::RequiresApproval;
    return HelperRegistration::Enabled;
}
