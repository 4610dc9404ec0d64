/*
 * Checks the rules that choose between a layer-animated and a painted glow line, then the view
 * that does the animating. The rule cases copy one charging baseline and change a flag or two, so
 * each result can be traced to that change. The view cases attach a view to a shared content
 * widget, detach it, and read the animations on its line and halo layers. Each group detaches its
 * own view before it returns, so the content widget is handed on empty.
 */
#include "alerts/breathing_glow_view.h"
#include "tabs/hero_glow_rules.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "ui/system_colors.h"

#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace SelfTest {

namespace {

// Also bounds the halo radius below, not only its opacity. Values such as 0.55 and 16.1 have no
// exact binary form, so they are compared within this margin.
constexpr double kHaloOpacityTolerance = 0.001;
const QRect kGlowFrame(0, 0, 82, 60);
// Far off every screen; the window is never shown anyway.
const QRect kWindowFrame(-4000, -4000, 120, 80);

// The baseline expected to give the layer form. Flags not set here keep their defaults, and the
// cases below rely on those defaults not holding the animation back.
HeroGlow::Conditions chargingOnOpenPanel() {
    HeroGlow::Conditions c;
    c.panelOpen = true;
    c.hasSnapshot = true;
    c.isCharging = true;
    return c;
}

// Tries both values of the last argument, so the conditions alone must keep the glow still,
// whichever one is passed.
bool stillAtRest(const HeroGlow::Conditions& c) {
    return HeroGlow::updateBreathing(c, std::nullopt, false) == HeroGlow::BreathingUpdate{false, false} &&
           HeroGlow::updateBreathing(c, std::nullopt, true) == HeroGlow::BreathingUpdate{false, false};
}

void ruleChecks() {
    using HeroGlow::EdgeLineForm;
    const HeroGlow::Conditions charging = chargingOnOpenPanel();
    check("glow: Core Animation while charging and visible",
          HeroGlow::edgeLineForm(charging) == EdgeLineForm::layer);

    HeroGlow::Conditions discharging = charging;
    discharging.isCharging = false;
    check("glow: SwiftUI static when not charging",
          HeroGlow::edgeLineForm(discharging) == EdgeLineForm::painted && stillAtRest(discharging));

    HeroGlow::Conditions closed = charging;
    closed.panelOpen = false;
    closed.qaOldGlow = true;  // even where the painted line would otherwise breathe
    check("glow: nothing animates with the panel closed or the tab hidden",
          HeroGlow::edgeLineForm(closed) == EdgeLineForm::painted && stillAtRest(closed));

    HeroGlow::Conditions reduced = charging;
    reduced.reduceMotion = true;
    reduced.renderingImage = true;
    check("glow: Reduce Motion keeps the steady SwiftUI glow",
          HeroGlow::edgeLineForm(reduced) == EdgeLineForm::painted && stillAtRest(reduced) &&
              HeroGlow::edgeLineGlow(true, true, true, false) == HeroGlow::EdgeLineGlow{0.9, 6});

    HeroGlow::Conditions rendering = charging;
    rendering.renderingImage = true;
    check("glow: offscreen renders keep the SwiftUI shadows",
          HeroGlow::edgeLineForm(rendering) == EdgeLineForm::painted);

    // The counterpart of the closed-panel case: the same flag starts the breath here because the
    // panel is open.
    HeroGlow::Conditions oldGlow = charging;
    oldGlow.qaOldGlow = true;
    check(
        "glow: --qaoldglow forces the SwiftUI breath",
        HeroGlow::edgeLineForm(oldGlow) == EdgeLineForm::painted &&
            HeroGlow::updateBreathing(oldGlow, std::nullopt, false) == HeroGlow::BreathingUpdate{true, true});
}

bool hasBreath(const GlowLayer& layer) {
    return layer.animation(BreathingGlowView::breatheKey) != nullptr;
}

// The view is configured before it gets a parent, so the breath has to start on attachment. The
// steps build on each other and must stay in this order.
void windowChecks(QWidget& content) {
    BreathingGlowView glow;
    glow.setGeometry(kGlowFrame);
    glow.configure(SystemColors::green, std::nullopt);
    check("glow: no animation before the view has a window", !hasBreath(glow.line));

    glow.setParent(&content);
    // Both groups are read only up to the detach below, since the breath they describe is expected
    // to be gone from the layers after it.
    const AnimationGroup* lineGroup = glow.line.animation(BreathingGlowView::breatheKey);
    const AnimationGroup* haloGroup = glow.halo.animation(BreathingGlowView::breatheKey);
    check("glow: breathes once in a window", lineGroup != nullptr && haloGroup != nullptr);
    // Negative infinity also satisfies isinf, hence the extra test for a positive count.
    check("glow: same cadence as before (2.8 s, autoreversing, endless)",
          lineGroup != nullptr && lineGroup->duration == 2.8 && lineGroup->autoreverses &&
              std::isinf(lineGroup->repeatCount) && lineGroup->repeatCount > 0);
    const QString lineCurve = lineGroup != nullptr ? lineGroup->timingFunction : QString();
    check("glow: same ease-in-out curve as SwiftUI's", lineCurve == TimingFunctions::easeInEaseOut);
    QStringList keyPaths;
    if (lineGroup != nullptr)
        for (const BasicAnimation& basic : lineGroup->animations) keyPaths << basic.keyPath;
    // Sorting makes the check independent of the order inside the group. The expected list must
    // then be in sorted order too, opacity key before radius key.
    std::sort(keyPaths.begin(), keyPaths.end());
    check("glow: animates the glow's opacity and radius",
          keyPaths == QStringList{GlowLayer::shadowOpacityKey, GlowLayer::shadowRadiusKey},
          keyPaths.join(','));
    // Stays empty if the halo has no group or no radius animation, and the check then fails
    // instead of reading a missing value.
    std::optional<double> haloEnd;
    if (haloGroup != nullptr) {
        for (const BasicAnimation& basic : haloGroup->animations) {
            if (basic.keyPath != GlowLayer::shadowRadiusKey) continue;
            haloEnd = basic.toValue;
            break;
        }
    }
    constexpr double kPeakRadius = 7;
    constexpr double kHaloScale = 2.3;
    // Compared without a tolerance, so the view's end radius must be the very double that 7 × 2.3
    // gives, about 16.1.
    check("glow: halo spans 2.3 × the line's glow", haloEnd && *haloEnd == kPeakRadius * kHaloScale);

    glow.setParent(nullptr);
    check("glow: leaving the window stops the breath", !hasBreath(glow.line) && !hasBreath(glow.halo));
    glow.setParent(&content);
    check("glow: re-attaching (retained panel reopened) breathes again", hasBreath(glow.line));
    // The view still has its parent here, so the breath must end through this call and not through
    // a detach.
    BreathingGlowLine::dismantleView(glow);
    check("glow: removal by SwiftUI stops the breath", !hasBreath(glow.line) && !hasBreath(glow.halo));
    glow.setParent(nullptr);
}

void frozenPhaseChecks(QWidget& content) {
    BreathingGlowView frozen;
    // Here the parent comes before configure, the reverse of windowChecks, so a view already in a
    // window must also respect the frozen phase.
    frozen.setParent(&content);
    frozen.configure(SystemColors::green, 1.0);
    check("glow: a frozen phase does not animate", !hasBreath(frozen.line));
    // The line's peak radius of 7 times the halo scale of 2.3.
    constexpr double kPeakHaloRadius = 16.1;
    check("glow: frozen peak matches the SwiftUI peak",
          frozen.line.shadowOpacity == 1.0 && frozen.line.shadowRadius == 7.0 &&
              std::abs(frozen.halo.shadowOpacity - 0.55) < kHaloOpacityTolerance &&
              std::abs(frozen.halo.shadowRadius - kPeakHaloRadius) < kHaloOpacityTolerance);
    frozen.setParent(nullptr);
}

}  // namespace

// The hero's glow rules, then a real breathing glow in a window that is never shown: it breathes
// only in a window, with the painted glow's cadence, curve and sizes, stops when it leaves or is
// taken down, breathes again when it returns, and a frozen phase shows the peak without moving.
void testBreathingGlow() {
    ruleChecks();
    auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    window->setGeometry(kWindowFrame);
    // Owned by the window through its parent, so it needs no delete of its own. The views in the
    // two groups are locals and leave it before they are destroyed.
    auto* content = new QWidget(window.get());
    content->setGeometry(QRect(QPoint(0, 0), kWindowFrame.size()));
    windowChecks(*content);
    frozenPhaseChecks(*content);
    window->close();
}

}  // namespace SelfTest
