/*
 * Checks the panel's slider and switch, first the plain functions that do their arithmetic and
 * then the widgets themselves. The slider's rules turn pointer positions and arrow keys into
 * values within a range; the switch's metrics give its sizes for each system version and control
 * size. The widget tests send events directly, which are handled before the call returns, so the
 * results can be checked on the next line. Both controls are also read through Qt's accessibility
 * interface, as assistive tools would see them.
 */
#include "platform/platform_version.h"
#include "ui/panel_control_rules.h"
#include "ui/panel_slider.h"
#include "ui/panel_switch.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace {

using namespace PanelSliderRules;

const SliderRange kPercent{0, 100};

TEST(PanelSliderRulesTest, TickDots) {
    struct Case {
        SliderRange range;
        double step;
        int ticks;
    };
    // The count includes both ends: 0 to 100 in steps of 25 gives 5 dots. Up to 24 dots are shown
    // and 25 are not, as the ranges 0 to 23 and 0 to 24 show, so steps of 1 percent get none. A
    // step of 0 or less means there is no grid.
    const Case cases[] = {
        {kPercent, 25, 5}, {kPercent, 1, 0},   {kPercent, 0, 0}, {kPercent, -5, 0},
        {{0, 1}, 1, 2},    {{50, 100}, 5, 11}, {{0, 23}, 1, 24}, {{0, 24}, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tickCount(c.range, c.step), c.ticks) << c.range.upper << "/" << c.step;
    // Under the knob's centre for each grid value: 9 at the left end, travel + 9 at the right.
    EXPECT_EQ(tickX(0, 5, 220), 9);
    // The knob is 20 wide, so in a width of 220 it travels 200. The last of 5 dots is at 200 + 9,
    // and the middle one at 200 * 2 / 4 + 9 = 109.
    EXPECT_EQ(tickX(4, 5, 220), 209);
    EXPECT_EQ(tickX(2, 5, 220), 109);
}

TEST(PanelSliderRulesTest, FillAndFraction) {
    EXPECT_EQ(fraction(50, kPercent), 0.5);
    // Values beyond the range are cut to its end, and an empty range gives 0 where a plain
    // division would be 0 by 0.
    EXPECT_EQ(fraction(150, kPercent), 1);
    EXPECT_EQ(fraction(5, {5, 5}), 0);  // an empty range
    // The fill ends under the knob's centre, half a knob plus the travelled part: 10 + 0 at the
    // bottom and 10 + 200 at the top.
    EXPECT_EQ(fillWidth(0, kPercent, 220), 10);
    EXPECT_EQ(fillWidth(100, kPercent, 220), 210);
    EXPECT_EQ(fillWidth(0, kPercent, 0), 10);  // half a knob even without travel
    EXPECT_EQ(controlHeight(true), 28);
    EXPECT_EQ(controlHeight(false), 32);
}

TEST(PanelSliderRulesTest, DraggingMapsThePointerOntoTheRange) {
    struct Case {
        const char* name;
        double x;
        double width;
        double current;
        double step;
        std::optional<double> written;
    };
    // The value follows from (x - 10) / (width - 20), so 110 in a width of 220 is 0.5, or 50. With
    // a step of 25, 37 is 1.48 steps and goes down to 25, 38 is 1.52 steps and goes up to 50, and
    // 12.5 is exactly half a step and goes up to 25. No value comes back if nothing would change,
    // or if the width leaves the knob no travel to divide by.
    const Case cases[] = {
        {"far left", -40, 220, 50, 0, 0},
        {"far right", 500, 220, 50, 0, 100},
        {"middle", 110, 220, 0, 0, 50},
        {"nearer grid value below", 10 + 200 * 0.37, 220, 0, 25, 25},
        {"nearer grid value above", 10 + 200 * 0.38, 220, 0, 25, 50},
        {"half a step rounds away from zero", 10 + 200 * 0.125, 220, 0, 25, 25},
        {"same value writes nothing", 110, 220, 50, 0, std::nullopt},
        {"knob cannot travel", 10, 20, 50, 0, std::nullopt},
        {"narrower than the knob", 5, 12, 50, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valueForDrag(c.x, c.width, c.current, kPercent, c.step), c.written) << c.name;
    }
    // A grid that does not end on the upper bound is capped there.
    EXPECT_EQ(valueForDrag(500, 220, 0, {0, 10}, 4), 10);
}

TEST(PanelSliderRulesTest, ArrowKeys) {
    struct Case {
        const char* name;
        double current;
        int direction;
        SliderRange range;
        double step;
        double expected;
    };
    // Without a step a key moves by a twentieth of the range, here 5. With one, the result lies on
    // the grid: 60 + 25 is 85, whose nearest grid value is 75. Results outside the range are cut
    // to it, so 10 - 20 in a range from 5 to 50 gives 5.
    const Case cases[] = {
        {"one twentieth without a step", 50, +1, kPercent, 0, 55},
        {"stays at the top", 100, +1, kPercent, 0, 100},
        {"stays at the bottom", 0, -1, kPercent, 0, 0},
        {"one step up", 50, +1, kPercent, 25, 75},
        {"one step down", 50, -1, kPercent, 25, 25},
        {"snaps onto the grid", 60, +1, kPercent, 25, 75},
        {"capped at the upper bound", 90, +1, {0, 10}, 4, 10},
        {"not below the lower bound", 10, -1, {5, 50}, 20, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valueForKey(c.current, c.direction, c.range, c.step), c.expected) << c.name;
    }
}

TEST(PanelSliderTest, DisabledSliderIgnoresDragsAndKeysButTakesTheKeys) {
    PanelSlider slider(kPercent, 0);
    slider.resize(220, 28);
    slider.setValue(50);
    QList<double> edits;
    // Connected after setValue, so the list holds only the edits made through the events below.
    QObject::connect(&slider, &PanelSlider::valueEdited, [&](double value) { edits.append(value); });

    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &right);
    EXPECT_EQ(slider.value(), 55);
    EXPECT_EQ(edits, QList<double>{55});

    slider.setEnabled(false);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &left);
    // The disabled slider still accepts the key. An ignored key event would be passed on to the
    // parent widget, which might act on it.
    EXPECT_TRUE(left.isAccepted());
    // At x = 10 an enabled slider of this width would jump to 0, so the unchanged 55 shows that
    // the press was ignored.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &press);
    EXPECT_EQ(slider.value(), 55);
    EXPECT_EQ(edits.size(), 1);
}

