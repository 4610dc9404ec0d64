/*
 * Checks the three-way stay-awake switch: where its segments lie, what a click reports and how it
 * is painted. The control reports a chosen value through `onSelect` and leaves its own selection
 * alone, so the click tests compare both the calls and the unchanged state. The render tests
 * compare pictures with approved ones, then check that pictures kept from earlier painting are not
 * reused for another look, width or scale.
 */
#include "tabs/keep_awake_segmented_control.h"

#include "approved_image.h"
#include "mouse_clicks.h"
#include "platform/render.h"
#include "ui/blur_layer.h"
#include "ui/view_appearance.h"

#include <QAbstractButton>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using Control = KeepAwakeSegmentedControl;

constexpr double kWidth = 340;
constexpr double kScale = 2;

// An empty mode means off. The names appear in failure messages and in the approved pictures' file
// names, so changing one makes the test look for another picture.
const char* nameOf(OptionalAwakeMode mode) {
    if (!mode) return "off";
    return *mode == AwakeMode::screen ? "screen" : "lid";
}

TEST(KeepAwakeSegmentedControl, ThreeEqualSegmentsInsideThePadding) {
    const Control::Layout layout = Control::layOut(QSizeF(kWidth, 34));
    EXPECT_EQ(layout.track, QRectF(0, 0, kWidth, 34));
    // Three points of padding on each side leave 334, so a share is about 111.33 and the segments
    // start at 3, 114.33 and 225.67.
    const double share = (kWidth - 6) / 3;
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(layout.segments[static_cast<std::size_t>(index)], QRectF(3 + share * index, 3, share, 28))
            << index;
}

// Each segment is a button over its part of the track: a press and release on one segment hands
// its value on, as the mouse delivers them to the buttons.
TEST(KeepAwakeSegmentedControl, AClickOnASegmentSelectsItsValueEvenWhenSelected) {
    const struct {
        const char* name;
        QPointF press;
        QPointF release;
        // Two levels of optional: an empty outer one expects no call, while a filled one holding
        // an empty mode expects a call with “off”.
        std::optional<OptionalAwakeMode> selected;  // nothing: no call
    } cases[] = {
        {"Off", {40, 17}, {40, 17}, OptionalAwakeMode()},
        {"Screen", {170, 17}, {175, 20}, AwakeMode::screen},
        {"Lid Closed", {300, 17}, {300, 17}, AwakeMode::lidClosed},
        {"segment edges", {114.4, 3}, {225.6, 30.9}, AwakeMode::screen},
        {"the first segment's last pixel", {113.4, 17}, {113.4, 17}, OptionalAwakeMode()},
        {"dragged to another segment", {40, 17}, {170, 17}, std::nullopt},
        {"released outside", {300, 17}, {300, 60}, std::nullopt},
        {"on the padding", {1, 17}, {1, 17}, std::nullopt},
    };
    for (const OptionalAwakeMode current : Control::kSegments) {
        for (const auto& c : cases) {
            // A new control for each case, so no press or selection carries over from the one
            // before.
            Control control(current);
            control.setAttribute(Qt::WA_DontShowOnScreen);
            control.resize(static_cast<int>(kWidth), 34);
            control.show();
            QList<OptionalAwakeMode> calls;
            control.onSelect = [&calls](OptionalAwakeMode mode) { calls.append(mode); };
            pressAndRelease(control, c.press, c.release);
            const auto expected =
                c.selected ? QList<OptionalAwakeMode>{*c.selected} : QList<OptionalAwakeMode>{};
            EXPECT_EQ(calls, expected) << c.name << " with " << nameOf(current) << " selected";
            EXPECT_EQ(control.current(), current) << "the owner changes the selection, not the click";
            for (int index = 0; index < 3; ++index) {
                const auto* button =
                    control.findChild<QAbstractButton*>(QStringLiteral("awake-segment-%1").arg(index));
                ASSERT_NE(button, nullptr);
                // A checkable button toggles itself when clicked, so this shows that the marks
                // still follow `current` after the click.
                EXPECT_EQ(button->isChecked(), Control::kSegments[static_cast<std::size_t>(index)] == current)
                    << c.name << ": only the selection is checked";
            }
        }
    }
}

// The control as the stay-awake card shows it, 340 points wide, over the appearance's backdrop.
QImage render(OptionalAwakeMode current, Appearance appearance) {
    Control control(current);
    ViewAppearance::set(&control, appearance);
    control.resize(static_cast<int>(kWidth), control.sizeHint().height());
    const QImage drawn = renderToImage(&control, kScale);
    QImage image(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, because the painter takes its scale from the image.
    image.setDevicePixelRatio(kScale);
    image.fill(grey(appearance == Appearance::Dark ? 0.17 : 0.97));
    // The temporary painter ends with this statement, so the image is finished before it is
    // returned.
    QPainter(&image).drawImage(0, 0, drawn);
    return image;
}

TEST(KeepAwakeSegmentedControlRender, EachSelectionInBothAppearances) {
    for (const auto& [appearanceName, appearance] :
         {std::pair{"light", Appearance::Light}, std::pair{"dark", Appearance::Dark}}) {
        for (const OptionalAwakeMode current : Control::kSegments) {
            const QImage image = render(current, appearance);
            // 340 points at scale 2 make 680 pixels.
            EXPECT_EQ(image.width(), static_cast<int>(kWidth * kScale));
            expectMatchesApproved(image,
                                  QString("tabs/awake-control-%1-%2").arg(appearanceName, nameOf(current)));
        }
    }
}

// The track comes from kept pictures: a control driven through appearances, widths and scales
// shows what a control painted afresh shows.
TEST(KeepAwakeSegmentedControlRender, KeptTrackFollowsTheLookAndSize) {
    Control control(AwakeMode::screen);
    control.resize(static_cast<int>(kWidth), control.sizeHint().height());
    struct Step {
        const char* name;
        Appearance look;
        int width;
        double scale;
    };
    // Each step changes just one of look, width and scale, so a failure points to the property
    // that a kept picture ignored.
    const Step steps[] = {
        {"light", Appearance::Light, 340, 1}, {"dark", Appearance::Dark, 340, 1},
        {"narrower", Appearance::Dark, 300, 1}, {"twice the scale", Appearance::Dark, 300, 2},
        {"light again", Appearance::Light, 300, 2},
    };
    KeptPictures::clear();
    for (const Step& step : steps) {
        ViewAppearance::set(&control, step.look);
        control.resize(step.width, control.height());
        // Painted while the pictures of the previous step are still kept, which is when a stale
        // one could be shown.
        const QImage shown = renderToImage(&control, step.scale);
        KeptPictures::clear();
        // This painting starts with nothing kept, and what it leaves behind is what the next step
        // meets.
        EXPECT_EQ(shown, renderToImage(&control, step.scale)) << step.name;
    }
}

}  // namespace
