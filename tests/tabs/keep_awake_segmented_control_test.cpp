#include "tabs/keep_awake_segmented_control.h"

#include "approved_image.h"
#include "platform/render.h"
#include "ui/view_appearance.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using Control = KeepAwakeSegmentedControl;

constexpr double kWidth = 340;
constexpr double kScale = 2;

const char* nameOf(OptionalAwakeMode mode) {
    if (!mode) return "off";
    return *mode == AwakeMode::screen ? "screen" : "lid";
}

TEST(KeepAwakeSegmentedControl, ThreeEqualSegmentsInsideThePadding) {
    const Control::Layout layout = Control::layOut(QSizeF(kWidth, 34));
    EXPECT_EQ(layout.track, QRectF(0, 0, kWidth, 34));
    const double share = (kWidth - 6) / 3;
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(layout.segments[static_cast<std::size_t>(index)], QRectF(3 + share * index, 3, share, 28))
            << index;

    const struct {
        QPointF point;
        std::optional<int> segment;
    } hits[] = {
        {{3, 3}, 0},
        {{114, 17}, 0},
        {{115, 17}, 1},
        {{336.9, 30.9}, 2},
        {{1, 17}, std::nullopt},
        {{170, 1}, std::nullopt},
        {{170, 32}, std::nullopt},
        {{338, 17}, std::nullopt},
    };
    for (const auto& h : hits)
        EXPECT_EQ(Control::segmentAt(layout, h.point), h.segment) << h.point.x() << "," << h.point.y();
}

void send(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

TEST(KeepAwakeSegmentedControl, AClickOnASegmentSelectsItsValueEvenWhenSelected) {
    const struct {
        const char* name;
        QPointF press;
        QPointF release;
        Qt::MouseButton button;
        std::optional<OptionalAwakeMode> selected;  // nothing: no call
    } cases[] = {
        {"Off", {40, 17}, {40, 17}, Qt::LeftButton, OptionalAwakeMode()},
        {"Screen", {170, 17}, {175, 20}, Qt::LeftButton, AwakeMode::screen},
        {"Lid Closed", {300, 17}, {300, 17}, Qt::LeftButton, AwakeMode::lidClosed},
        {"segment edges", {114.4, 3}, {225.6, 30.9}, Qt::LeftButton, AwakeMode::screen},
        {"dragged to another segment", {40, 17}, {170, 17}, Qt::LeftButton, std::nullopt},
        {"released outside", {300, 17}, {300, 60}, Qt::LeftButton, std::nullopt},
        {"on the padding", {1, 17}, {1, 17}, Qt::LeftButton, std::nullopt},
        {"right button", {170, 17}, {170, 17}, Qt::RightButton, std::nullopt},
    };
    for (const OptionalAwakeMode current : Control::kSegments) {
        for (const bool lidLocked : {false, true}) {
            for (const auto& c : cases) {
                Control control(current);
                control.setLidLocked(lidLocked);
                control.resize(static_cast<int>(kWidth), 34);
                QList<OptionalAwakeMode> calls;
                control.onSelect = [&calls](OptionalAwakeMode mode) { calls.append(mode); };
                send(control, QEvent::MouseButtonPress, c.press, c.button);
                send(control, QEvent::MouseButtonRelease, c.release, c.button);
                const auto expected =
                    c.selected ? QList<OptionalAwakeMode>{*c.selected} : QList<OptionalAwakeMode>{};
                EXPECT_EQ(calls, expected) << c.name << " with " << nameOf(current) << " selected"
                                           << (lidLocked ? ", lid locked" : "");
                EXPECT_EQ(control.current(), current) << "the owner changes the selection, not the click";
            }
        }
    }
}

// The control as the stay-awake card shows it, 340 points wide, over the appearance's backdrop.
QImage render(OptionalAwakeMode current, Appearance appearance, bool lidLocked = false) {
    Control control(current);
    control.setLidLocked(lidLocked);
    ViewAppearance::set(&control, appearance);
    control.resize(static_cast<int>(kWidth), control.sizeHint().height());
    const QImage drawn = renderToImage(&control, kScale);
    QImage image(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(grey(appearance == Appearance::Dark ? 0.17 : 0.97));
    QPainter(&image).drawImage(0, 0, drawn);
    return image;
}

TEST(KeepAwakeSegmentedControlRender, EachSelectionInBothAppearances) {
    for (const auto& [appearanceName, appearance] :
         {std::pair{"light", Appearance::Light}, std::pair{"dark", Appearance::Dark}}) {
        for (const OptionalAwakeMode current : Control::kSegments) {
            const QImage image = render(current, appearance);
            EXPECT_EQ(image.width(), static_cast<int>(kWidth * kScale));
            expectMatchesApproved(image,
                                  QString("tabs/awake-control-%1-%2").arg(appearanceName, nameOf(current)));
        }
    }
    EXPECT_EQ(render(AwakeMode::lidClosed, Appearance::Light, true),
              render(AwakeMode::lidClosed, Appearance::Light, false))
        << "the lid lock changes nothing";
}

}  // namespace
