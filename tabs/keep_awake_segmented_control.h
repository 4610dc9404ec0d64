#pragma once

#include "tabs/awake_mode.h"
#include "ui/dynamic_color.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class PaintedControlButton;
class SpringAnimation;

// The sizes of the stay-awake switch, in points.
struct KeepAwakeSegmentedControlMetrics {
    double trackPadding = 3;
    double trackRadius = 9;
    double trackBorderWidth = 1;
    double pillRadius = 6;
    double pillBorderWidth = 0.8;
    double titleVerticalPadding = 6.5;
    double titlePixelSize = 10;  // the caption text style
    // The pill of Off: a small dark shadow.
    double offShadowBlur = 3;
    double offShadowOffsetY = 1;
    // The pill of a mode: a wider shadow in the mode's colour.
    double modeShadowBlur = 4.5;
    double modeShadowOffsetY = 1.5;
};

// Where the track and its three equal segments lie in a control of a given size.
struct KeepAwakeSegmentedControlLayout {
    QRectF track;
    std::array<QRectF, 3> segments;

    bool operator==(const KeepAwakeSegmentedControlLayout&) const = default;
};

// The Off / Screen / Lid Closed switch of the Mac tab's stay-awake card: a rounded track of three
// equal segments with a pill behind the selected one. Each segment is a button the keyboard reaches
// (Tab, then Space or Return) and assistive tools read by its title. A press on a segment hands its
// value to `onSelect`, also when it is already selected; the control itself changes nothing; its
// owner sets `current` from the modes' state.
class KeepAwakeSegmentedControl : public QWidget {
    Q_OBJECT

public:
    using Metrics = KeepAwakeSegmentedControlMetrics;
    using Layout = KeepAwakeSegmentedControlLayout;

    // The segments' values, left to right.
    static constexpr std::array<OptionalAwakeMode, 3> kSegments = {std::nullopt, AwakeMode::screen,
                                                                   AwakeMode::lidClosed};

    explicit KeepAwakeSegmentedControl(OptionalAwakeMode current = std::nullopt, QWidget* parent = nullptr);

    OptionalAwakeMode current() const { return current_; }
    // With `animated` the pill springs to its new segment; otherwise it jumps.
    void setCurrent(OptionalAwakeMode mode, bool animated = false);

    // Called with the pressed segment's value.
    std::function<void(OptionalAwakeMode)> onSelect;

    static Layout layOut(QSizeF size, const Metrics& metrics = {});
    static int indexOf(OptionalAwakeMode mode);
    static QString title(OptionalAwakeMode mode);

    // The pill's movement between segments.
    static constexpr double kPillResponse = 0.34;
    static constexpr double kPillDampingFraction = 0.78;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintTrack(QPainter& painter, const Layout& layout, Appearance appearance) const;
    void paintPill(QPainter& painter, const Layout& layout, Appearance appearance) const;
    void paintTitles(QPainter& painter, const Layout& layout, Appearance appearance) const;
    void updateDescription();
    void placeSegmentButtons();

    OptionalAwakeMode current_;
    double pillPosition_ = 0;  // the pill's segment index, between two while it moves
    std::array<PaintedControlButton*, 3> segmentButtons_{};
    QPointer<SpringAnimation> pillAnimation_;
};
