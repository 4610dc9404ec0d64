/*
 * Runs the onboarding as one fixed-size widget that paints its pages, dots and buttons itself. A
 * click changes the flow, stepChanged compares the look before and after, and a spring carries the
 * painting from one to the other. Painting and button placement both take their rectangles from
 * layOut, so what is drawn and what is clickable agree. The state they share is the flow, the
 * battery snapshot, the previous look and the motions' current values. Showing the widget reads
 * the battery and starts the motions; hiding it finishes them.
 */
#include "windows/onboarding_view.h"

#include "battery/battery_reader.h"
#include "platform/localization.h"
#include "ui/dynamic_color.h"
#include "ui/keyboard_button.h"
#include "ui/palette.h"
#include "windows/launch_text.h"
#include "windows/view_motion.h"

#include <QHideEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace {

using LaunchText::Style;

// The frame around the pages, in points.
constexpr double kSkipPadding = 20;
// The frame is stacked upwards from the bottom edge: this padding, the button row, the gap, then
// the dots. The page gets what remains below the top bar.
constexpr double kBottomPadding = 30;
constexpr double kDotsToButtons = 18;
constexpr double kDot = 8;
constexpr double kDotSpacing = 8;
constexpr double kButtonRowInset = 40;
constexpr double kPrimaryPaddingX = 26;
constexpr double kPrimaryPaddingY = 12;
constexpr double kBackHitMargin = 8;     // around Back's text, so the plain button is easy to hit
constexpr double kTextRingPaddingX = 8;  // Skip's and Back's focus rings around their texts
constexpr double kTextRingPaddingY = 3;
constexpr double kPageRise = 16;  // a new page rises from this far below its place

// Opacities of white for the current step's dot and for the others; a step change blends between
// the two.
constexpr double kBrightDot = 0.95;
constexpr double kDimDot = 0.35;
constexpr double kPressedOpacity = 0.85;
constexpr double kPressedScale = 0.97;
constexpr double kPlainPressedOpacity = 0.6;

// The animations.
constexpr double kHeroFillSeconds = 1.1;
constexpr double kRevealSeconds = 1.0;
constexpr double kRevealDelaySeconds = 0.15;
constexpr double kArcSeconds = 1.1;
constexpr double kStepResponseSeconds = 0.4;
constexpr double kStepDamping = 0.85;
constexpr double kSwingSeconds = 1.0;
constexpr double kSwing = 5;

// The background: a violet-to-blue diagonal under a soft light from just above the top edge.
constexpr double kLightCentreY = -0.05;
constexpr double kLightStartRadius = 10;
constexpr double kLightEndRadius = 540;
constexpr double kLightOpacity = 0.16;

// Does not clamp, so a t outside 0 to 1 runs past the ends; paintControls passes its t through
// unit first.
double mix(double from, double to, double t) {
    return from + (to - from) * t;
}

// Keeps a spring's value usable as an opacity, since a spring damped below 1 can overshoot its
// target: 1.02 becomes 1.
double unit(double t) {
    return std::clamp(t, 0.0, 1.0);
}

// The three font helpers serve both measuring and painting. A different font in one of the two
// would make the text miss its rectangle.
QFont skipFont() {
    return LaunchText::font(Style::callout);
}
QFont backFont() {
    return LaunchText::font(Style::body);
}
QFont primaryFont() {
    return LaunchText::font(Style::headline);
}

}  // namespace

OnboardingView::OnboardingView(std::function<void()> onFinish, std::optional<qint64> forcedStep,
                               bool startRevealed, QWidget* parent)
    : QWidget(parent),
      onFinish_(std::move(onFinish)),
      readBattery_([] { return BatteryReader::read(); }),
      startRevealed_(startRevealed),
      features_(onboardingFeatureList()) {
    // The forced step has to be in the flow before lookOf runs, so the first look already shows
    // the right page and no transition starts from another one.
    flow_.forcedStep = forcedStep;
    shownBefore_ = lookOf(flow_);
    heroMotion_ = new ViewMotion(*this, 0);
    revealMotion_ = new ViewMotion(*this, 0);
    arcMotion_ = new ViewMotion(*this, 0);
    // Starts at 1, a finished transition, so the first paint shows the page in place and fully
    // opaque.
    stepMotion_ = new ViewMotion(*this, 1);
    nudgeMotion_ = new ViewMotion(*this, -kSwing);
    setObjectName(QStringLiteral("onboardingView"));
    setFixedSize(kWidth, kHeight);
    // Qt does not clear the widget before painting, so paintBackground has to cover the whole area
    // on each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(localized(QStringLiteral("Brightwell")));
    skipButton_ = new PaintedControlButton(localized(QStringLiteral("Skip")), this);
    skipButton_->setObjectName(QStringLiteral("onboardingSkip"));
    connect(skipButton_, &QAbstractButton::clicked, this, &OnboardingView::skip);
    backButton_ = new PaintedControlButton(localized(QStringLiteral("Back")), this);
    backButton_->setObjectName(QStringLiteral("onboardingBack"));
    connect(backButton_, &QAbstractButton::clicked, this, &OnboardingView::goBack);
    primaryButton_ = new PaintedControlButton(flow_.primaryLabel(), this);
    primaryButton_->setObjectName(QStringLiteral("onboardingPrimary"));
    connect(primaryButton_, &QAbstractButton::clicked, this, &OnboardingView::advance);
    // Comes last because it measures the page through scene, which reads the motions and the
    // features, and then moves the three buttons.
    placeButtons();
}

