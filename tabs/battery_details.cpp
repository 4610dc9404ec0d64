/*
 * Settles the section's opening state, with render mode overriding the stored flag.
 */
#include "tabs/battery_details.h"

namespace BatteryDetails {

bool opensExpanded(std::optional<bool> stored, bool renderMode) {
    return renderMode || stored.value_or(false);
}

}  // namespace BatteryDetails
