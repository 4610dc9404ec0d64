#pragma once

#include "ui/dynamic_color.h"

// The desktop's standard colours as our own constants, each with a light and a dark value. Views
// that draw "the system's" green, red or secondary text use these, never a desktop theme.
namespace SystemColors {

inline const DynamicColor green{srgb255(52, 199, 89), srgb255(48, 209, 88)};
inline const DynamicColor red{srgb255(255, 59, 48), srgb255(255, 69, 58)};
inline const DynamicColor orange{srgb255(255, 149, 0), srgb255(255, 159, 10)};
inline const DynamicColor yellow{srgb255(255, 204, 0), srgb255(255, 214, 10)};
// Primary text and template glyphs.
inline const DynamicColor label{grey(0.0, 0.85), grey(1.0, 1.0)};
// Secondary text and outlines.
inline const DynamicColor secondaryLabel{grey(0.0, 0.5), grey(1.0, 0.55)};
// Tertiary text: footnotes.
inline const DynamicColor tertiaryLabel{grey(0.0, 0.26), grey(1.0, 0.25)};
// Lines between the rows of a list.
inline const DynamicColor separator{grey(0.0, 0.10), grey(1.0, 0.10)};

}  // namespace SystemColors
