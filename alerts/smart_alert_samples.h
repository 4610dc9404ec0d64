#pragma once

#include "settings/smart_alert.h"

// The preview cards of the "--testalert" switch.
namespace SmartAlertSamples {

// A preview card by name ("low", "heat", "critical", "device", "device-critical", "full", "sleep",
// "health", "wideawake"); any other name gives the charge-protect card.
SmartAlert sample(const QString& name);

}  // namespace SmartAlertSamples