OnboardingView::~OnboardingView() = default;

void OnboardingView::setBatteryReader(std::function<std::optional<BatterySnapshot>()> reader) {
    // Takes effect at the next appear, which does the reading. An empty function counts as having
    // no battery snapshot.
    readBattery_ = std::move(reader);
}

void OnboardingView::setSnapshot(const std::optional<BatterySnapshot>& snapshot) {
    // An empty snapshot is ignored, so a failed later reading leaves the last known figures on
    // screen. The buttons need no new placement, as their rectangles do not depend on the battery.
    if (!snapshot || snapshot == snapshot_) return;
    snapshot_ = snapshot;
    update();
}

bool OnboardingView::mayAnimate() const {
    // Qt marks a widget visible before it delivers showEvent, so appear can already animate.
    // Changes made while hidden jump straight to their end values.
    return isVisible();
}

void OnboardingView::appear() {
    // Read again at each show that the program itself causes, before any figures are revealed from
    // it.
    snapshot_ = readBattery_ ? readBattery_() : std::nullopt;
    heroFill_ = 1;
    if (startRevealed_) {
        flow_.revealed = true;
        revealMotion_->jump(1);
        arcMotion_->jump(1);
        heroMotion_->jump(1);
    } else if (mayAnimate()) {
        heroMotion_->ease(1, ViewMotion::easeOut(), kHeroFillSeconds);
    } else {
        heroMotion_->jump(1);
    }
    // A reveal started here sets the flag, so the check in pageAppeared just below does not start
    // a second one.
    if (flow_.currentStep() == 1 && !flow_.revealed) revealStats();
    pageAppeared();
    update();
}

void OnboardingView::revealStats() {
    if (flow_.revealed) return;
    // Set before the motions start, because scene hands out the target figures from this moment
    // on. It also makes later calls return early, so coming back to the battery page does not
    // replay the reveal.
    flow_.revealed = true;
    if (!mayAnimate()) {
        revealMotion_->jump(1);
        arcMotion_->jump(1);
        return;
    }
    revealMotion_->ease(1, ViewMotion::easeOut(), kRevealSeconds, kRevealDelaySeconds);
    // The arc sweeps with its own curve, from the moment the figures are revealed.
    arcMotion_->ease(1, ViewMotion::easeOut(), kArcSeconds);
}

void OnboardingView::advance() {
    // Taken before the flow moves, as the old look cannot be recovered afterwards.
    const StepLook before = lookOf(flow_);
    if (flow_.advance() == OnboardingFlow::Advance::finished) {
        // No member is touched after this callback, so the owner may close the view from it.
        if (onFinish_) onFinish_();
        return;
    }
    stepChanged(before);
    // stepChanged may have revealed the figures already through pageAppeared, and then this does
    // nothing. It matters when a forced step keeps the page the same, because pageAppeared is not
    // called then.
    if (flow_.revealDueAfterAdvance()) revealStats();
}

void OnboardingView::goBack() {
    const StepLook before = lookOf(flow_);
    flow_.goBack();
    stepChanged(before);
}

void OnboardingView::skip() {
    // Ends the onboarding through the same callback as the last step and leaves the flow where it
    // was, so the owner cannot tell the two apart by the call.
    if (onFinish_) onFinish_();
}

OnboardingView::StepLook OnboardingView::lookOf(const OnboardingFlow& flow) {
    // Holds just what a transition compares and fades. The primary button's label is not part of
    // it.
    return {flow.page(), flow.showsSkip(), flow.showsBack(), flow.brightDot()};
}

