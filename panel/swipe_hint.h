#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractAnimation;

// The one-time hint under the tab switcher: "‹ Two-finger swipe to switch tabs ›", small and
// grey, centred, rocking 3 pixels from side to side while the panel is open.
class SwipeHint : public QWidget {
    Q_OBJECT

public:
    static constexpr double kPixelSize = 10.5;
    static constexpr double kSpacing = 6;
    static constexpr double kRock = 3;
    static constexpr int kRockPeriodMs = 1000;
    static constexpr double kOpacity = 0.9;
    static constexpr int kFadeMs = 200;

    explicit SwipeHint(bool popoverOpen, QWidget* parent = nullptr);

    // The panel's open state: rocking runs only while it is open.
    void setPopoverOpen(bool open);
    bool isRocking() const { return rocking_; }
    double offset() const { return offset_; }
    // Fades out and hides (at once when `animated` is false).
    void dismiss(bool animated);

    static QString text();  // localized

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startRocking();
    void stopRocking();

    bool popoverOpen_ = false;
    bool rocking_ = false;
    double offset_ = -kRock;
    double opacity_ = 1;
    QPointer<QAbstractAnimation> rockAnimation_;
};
