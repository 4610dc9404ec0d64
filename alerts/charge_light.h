#pragma once

#include "alerts/charge_edge_path.h"
#include "alerts/charge_uniforms.h"
#include "alerts/charge_vector_math.h"
#include "settings/charge_animation_style.h"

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

struct CometScene {
    ChargeEdgePath path;
    IslandShape island;
    Vec3 bright, brand, deep, white;
    float pixel = 0;      // one pixel, in frame heights
    float widthScale = 1;  // the charger's power widens the head and the glow…
    float gain = 1;        // …and brightens the glow
    float shade = 1;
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
    float bodyOpacity = 0;  // the island's dark body (only with the backdrop)
    float reach = 0;        // no light farther than this from the path…
    float islandReach = 0;  // …or from the island
};

struct SingularityScene {
    ChargeEdgePath path;
    IslandShape island;
    Vec3 bright, brand, deep, white;
    float pixel = 0;
    float mirror = 1;  // -1 when the charger is on the right: the light is worked out mirrored
    float widthScale = 1;
    float shade = 1;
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
    float bodyOpacity = 0;
    float reach = 0;
    float islandReach = 0;
};

IslandShape islandShape(const ChargeUniforms& uniforms, float inset);

CometScene cometScene(const ChargeUniforms& uniforms);
Vec4 light(const CometScene& scene, Vec2 point);

SingularityScene singularityScene(const ChargeUniforms& uniforms);
Vec4 light(const SingularityScene& scene, Vec2 point);

// One pixel of a style's frame, from the uniforms alone (slow: the scene is worked out anew).
Vec4 pixelLight(ChargeAnimationStyle style, const ChargeUniforms& uniforms, int x, int y);

// The centre of pixel (x, y) of a frame of `width` × `height` pixels, in frame heights.
Vec2 pixelCenter(int x, int y, float width, float height);

}  // namespace ChargeLight
