#pragma once

#include <QSizeF>

#include <optional>

// The arithmetic of the panel's drawn slider and switch, apart from their widgets.

// A closed range of reals; `lower` may equal `upper` (an empty range).
struct SliderRange {
    double lower = 0;
    double upper = 1;
    bool operator==(const SliderRange&) const = default;
};

namespace PanelSliderRules {

constexpr double kKnobWidth = 20;
// The knob's height, and so the drawing band's: 16 on slim systems, 20 before.
constexpr double kSlimKnobHeight = 16;
constexpr double kRoundKnobHeight = 20;
constexpr double kBandTop = 6;  // the band starts this far below the control's top
constexpr double kTrackHeight = 6;
constexpr double kMinimumFill = 6;
constexpr double kTickDot = 2;
constexpr int kFewestTicks = 2;
constexpr int kMostTicks = 24;
// Without a step an arrow key moves by this fraction of the range.
constexpr double kKeyFractionWithoutStep = 1.0 / 20;

double knobHeight(bool slim);
// The whole control: the band plus 6 above and below.
double controlHeight(bool slim);
// How far the knob's left edge travels across a control `width` wide.
double travel(double width);
// Where `value` sits in the range, 0 to 1; 0 for an empty range.
double fraction(double value, SliderRange range);
// Width of the filled part of the track.
double fillWidth(double value, SliderRange range, double width);
// Number of tick dots: the grid positions when there are 2 to 24 of them, else 0.
int tickCount(SliderRange range, double step);
// Left edge of tick `index` of `count`.
double tickX(int index, int count, double width);
// Snaps onto the step grid from the lower bound (halves away from zero), never above upper.
double snapped(double value, SliderRange range, double step);
// The value for a pointer at `x` in a control `width` wide; nothing when the knob cannot travel
// or the result equals `current` (nothing to write).
std::optional<double> valueForDrag(double x, double width, double current, SliderRange range, double step);
// The value after one arrow key press (`direction` +1 right or up, -1 left or down).
double valueForKey(double current, int direction, SliderRange range, double step);

}  // namespace PanelSliderRules

// The switch's control sizes, as the panel's views name them.
enum class ControlSize { Mini, Small, Regular, Large, ExtraLarge };

struct PanelSwitchMetrics {
    QSizeF track;
    QSizeF knob;
    double inset = 0;  // gap between the knob and the track's ends

    bool operator==(const PanelSwitchMetrics&) const = default;

    // The geometry for a control size on a system of `majorVersion` (slim from 26 on).
    static PanelSwitchMetrics forSize(ControlSize size, int majorVersion);
    // The knob's width, wider while the switch is held down (by 12 %, at least 2).
    double knobWidth(bool pressed) const;
    // The knob's left edge from the track's left end.
    double knobX(bool isOn, bool pressed) const;
};

// The first major version whose controls take the slim shape.
constexpr int kSlimControlsMajor = 26;
