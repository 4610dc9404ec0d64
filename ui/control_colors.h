#pragma once

#include "ui/dynamic_color.h"

// The colours of the panel's drawn controls. Each is built once and shared.
namespace ControlColors {

// The desktop gives no accent colour we can rely on, so the controls carry their own: the
// standard blue, a shade lighter in the dark.
inline const DynamicColor accent{srgb255(0, 122, 255), srgb255(10, 132, 255)};
// The ring around the control the keyboard is on.
inline const DynamicColor focusRing{withOpacity(accent.light, 0.5), withOpacity(accent.dark, 0.6)};

inline const DynamicColor sliderTrack{grey(0.0, 0.10), grey(1.0, 0.08)};
inline const DynamicColor sliderTick{grey(0.0, 0.22), grey(1.0, 0.14)};
inline const DynamicColor sliderKnob{grey(1.0), grey(0.88)};
inline const DynamicColor sliderKnobBorder{grey(0.0, 0.08), grey(0.0, 0.10)};
inline const DynamicColor sliderKnobShadow{grey(0.0, 0.22), grey(0.0, 0.22)};

inline const DynamicColor switchTrack{grey(0.0, 0.12), grey(1.0, 0.09)};
inline const DynamicColor switchKnobOff{grey(1.0), grey(0.875)};
inline const DynamicColor switchKnobOn{grey(1.0), grey(0.95)};
inline const DynamicColor switchKnobTintOn{grey(0.0, 0.0), srgb255(10, 132, 255, 0.10)};
inline const DynamicColor switchKnobBorder{grey(0.0, 0.06), grey(0.0, 0.08)};
inline const DynamicColor switchKnobShadow{grey(0.0, 0.16), grey(0.0, 0.16)};

// Qt's own pickers, sliders and buttons, by their palette roles: the window, the base of fields and
// lists and its alternate rows, the buttons, the bevel's shades from light to dark, and the text
// on the accent.
inline const DynamicColor qtWindow{grey(0.93), grey(0.16)};
inline const DynamicColor qtBase{grey(1.0), grey(0.12)};
inline const DynamicColor qtAlternateBase{grey(0.96), grey(0.18)};
inline const DynamicColor qtButton{grey(0.98), grey(0.30)};
inline const DynamicColor qtLight{grey(1.0), grey(0.40)};
inline const DynamicColor qtMidlight{grey(0.90), grey(0.34)};
inline const DynamicColor qtMid{grey(0.75), grey(0.22)};
inline const DynamicColor qtDark{grey(0.60), grey(0.08)};
inline const QColor onAccent = grey(1.0);

// Half opacity for a disabled control.
constexpr double kDisabledOpacity = 0.5;

}  // namespace ControlColors
