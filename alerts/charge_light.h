#pragma once

#include "alerts/charge_edge_path.h"
#include "alerts/charge_uniforms.h"
#include "alerts/charge_vector_math.h"
#include "settings/charge_animation_style.h"

#include <cstdint>

// The charge animation's light as a function of the uniforms and a pixel, computed on the
// processor the way a fragment shader would compute it on a graphics card. Each style first works
// out what does not depend on the pixel (its scene), then `light` gives one pixel: premultiplied
// (r, g, b, a) in Display P3, where the colour carries light added to whatever lies below and the
// alpha only the dark veil and the island's body. So colour may exceed alpha; a frame must never
// pass through a conversion that clamps colour to alpha.
//
// Lengths are in frame heights, x from the frame's horizontal centre, y down from its top edge.
namespace ChargeLight {

// The island as the light sees it: its body, and the outline the light gathers on.
struct IslandShape {
    Vec2 center;
    Vec2 half;
    float radius = 0;
    // The outline: a box just outside the body (a hanging notch's walls and bottom, or a pill's
    // rim), and the side from which light spreads around it (+1 its bottom, -1 its top).
    Vec2 outlineCenter;
    Vec2 outlineHalf;
    float outlineRadius = 0;
    float spreadSide = 1;
    bool hangs = false;
    // The part of the island that shows on the screen: its size and centre.
    Vec2 visibleSize;
    Vec2 visibleCenter;
};

// Where a frame's light can be: near the pieces of the path in use (inside their box and within
// `reach` of the frame's edge band), or near the island. Everywhere else a pixel is left dark
// without working anything out.
struct LitArea {
    ChargeEdgePath::Box pathBox;
    float reach = 0;
    Vec2 edgeLow;  // the path's rectangle
    Vec2 edgeHigh;
    ChargeEdgePath::Box islandZone;

    bool mayLight(Vec2 p) const;
};

// What both styles work out the same way from the uniforms. A charger on the right mirrors the
// frame: the light is worked out as if it came from the left, at the pixel's mirror image.
struct Scene {
    ChargeEdgePath path;
    IslandShape island;
    Vec3 bright, brand, deep;  // the palette's colours
    Vec3 white;                // white as bright as the screen can show
    float pixel = 0;           // one pixel, in frame heights
    float mirror = 1;          // -1 when the charger is on the right
    float widthScale = 1;      // the charger's power widens the light
    float shade = 1;
    float bodyOpacity = 0;     // the island's dark body
    float reach = 0;           // no light farther than this from the path
    std::uint32_t pieces = 0;  // the pieces of the path the light lies on
    LitArea lit;
};

struct CometScene : Scene {
    float gain = 1;  // the charger's power brightens the glow
    float b = 0.5f;
    bool travelling = true;
    // While travelling: the head's position along the path, the trail's length behind it, the
    // backdrop's length, the head's pulse.
    float head = 0;
    Vec2 headPoint;
    float trail = 0;
    float backdrop = 0;
    float pulse = 1;
    // After the landing: the bloom's phase (0…1), how far the outline glow has spread (0…1), and
    // the glow that stays on the outline while the label shows.
    float phase = 0;
    Vec2 landingPoint;
    float spread = 0;
    float hold = 0;
};

struct SingularityScene : Scene {
    // The stream climbing the charger's side: its head and tail along the path.
    float streamHead = 0;
    float streamTail = 0;
    Vec2 streamHeadPoint;
    float streamOpacity = 0;
    // The light gathered around the island, the band's width as it is swallowed, the swirl's
    // phase, the closing ring.
    float gathered = 0;
    float bandScale = 1;
    float flare = 0;  // the light flares once more as it is swallowed
    float swirl = 0;
    float ringOpacity = 0;
    float ringDistance = 0;
    float wellOpacity = 0;  // the dark well around the island
};

IslandShape islandShape(const ChargeUniforms& uniforms, float inset);

CometScene cometScene(const ChargeUniforms& uniforms);
Vec4 light(const CometScene& scene, Vec2 point);

SingularityScene singularityScene(const ChargeUniforms& uniforms);
Vec4 light(const SingularityScene& scene, Vec2 point);

// The centre of pixel (x, y) of a frame of `width` × `height` pixels, in frame heights.
Vec2 pixelCenter(int x, int y, float width, float height);

}  // namespace ChargeLight