void OnboardingView::stepChanged(const StepLook& before) {
    // Done even when the look turns out unchanged, because the primary label follows the flow
    // separately.
    placeButtons();
    const StepLook after = lookOf(flow_);
    // A forced step keeps its page whatever the stored step does.
    if (after.page == before.page && after.showsSkip == before.showsSkip &&
        after.showsBack == before.showsBack && after.brightDot == before.brightDot) {
        return;
    }
    // The old look and the spring's 0 belong together: at 0 the painting shows the old look in
    // full. A step taken in mid-transition starts again from the page just left.
    shownBefore_ = before;
    stepMotion_->jump(0);
    if (mayAnimate()) {
        stepMotion_->spring(1, kStepResponseSeconds, kStepDamping);
    } else {
        stepMotion_->jump(1);
    }
    if (after.page != before.page) pageAppeared();
}

void OnboardingView::pageAppeared() {
    // Reached from a show, a page change and a return from the minimised state, so each branch has
    // to bear being repeated. The running check below keeps a repeat from restarting the swing.
    const OnboardingPage page = flow_.page();
    if (page == OnboardingPage::battery && !startRevealed_ && !flow_.revealed) revealStats();
    // The swipe tip swings for as long as the closing page is on screen.
    if (page == OnboardingPage::closing && mayAnimate()) {
        if (!nudgeMotion_->isRunning())
            nudgeMotion_->swing(-kSwing, kSwing, ViewMotion::easeInOut(), kSwingSeconds);
    } else {
        nudgeMotion_->finish();
    }
}

void OnboardingView::finishMotions() {
    // Called on hiding, so no motion keeps running for a widget nobody sees.
    for (ViewMotion* motion : {heroMotion_, revealMotion_, arcMotion_, stepMotion_, nudgeMotion_})
        motion->finish();
}

bool OnboardingView::isAnimating() const {
    // The swing counts too, so this stays true while the closing page is on screen; isSwinging
    // tells that case apart.
    for (const ViewMotion* motion : {heroMotion_, revealMotion_, arcMotion_, stepMotion_, nudgeMotion_}) {
        if (motion->isRunning()) return true;
    }
    return false;
}

bool OnboardingView::isSwinging() const {
    return nudgeMotion_->isRunning();
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) {
        // Back on screen after the desktop hid it (a minimised window): the swing resumes.
        pageAppeared();
        return;
    }
    appear();
}

void OnboardingView::hideEvent(QHideEvent* event) {
    finishMotions();
    QWidget::hideEvent(event);
}

OnboardingView::Layout OnboardingView::layOut() const {
    return layOut(lookOf(flow_));
}

OnboardingView::Layout OnboardingView::layOut(const StepLook& look) const {
    // The look decides the page, Skip and Back, while the primary label comes from the current
    // flow. A layout made for the previous look is therefore used just for its page top, Skip and
    // Back.
    Layout layout;
    const double skipWidth =
        LaunchText::lineWidth(skipFont(), localized(QStringLiteral("Skip"))) + 2 * kSkipPadding;
    const double skipHeight = LaunchText::lineHeight(skipFont()) + 2 * kSkipPadding;
    // Without Skip its rectangle stays empty, which is how placeButtons and paintControls know it
    // is absent. With it, the padding is part of the rectangle and so of the clickable area.
    if (look.showsSkip) {
        layout.topBarHeight = skipHeight;
        layout.skip = QRectF(kWidth - skipWidth, 0, skipWidth, skipHeight);
    }

    const double buttonHeight = LaunchText::lineHeight(primaryFont()) + 2 * kPrimaryPaddingY;
    const double rowTop = kHeight - kBottomPadding - buttonHeight;
    const double dotsTop = rowTop - kDotsToButtons - kDot;
    // With a last step of 4 there are five dots and four gaps: 5 × 8 + 4 × 8 = 72 points, centred,
    // one dot starting every 16 points.
    const double dotsWidth = (OnboardingFlow::kLastStep + 1) * kDot + OnboardingFlow::kLastStep * kDotSpacing;
    for (std::size_t i = 0; i < layout.dots.size(); ++i) {
        layout.dots[i] = QRectF((kWidth - dotsWidth) / 2 + static_cast<double>(i) * (kDot + kDotSpacing),
                                dotsTop, kDot, kDot);
    }
    const QString label = flow_.primaryLabel();
    // The text width is rounded up so the label never gets less room than it needs: 61.2 becomes
    // 62, plus 2 × 26 makes 114.
    const double primaryWidth = std::ceil(LaunchText::lineWidth(primaryFont(), label)) + 2 * kPrimaryPaddingX;
    layout.primary = QRectF(kWidth - kButtonRowInset - primaryWidth, rowTop, primaryWidth, buttonHeight);
    if (look.showsBack) {
        const double backWidth = LaunchText::lineWidth(backFont(), localized(QStringLiteral("Back")));
        const double backHeight = LaunchText::lineHeight(backFont());
        layout.back =
            QRectF(kButtonRowInset, rowTop + (buttonHeight - backHeight) / 2, backWidth, backHeight);
    }

    layout.pageHeight = OnboardingPages::height(look.page, kWidth, scene());
    const double room = dotsTop - layout.topBarHeight;
    // Centres the page between top bar and dots: a bar of 60, room of 400 and a page of 300 give a
    // top of 110. A page taller than the room starts right below the bar instead of sliding under
    // it.
    layout.pageTop = layout.topBarHeight + std::max(0.0, (room - layout.pageHeight) / 2);
    return layout;
}

