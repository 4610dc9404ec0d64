/*
 * Pure arithmetic that turns a slider's value into pixel positions and pointer or key input back
 * into values, and that gives a switch its track and knob geometry. No function keeps state, so
 * the caller passes value, range, step and width each time. Drawing builds on travel() and
 * fraction(); with a step set, drag and key input both pass through snapped() and so land on the
 * same grid.
 */
#include "ui/panel_control_rules.h"

#include "battery/rounding.h"

#include <algorithm>
#include <cmath>

namespace PanelSliderRules {

double knobHeight(bool slim) {
    return slim ? kSlimKnobHeight : kRoundKnobHeight;
}

double controlHeight(bool slim) {
    return knobHeight(slim) + 2 * kBandTop;
}

double travel(double width) {
    return std::max(width - kKnobWidth, 0.0);
}

double fraction(double value, SliderRange range) {
    const double span = range.upper - range.lower;
    // Returning here keeps the division away from zero and std::clamp away from reversed bounds.
    if (span <= 0) return 0;
    return (std::clamp(value, range.lower, range.upper) - range.lower) / span;
}

double fillWidth(double value, SliderRange range, double width) {
    // The fill ends under the knob's centre: halfway in a 200 wide control gives 10 + 0.5 * 180 =
    // 100.
    return std::max(kKnobWidth / 2 + fraction(value, range) * travel(width), kMinimumFill);
}

int tickCount(SliderRange range, double step) {
    if (step <= 0) return 0;
    // Rounding absorbs division error: 0.3 / 0.1 comes out just below 3, and truncating it would
    // lose a tick.
    const double positions = roundHalfAwayFromZero((range.upper - range.lower) / step) + 1;
    // Tested while still a double, so a huge count from a tiny step does not reach the int cast.
    if (positions < kFewestTicks || positions > kMostTicks) return 0;
    return static_cast<int>(positions);
}

double tickX(int index, int count, double width) {
    if (count < 2) return kKnobWidth / 2 - kTickDot / 2;
    return travel(width) * index / (count - 1) + (kKnobWidth / 2 - kTickDot / 2);
}

double snapped(double value, SliderRange range, double step) {
    if (step <= 0) return value;
    const double grid = range.lower + roundHalfAwayFromZero((value - range.lower) / step) * step;
    // With 0 to 10 and step 4, the value 10 rounds to 12 and is cut back to 10, so the upper bound
    // stays reachable off the grid.
    return std::min(grid, range.upper);
}

std::optional<double> valueForDrag(double x, double width, double current, SliderRange range, double step) {
    const double span = travel(width);
    if (span <= 0) return std::nullopt;
    // The pointer stands for the knob's centre, hence the half knob: x = 100 in a width of 200
    // gives 90 / 180, the middle of the range.
    double value = range.lower + (range.upper - range.lower) * (x - kKnobWidth / 2) / span;
    value = std::clamp(value, range.lower, std::max(range.lower, range.upper));
    value = snapped(value, range, step);
    if (value == current) return std::nullopt;
    return value;
}

double valueForKey(double current, int direction, SliderRange range, double step) {
    const double sign = direction < 0 ? -1 : 1;
    if (step > 0) {
        double value = std::max(range.lower, current + sign * step);
        value = std::min(value, range.upper);
        // Snapping after the move brings an off-grid value back: with 0 to 10 and step 4, left
        // from 10 gives 6, then 8.
        return std::min(snapped(value, range, step), range.upper);
    }
    const double value = current + sign * (range.upper - range.lower) * kKeyFractionWithoutStep;
    return std::clamp(value, range.lower, std::max(range.lower, range.upper));
}

}  // namespace PanelSliderRules

PanelSwitchMetrics PanelSwitchMetrics::forSize(ControlSize size, int majorVersion) {
    const bool slim = majorVersion >= kSlimControlsMajor;
    switch (size) {
        case ControlSize::Mini:
            return slim ? PanelSwitchMetrics{{36, 16}, {21, 13}, 1.5}
                        : PanelSwitchMetrics{{26, 15}, {13, 13}, 1};
        case ControlSize::Small:
            return slim ? PanelSwitchMetrics{{44, 20}, {26, 16}, 2}
                        : PanelSwitchMetrics{{32, 18}, {16, 16}, 1};
        case ControlSize::Regular:
        case ControlSize::Large:
        case ControlSize::ExtraLarge:
            break;
    }
    return slim ? PanelSwitchMetrics{{54, 24}, {32, 20}, 2} : PanelSwitchMetrics{{38, 22}, {20, 20}, 1};
}

double PanelSwitchMetrics::knobWidth(bool pressed) const {
    constexpr double kPressedGrowth = 0.12;
    constexpr double kLeastGrowth = 2;
    if (!pressed) return knob.width();
    return knob.width() + std::max(kPressedGrowth * knob.width(), kLeastGrowth);
}

double PanelSwitchMetrics::knobX(bool isOn, bool pressed) const {
    // Travel shrinks as the knob grows, which holds the gap at the on end: with track 54, knob 32
    // and inset 2 the knob spans 20 to 52, and 16.16 to 52 while pressed.
    const double travel = track.width() - knobWidth(pressed) - 2 * inset;
    return inset + (isOn ? travel : 0);
}
