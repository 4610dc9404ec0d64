#pragma once

#include <QImage>
#include <QString>

// The renders of the launch windows' views: one onboarding step ("--renderonboarding out step")
// and the star request ("--renderstarprompt out"), each at twice the scale. Each runs the view's
// appearance steps (the onboarding's battery reading and reveal, the star badge's entrance)
// before drawing, and shows nothing on screen.
namespace LaunchWindowRenders {

constexpr double kScale = 2;

// The onboarding with `step` forced and its figures revealed, 760 × 560 points.
QImage onboardingImage(qint64 step, double scale = kScale);
// "rendered onboarding beat N -> out", or "fail" and status 1.
[[noreturn]] void renderOnboardingStep(const QString& path, qint64 step);

// The star request as an asset render draws it (badge in place, the asset top space), opaque,
// 440 points wide and as tall as it needs.
QImage starPromptImage(double scale = kScale);
// "rendered star prompt (440.0, h) -> out", or "star prompt render failed" and status 1.
[[noreturn]] void renderStarPrompt(const QString& path);

}  // namespace LaunchWindowRenders