OnboardingPages::Scene OnboardingView::scene() const {
    OnboardingPages::Scene scene;
    scene.heroFill = heroMotion_->value();
    // These follow the reveal, while finalFigures below are always the revealed ones, so the width
    // measured from them does not change when the reveal begins.
    scene.figures = OnboardingFigures::of(snapshot_, flow_.revealed);
    scene.finalFigures = OnboardingFigures::of(snapshot_, true);
    scene.reveal = revealMotion_->value();
    scene.arc = arcMotion_->value();
    scene.nudge = nudgeMotion_->value();
    scene.features = features_;
    return scene;
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintBackground(painter);
    const double transition = stepMotion_->value();
    paintPages(painter, transition);
    paintControls(painter, layOut(), transition);
}

void OnboardingView::paintBackground(QPainter& painter) const {
    const QRectF area(0, 0, kWidth, kHeight);
    QLinearGradient diagonal(area.topLeft(), area.bottomRight());
    diagonal.setColorAt(0, Palette::violet);
    diagonal.setColorAt(0.5, Palette::whatsNewWashIndigo);
    diagonal.setColorAt(1, Palette::whatsNewWashBlue);
    painter.fillRect(area, diagonal);
    // The centre lies 5% of the height above the top edge. The light keeps full strength out to 10
    // of its 540 points, a stop at about 0.019, then fades to nothing.
    QRadialGradient light(QPointF(kWidth * 0.5, kHeight * kLightCentreY), kLightEndRadius);
    light.setColorAt(0, Palette::launchWhite(kLightOpacity));
    light.setColorAt(kLightStartRadius / kLightEndRadius, Palette::launchWhite(kLightOpacity));
    light.setColorAt(1, Palette::launchWhite(0));
    painter.fillRect(area, light);
}

void OnboardingView::paintPages(QPainter& painter, double transition) const {
    const OnboardingPages::Scene shown = scene();
    const StepLook now = lookOf(flow_);
    // Once the spring reaches or passes 1 the old page would be fully transparent, so it is no
    // longer measured or painted.
    if (transition < 1 && shownBefore_.page != now.page) {
        // The page that leaves fades out where it stood.
        const Layout before = layOut(shownBefore_);
        painter.save();
        painter.setOpacity(unit(1 - transition));
        OnboardingPages::paint(painter, shownBefore_.page, kWidth, before.pageTop, shown);
        painter.restore();
    }
    const Layout layout = layOut(now);
    painter.save();
    // Stays true after the transition, because the old look is kept; at 1 the opacity is full and
    // the rise 0. At 0.25 the new page is 25% opaque and 12 points low. The rise is not clamped,
    // so an overshoot lifts the page slightly above its place.
    const bool entering = shownBefore_.page != now.page;
    const double appearance = entering ? unit(transition) : 1;
    const double rise = entering ? kPageRise * (1 - transition) : 0;
    painter.setOpacity(appearance);
    OnboardingPages::paint(painter, now.page, kWidth, layout.pageTop + rise, shown);
    painter.restore();
}

