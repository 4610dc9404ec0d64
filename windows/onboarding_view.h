#pragma once

#include "battery/battery_snapshot.h"
#include "windows/onboarding_flow.h"
#include "windows/onboarding_pages.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class PaintedControlButton;
class ViewMotion;

// The first-run walk-through: five pages on a violet-to-blue background, Skip at the top right,
// page dots and Back / Continue at the bottom. The three are buttons the keyboard reaches (Tab,
// then Space, Return or Enter), drawn by the view. Skip, and the primary button on the last step,
// call `onFinish`; the view never closes itself. It reads the battery once each time it appears
// and shows that reading on its battery page. Its animations (the welcome battery filling, the
// figures' reveal, the page changes and the swipe tip's swing) run only while it is on screen;
// hidden, each jumps to its end.
class OnboardingView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 560;

    OnboardingView(std::function<void()> onFinish, std::optional<qint64> forcedStep, bool startRevealed,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    // Where the appearance's battery reading comes from (the platform's reader by default).
    void setBatteryReader(std::function<std::optional<BatterySnapshot>()> reader);
    // A later reading while the view shows: the program's own, whose health the system's report
    // completes a few seconds after the start, so the pages show what the panel shows.
    void setSnapshot(const std::optional<BatterySnapshot>& snapshot);

    // The appearance steps: the one battery reading, the welcome battery's fill, and the reveal
    // when the battery page is on show. Showing the view runs them; a render calls them itself.
    void appear();
    // The primary button, Back and Skip.
    void advance();
    void goBack();
    void skip();

    const OnboardingFlow& flow() const { return flow_; }
    bool startsRevealed() const { return startRevealed_; }
    const std::optional<BatterySnapshot>& snapshot() const { return snapshot_; }
    // The welcome battery's fill as set (its animation may still be on the way).
    double heroFill() const { return heroFill_; }
    // Whether any animation is running.
    bool isAnimating() const;
    // The swipe tip's swing.
    bool isSwinging() const;

    // The frame's pieces for the step on show, in points.
    struct Layout {
        double topBarHeight = 0;
        QRectF skip;  // empty while hidden
        QRectF back;  // empty while hidden
        QRectF primary;
        std::array<QRectF, OnboardingFlow::kLastStep + 1> dots;
        double pageTop = 0;
        double pageHeight = 0;
    };
    Layout layOut() const;

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The parts of the frame that depend on the step alone.
    struct StepLook {
        OnboardingPage page = OnboardingPage::welcome;
        bool showsSkip = true;
        bool showsBack = false;
        std::optional<qint64> brightDot;
    };
    static StepLook lookOf(const OnboardingFlow& flow);

    Layout layOut(const StepLook& look) const;
    OnboardingPages::Scene scene() const;
    bool mayAnimate() const;
    void revealStats();
    void stepChanged(const StepLook& before);
    void pageAppeared();
    void finishMotions();
    // Shows, names and places the buttons for the step on show.
    void placeButtons();

    void paintBackground(QPainter& painter) const;
    void paintPages(QPainter& painter, double transition) const;
    void paintControls(QPainter& painter, const Layout& layout, double transition) const;

    std::function<void()> onFinish_;
    std::function<std::optional<BatterySnapshot>()> readBattery_;
    OnboardingFlow flow_;
    bool startRevealed_ = false;
    double heroFill_ = 0;
    std::optional<BatterySnapshot> snapshot_;
    QList<OnboardingFeature> features_;

    StepLook shownBefore_;  // what the last step change came from
    PaintedControlButton* skipButton_ = nullptr;
    PaintedControlButton* backButton_ = nullptr;
    PaintedControlButton* primaryButton_ = nullptr;

    ViewMotion* heroMotion_ = nullptr;
    ViewMotion* revealMotion_ = nullptr;
    ViewMotion* arcMotion_ = nullptr;
    ViewMotion* stepMotion_ = nullptr;  // 0 → 1 from `shownBefore_` to the current step
    ViewMotion* nudgeMotion_ = nullptr;
};