TEST(PanelSliderTest, AssistiveToolsSeeASlider) {
    PanelSlider slider(kPercent, 25);
    slider.setValue(75);
    // Qt owns the interface and keeps it for the widget, so it is not deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&slider);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    QAccessibleValueInterface* value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toDouble(), 75);
    EXPECT_EQ(value->maximumValue().toDouble(), 100);
    EXPECT_EQ(value->minimumStepSize().toDouble(), 25);
}

TEST(PanelSwitchMetricsTest, GeometryBySystemAndSize) {
    struct Case {
        int major;
        ControlSize size;
        PanelSwitchMetrics metrics;
        double pressedKnobWidth;
    };
    // A pressed knob grows by 12 percent, but by at least 2: 32 * 1.12 = 35.84, while 16 * 1.12 =
    // 17.92 is raised to 18 and 13 * 1.12 = 14.56 to 15. Sizes above regular use the regular
    // measures.
    const Case cases[] = {
        {26, ControlSize::Regular, {{54, 24}, {32, 20}, 2}, 35.84},
        {26, ControlSize::Large, {{54, 24}, {32, 20}, 2}, 35.84},
        {26, ControlSize::Small, {{44, 20}, {26, 16}, 2}, 29.12},
        {26, ControlSize::Mini, {{36, 16}, {21, 13}, 1.5}, 23.52},
        {25, ControlSize::Regular, {{38, 22}, {20, 20}, 1}, 22.4},
        {25, ControlSize::ExtraLarge, {{38, 22}, {20, 20}, 1}, 22.4},
        {25, ControlSize::Small, {{32, 18}, {16, 16}, 1}, 18},
        {25, ControlSize::Mini, {{26, 15}, {13, 13}, 1}, 15},  // the 2-pixel minimum
    };
    for (const Case& c : cases) {
        const PanelSwitchMetrics m = PanelSwitchMetrics::forSize(c.size, c.major);
        EXPECT_EQ(m, c.metrics) << c.major << "/" << static_cast<int>(c.size);
        EXPECT_DOUBLE_EQ(m.knobWidth(true), c.pressedKnobWidth);
        EXPECT_EQ(m.knobWidth(false), c.metrics.knob.width());
        EXPECT_EQ(m.knobX(false, false), c.metrics.inset);
        // When on, the knob must end one inset before the right edge, mirroring the off state. For
        // the first case that is 20 + 32 + 2 = 54.
        EXPECT_EQ(m.knobX(true, false) + m.knob.width() + m.inset, m.track.width());
    }
}

TEST(PanelSwitchTest, TogglesAndReportsACheckBox) {
    // Fixes the system version for this scope, so the sizes expected below are those of version 26
    // wherever the test runs.
    ScopedPlatformVersion version(26);
    PanelSwitch toggle;
    toggle.setText("Low Power Mode");
    // Without this the knob would be animated, and as no event loop runs here its progress could
    // not be checked right after the click.
    toggle.setReduceMotion(true);
    EXPECT_EQ(toggle.sizeHint(), QSize(54, 24));
    toggle.setControlSize(ControlSize::Mini);
    EXPECT_EQ(toggle.sizeHint(), QSize(36, 16));

    toggle.click();
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggle.knobProgress(), 1);  // jumps with reduced motion
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&toggle);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_TRUE(accessible->state().checkable);
    EXPECT_TRUE(accessible->state().checked);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Low Power Mode");
    // Toggles by the way assistive tools use, which must change the real state and not only what
    // is reported.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(toggle.isChecked());
}

// A click of the mouse changes the state with Qt's refresh held back (unlike click()); the knob
// follows anyway, also when a binding sets the new value again while the switch is `toggled`.
TEST(PanelSwitchTest, TheKnobFollowsAMouseClick) {
    for (const bool bindingWritesBack : {false, true}) {
        PanelSwitch toggle;
        toggle.setReduceMotion(true);
        toggle.resize(toggle.sizeHint());
        if (bindingWritesBack) {
            QObject::connect(&toggle, &QAbstractButton::toggled, &toggle, [&toggle](bool on) {
                // The signals are blocked while the handler writes the value back, so whatever
                // moves the knob cannot rely on `toggled` arriving a second time.
                const QSignalBlocker quiet(&toggle);
                toggle.setChecked(on);
            });
        }
        // Two clicks on the same switch, on and then off, so the knob is checked in both
        // directions.
        for (const bool expected : {true, false}) {
            const QPointF at = QRectF(toggle.rect()).center();
            QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&toggle, &press);
            // On a release the list of held buttons is already empty, as in a real event; the
            // button let go is named separately.
            QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&toggle, &release);
            EXPECT_EQ(toggle.isChecked(), expected) << bindingWritesBack;
            EXPECT_EQ(toggle.knobProgress(), expected ? 1.0 : 0.0) << bindingWritesBack;
        }
    }
}

}  // namespace