void OnboardingView::paintControls(QPainter& painter, const Layout& layout, double transition) const {
    const StepLook now = lookOf(flow_);
    const Layout before = layOut(shownBefore_);
    const double t = unit(transition);

    // Skip and Back fade in and out with the step's spring.
    const double skipOpacity = mix(shownBefore_.showsSkip ? 1 : 0, now.showsSkip ? 1 : 0, t);
    // A control that is leaving has no rectangle in the new layout, so it fades out at its old
    // one.
    const QRectF skip = now.showsSkip ? layout.skip : before.skip;
    if (skipOpacity > 0 && !skip.isEmpty()) {
        painter.save();
        // The press dims on top of the fade: halfway through a transition, a pressed Skip has 0.5
        // × 0.6 = 0.3.
        painter.setOpacity(skipOpacity * (skipButton_->isDown() ? kPlainPressedOpacity : 1));
        painter.setPen(Palette::launchWhite(0.75));
        painter.setFont(skipFont());
        painter.drawText(skip, Qt::AlignCenter, localized(QStringLiteral("Skip")));
        painter.restore();
    }
    const double backOpacity = mix(shownBefore_.showsBack ? 1 : 0, now.showsBack ? 1 : 0, t);
    const QRectF back = now.showsBack ? layout.back : before.back;
    if (backOpacity > 0 && !back.isEmpty()) {
        painter.save();
        painter.setOpacity(backOpacity * (backButton_->isDown() ? kPlainPressedOpacity : 1));
        painter.setPen(Palette::launchWhite(0.8));
        painter.setFont(backFont());
        painter.drawText(back, Qt::AlignCenter, localized(QStringLiteral("Back")));
        painter.restore();
    }

    painter.save();
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < layout.dots.size(); ++i) {
        const qint64 dot = static_cast<qint64>(i);
        // The old and the new bright dot cross over: halfway, both stand at 0.65. The others blend
        // from dim to dim and do not change.
        const double was = shownBefore_.brightDot == dot ? kBrightDot : kDimDot;
        const double is = now.brightDot == dot ? kBrightDot : kDimDot;
        painter.setBrush(Palette::launchWhite(mix(was, is, t)));
        painter.drawEllipse(layout.dots[i]);
    }
    painter.restore();

    painter.save();
    const QRectF primary = layout.primary;
    if (primaryButton_->isDown()) {
        painter.setOpacity(kPressedOpacity);
        // Moving the origin to the centre and back makes the button shrink around its middle,
        // label included; scaling alone would pull it towards the window's top left corner.
        painter.translate(primary.center());
        painter.scale(kPressedScale, kPressedScale);
        painter.translate(-primary.center());
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::launchText);
    const double capsule = primary.height() / 2;
    painter.drawRoundedRect(primary, capsule, capsule);
    painter.setPen(Palette::onboardingPrimaryInk);
    painter.setFont(primaryFont());
    painter.drawText(primary, Qt::AlignCenter, flow_.primaryLabel());
    painter.restore();
}

// Moves the real buttons to the new step at once, while paintControls still fades the drawing. A
// Back that is fading out can therefore no longer be clicked.
void OnboardingView::placeButtons() {
    const Layout layout = layOut();
    // Skip and Back: the pointer hits around their texts, the ring goes close around them.
    const auto textRing = [](const QRectF& box, const QFont& font, const QString& text) {
        // Measured from the text, not the box, since Skip's box carries 20 points of padding. A
        // text of 30 by 16 gets a ring of 46 by 22 around the box's centre.
        const QSizeF size(LaunchText::lineWidth(font, text) + 2 * kTextRingPaddingX,
                          LaunchText::lineHeight(font) + 2 * kTextRingPaddingY);
        return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
    };
    skipButton_->setVisible(!layout.skip.isEmpty());
    if (!layout.skip.isEmpty()) {
        const QRectF ring = textRing(layout.skip, skipFont(), skipButton_->text());
        skipButton_->place(layout.skip, ring, ring.height() / 2);
    }
    backButton_->setVisible(!layout.back.isEmpty());
    if (!layout.back.isEmpty()) {
        // Back's rectangle is the bare text, unlike Skip's, so the margin is added here and the
        // painted position stays the same.
        const QRectF hit =
            layout.back.adjusted(-kBackHitMargin, -kBackHitMargin, kBackHitMargin, kBackHitMargin);
        const QRectF ring = textRing(layout.back, backFont(), backButton_->text());
        backButton_->place(hit, ring, ring.height() / 2);
    }
    const QString label = flow_.primaryLabel();
    primaryButton_->setText(label);
    primaryButton_->setAccessibleName(label);
    primaryButton_->place(layout.primary, layout.primary.height() / 2);
}
