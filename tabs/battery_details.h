#pragma once

#include <optional>

// The Mac tab's battery details section: whether it opens expanded.
namespace BatteryDetails {

// The Boolean setting that remembers the section open; the section writes each change back to it.
constexpr const char* kExpandedKey = "batteryDetailsExpanded";

// Open when it was left open (`stored`: the flag under "batteryDetailsExpanded", none when absent
// or not a Boolean) and always in the render modes, which show every section.
bool opensExpanded(std::optional<bool> stored, bool renderMode);

}  // namespace BatteryDetails
