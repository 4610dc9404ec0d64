#pragma once

#include "alerts/charge_glow_view.h"

#include <QImage>
#include <QString>

// "--renderlanding out [t]" and "--renderchargeglow out [head] [palette] [backdrop] [gradient]":
// still frames of the drawn comet on a landing-page stage of 1000 × 650 points with a 140 × 34
// point notch at the top centre, at scale 2. Neither marks the process as an asset render.
namespace GlowStillsRender {

constexpr double kStageWidth = 1000;
constexpr double kStageHeight = 650;
constexpr double kScale = 2;
inline const QRectF kNotch{430, 0, 140, 34};

// The comet's inputs on the stage: two laps at the normal speed, the palette at `paletteIndex`
// (clamped to the six presets), and the one preview moment given.
ChargeGlowView::Config stageConfig(qint64 paletteIndex, bool backdrop, std::optional<double> previewHead,
                                   std::optional<double> previewLandingT);

// The landing at moment `t`, on black.
QImage landingImage(double t);
// The comet with its head at `head`, on black or on a light grey gradient.
QImage chargeGlowImage(double head, qint64 paletteIndex, bool backdrop, bool gradient);

// "rendered landing(<t>) (1000.0, 650.0) -> out", t in its shortest form; "landing render failed".
[[noreturn]] void renderLanding(const QString& path, double t);
// "rendered chargeglow (1000.0, 650.0) -> out"; "chargeglow render failed".
[[noreturn]] void renderChargeGlow(const QString& path, qint64 paletteIndex, bool backdrop, bool gradient,
                                   double head);

}  // namespace GlowStillsRender
