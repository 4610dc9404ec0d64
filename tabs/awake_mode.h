#pragma once

#include <optional>

// The stay-awake modes: the display kept awake while the lid is open (Keep Awake), or the whole
// machine with its lid closed (Wide Awake). Off is the absence of a mode.
enum class AwakeMode { screen, lidClosed };

using OptionalAwakeMode = std::optional<AwakeMode>;
