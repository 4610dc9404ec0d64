#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <optional>

// Where the mug's parts lie in a frame: the mug symbol's square, the steam's box and the width of
// its strokes, all scaled by the frame's shorter side.
struct SteamingMugLayout {
    QRectF mug;
    QRectF steam;
    double steamLineWidth = 0;
};

// A small drawn icon: the filled mug symbol with two wavy strands of steam above it. It is still;
// nothing in it moves.
namespace SteamingMug {

constexpr double kMugSide = 0.78;  // of the shorter side
constexpr double kMugDrop = 0.11;  // the mug's centre below the frame's
constexpr double kSteamWidth = 0.46;
constexpr double kSteamHeight = 0.30;
constexpr double kSteamRise = 0.32;  // the steam's centre above the frame's
constexpr double kSteamLine = 0.075;
constexpr double kSteamOpacity = 0.55;  // of the mug colour, when no steam colour is given

SteamingMugLayout layOut(const QRectF& frame);
// The two strands in `box`: at 30 % and 70 % of its width, each one curve from the bottom edge to
// the top, bulging left low and right high.
QPainterPath steamPath(const QRectF& box);
// Draws the mug in `frame` in `color`, the steam in `steam` (or the mug colour at 55 %).
void paint(QPainter& painter, const QRectF& frame, const QColor& color,
           std::optional<QColor> steam = std::nullopt);

}  // namespace SteamingMug
