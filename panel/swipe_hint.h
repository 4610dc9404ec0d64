#pragma once

#include <QAbstractAnimation>
#include <QPointer>
#include <QWidget>

// The one-time hint under the tab switcher: "‹ Two-finger swipe to switch tabs ›", small and
// grey, centred. Each time the panel opens it rocks 3 points from side to side a few times, then
// rests until the next opening: a hint that moved for as long as the panel stayed open would keep
// the processor busy on every tab until the user swipes. It moves in whole pixels, so a frame is
// drawn only when it shows a change.
class SwipeHint : public QWidget {
    Q_OBJECT

public:
    static constexpr double kPixelSize = 10.5;
    static constexpr double kSpacing = 6;
    static constexpr double kRock = 3;
    static constexpr int kRockPeriodMs = 1000;
    // Swings (there and back) at each opening.
    static constexpr int kRockSwings = 3;
    static constexpr double kOpacity = 0.9;
    static constexpr int kFadeMs = 200;

    explicit SwipeHint(bool popoverOpen, QWidget* parent = nullptr);

    // The panel's open state: rocking runs only while it is open, and a few swings at each opening.
    void setPopoverOpen(bool open);
    bool isRocking() const { return rocking_; }
    // The running swings, none at rest.
    QAbstractAnimation* rockAnimation() const { return rockAnimation_; }
    double offset() const { return offset_; }
    // Fades out and hides (at once when `animated` is false).
    void dismiss(bool animated);

    static QString text();  // localized

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rockIfDue();
    void startRocking();
    void stopRocking();
    void setOffset(double offset);

    bool popoverOpen_ = false;
    bool swingsDue_;  // the panel opened and the swings of this opening have not begun
    bool rocking_ = false;
    double offset_ = -kRock;
    double opacity_ = 1;
    QPointer<QAbstractAnimation> rockAnimation_;
};
