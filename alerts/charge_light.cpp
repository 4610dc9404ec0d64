#include "alerts/charge_light.h"

#include "alerts/charge_light_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ChargeLight {

namespace {

using namespace VectorMath;
using ChargeShapes::Layers;
using ChargeShapes::fill;
using ChargeShapes::maxOf;
using ChargeShapes::roundedBox;
using ChargeShapes::stroke;

// Sizes in points of a screen 1117 points high, the height the light was designed on; a blur is
// given as the radius a designer would set and taken as twice the Gaussian's deviation.
constexpr float kPoint = 1.0f / 1117.0f;
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;

float points(float value) { return value * kPoint; }

// The comet, modelled on the drawn comet: its trail, the easing of its run, its bloom.
constexpr float kTrailMax = 0.17f;     // the longest trail, as a fraction of the path
constexpr float kCollapseLaps = 0.3f;  // the trail shrinks over the last 0.3 laps
constexpr float kBloomSeconds = 0.9f;
constexpr float kPulseHz = 2.2f;
constexpr float kPulseDepth = 0.07f;
// The island darkens over the comet's last 0.4 s before it lands.
constexpr float kBodyFadeInSeconds = 0.4f;
// The light fades out this long after the label starts to fade.
constexpr float kFadeOutSeconds = 0.45f;

// The singularity's course, in seconds.
constexpr float kStreamRiseSeconds = 1.6f;
constexpr float kStreamTailLagSeconds = 0.5f;
constexpr float kGatherFrom = 1.35f, kGatherTo = 2.3f;
constexpr float kSwallowLeadSeconds = 0.7f;  // the swallow starts this long before the label fades
constexpr float kSwallowEnd = 7.05f;
constexpr float kRingFrom = 6.35f, kRingFull = 6.6f, kRingFade = 6.9f, kRingGone = 7.15f;
constexpr float kEndFrom = 6.9f, kEndGone = 7.28f;
constexpr float kWellReach = 0.2f;  // the dark well's radius, in frame heights

float blur(float radiusPoints, float pixel) {
    return std::max(points(radiusPoints) * 0.5f, pixel * 0.5f);
}

float easeInOutCubic(float f) {
    const float x = clamp01(f);
    return x < 0.5f ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3.0f) * 0.5f;
}

// The comet's colour at a place along its trail: white at the head, through bright and brand into
// deep at the tail.
Vec3 ramp(float x, Vec3 bright, Vec3 brand, Vec3 deep) {
    constexpr Vec3 white{1, 1, 1};
    if (x < 0.07f) return mix(white, bright, clamp01(x / 0.07f));
    if (x < 0.42f) return mix(bright, brand, clamp01((x - 0.07f) / 0.35f));
    return mix(brand, deep, clamp01((x - 0.42f) / 0.58f));
}

// How far a point lies outside a piece of path that ends `behind` = 0 at its head and reaches
// `span` behind it, given its distance from the path and its place along it: round ends.
float capsuleDistance(float distance, float behind, float span) {
    const float outside = std::max(0.0f, -behind) + std::max(0.0f, behind - span);
    return std::sqrt(distance * distance + outside * outside);
}

// A place along the path measured from the head backwards, within half a lap either way.
float behindHead(float head, float along, float length) {
    const float d = head - along;
    return d - length * std::floor(d / length + 0.5f);
}

// Where on the island's outline a point lies, from the side the light arrives on (0) to the far
// end of the outline (1), measured along the outline either way round.
float outlinePlace(const IslandShape& island, Vec2 point) {
    const Vec2 q = point - island.outlineCenter;
    const float hx = island.outlineHalf.x;
    const float hy = island.outlineHalf.y;
    const float ax = std::fabs(q.x);
    const float ay = q.y * island.spreadSide;
    const float halfLength = island.hangs ? hx + hy : 2 * hx + 2 * hy;
    const float toStart = std::fabs(ay - hy);
    const float toWall = std::fabs(ax - hx);
    const float toFar = std::fabs(ay + hy);
    float place;
    if (ax <= hx && toStart <= std::min(toWall, toFar))
        place = ax;
    else if (!island.hangs && ax <= hx && toFar < toWall)
        place = hx + 2 * hy + (hx - ax);
    else
        place = hx + std::clamp(hy - ay, 0.0f, 2 * hy);
    return halfLength > 0 ? place / halfLength : 0.0f;
}

// The box around the island's outline, grown by `by`.
ChargeEdgePath::Box islandBox(const IslandShape& island, float by) {
    return ChargeEdgePath::Box::around(island.outlineCenter, island.outlineHalf).grown(by);
}

// The area lit by the given pieces of the path and by the island's zone.
LitArea litArea(const ChargeEdgePath& path, std::uint32_t pieces, float reach, ChargeEdgePath::Box islandZone) {
    return {path.bounds(pieces).grown(reach), reach, path.low(), path.high(), islandZone};
}

// Calls `visit` for each piece of the path named in `pieces`.
template <class Visit>
void forEachPiece(const ChargeEdgePath& path, std::uint32_t pieces, Visit visit) {
    const std::vector<ChargeEdgePath::Piece>& all = path.pieces();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (pieces & (std::uint32_t(1) << i)) visit(all[i]);
}

// The body of the island at a point (1 inside, with a soft edge one pixel wide).
float bodyCoverage(const IslandShape& island, Vec2 point, float pixel) {
    return fill(roundedBox(point, island.center, island.half, island.radius), pixel * 0.5f);
}

Vec4 finish(Vec3 light, float veil, float bodyOpacity, float inside) {
    const Vec3 lit = light * (1.0f - inside);
    const float alpha = 1.0f - (1.0f - clamp01(veil)) * (1.0f - clamp01(bodyOpacity * inside));
    return {lit.x, lit.y, lit.z, alpha};
}

// --- The comet ---

struct TrailLight {
    Vec3 light;
    float veil = 0;
};

// The comet's trail and backdrop at a point `distance` from one piece of the path and `behind`
// the head along it.
TrailLight cometTrail(const CometScene& s, float distance, float behind) {
    TrailLight out;
    if (s.shade > 0 && behind > -s.reach && behind < s.backdrop + s.reach) {
        // Wider and softer than the glow it sits under, so the light reads on a bright desktop.
        const float m = clamp01(behind / s.backdrop);
        const float width = points(1.5f * (38 - 22 * m)) * s.widthScale;
        out.veil = s.shade * 0.66f * std::pow(1 - m, 0.8f) *
                   stroke(capsuleDistance(distance, behind, s.backdrop), width * 0.5f, blur(14, s.pixel));
    }
    if (behind < -s.reach || behind > s.trail + s.reach) return out;
    Layers layers;
    const float m = clamp01(behind / s.trail);
    const float glowWidth = points(2.5f * (12.5f - 11.3f * std::pow(m, 0.9f))) * s.widthScale;
    const float d = capsuleDistance(distance, behind, s.trail);
    layers.over(ramp(m, s.bright, s.brand, s.deep),
                0.6f * std::pow(1 - m, 1.35f) * s.gain * stroke(d, glowWidth * 0.5f, blur(12, s.pixel)));
    // The three trails end softly, each fading over the last fifth of its length.
    const auto tail = [behind](float span) { return smoothstep(span, 0.8f * span, behind); };
    layers.over(s.deep, 0.55f * tail(s.trail) * stroke(d, points(2.5f), blur(2, s.pixel)));
    const float brandSpan = 0.62f * s.trail;
    layers.over(s.brand, 0.85f * tail(brandSpan) *
                             stroke(capsuleDistance(distance, behind, brandSpan), points(2.75f), blur(1.4f, s.pixel)));
    const float brightSpan = 0.3f * s.trail;
    layers.over(s.bright, tail(brightSpan) * stroke(capsuleDistance(distance, behind, brightSpan), points(2.25f),
                                                    blur(0.9f, s.pixel)));
    out.light = layers.light;
    return out;
}

Vec3 cometTravelling(const CometScene& s, Vec2 point, float& veil) {
    Vec3 light;
    forEachPiece(s.path, s.pieces, [&](const ChargeEdgePath::Piece& piece) {
        if (ChargeEdgePath::distanceAtLeast(piece, point) > s.reach) return;
        const ChargeEdgePath::Hit hit = ChargeEdgePath::nearest(piece, point);
        if (hit.distance > s.reach) return;
        const TrailLight trail = cometTrail(s, hit.distance, behindHead(s.head, hit.along, s.path.length()));
        light = maxOf(light, trail.light);
        veil = std::max(veil, trail.veil);
    });
    const float toHead = length(point - s.headPoint);
    if (toHead > s.reach) return light;
    const float size = s.pulse * s.widthScale;
    Layers head{light, 0};
    head.add(s.brand, 0.75f * stroke(toHead, points(15) * size, blur(13, s.pixel)));
    head.add(s.bright, 0.95f * stroke(toHead, points(8.5f) * size, blur(5, s.pixel)));
    head.over(s.white, stroke(toHead, points(5.25f) * size, blur(0.6f, s.pixel)));
    head.over(s.white, stroke(toHead, points(2.25f) * size, blur(0, s.pixel)));
    return head.light;
}

Vec3 cometLanding(const CometScene& s, Vec2 point) {
    Layers layers;
    const float t = s.phase;
    const float toLanding = length(point - s.landingPoint);
    const float flash = t / 0.16f;
    if (flash < 1) {
        const float g = 1 - (1 - flash) * (1 - flash);
        layers.over(s.white, 0.95f * (1 - flash) * stroke(toLanding, points(7 + 26 * g), blur(11, s.pixel)));
        layers.over(s.bright, 0.95f * (1 - flash) * stroke(toLanding, points(15 + 45 * g), blur(22, s.pixel)));
    }
    const float fade = t < 0.72f ? 1.0f : 1.0f - (t - 0.72f) / 0.28f;
    const float place = outlinePlace(s.island, point);
    const float edge = 0.02f;
    const float spread = smoothstep(s.spread + edge, s.spread - edge, place);
    // While the label shows, the outline keeps a glow that fills to the battery's charge.
    const float gauge = mix(0.3f, 1.0f, smoothstep(s.b + edge, s.b - edge, place));
    const float outline = std::max(fade * spread, s.hold * gauge);
    if (outline > 0) {
        const float fromOutline =
            std::fabs(roundedBox(point, s.island.outlineCenter, s.island.outlineHalf, s.island.outlineRadius));
        layers.over(s.bright, 0.85f * outline * stroke(fromOutline, points(6.5f), blur(10, s.pixel)));
        const Vec3 lineColour = mix(s.white, s.bright, clamp01(t / 0.6f));
        layers.over(lineColour, outline * stroke(fromOutline, points(2.25f), blur(0.5f, s.pixel)));
    }
    const float ring = (t > 0.1f && t < 0.72f) ? std::sin(kPi * (t - 0.1f) / 0.62f) : 0.0f;
    if (ring > 0) {
        const IslandShape& island = s.island;
        const Vec2 haloCenter{island.outlineCenter.x, island.visibleCenter.y + points(3)};
        const Vec2 haloHalf{(island.visibleSize.x + points(30)) * (1 + 0.2f * ring) * 0.5f,
                            (island.visibleSize.y + points(22)) * (1 + 0.45f * ring) * 0.5f};
        layers.over(s.brand, 0.62f * ring * fade *
                                 fill(roundedBox(point, haloCenter, haloHalf, points(14)), blur(22, s.pixel)));
        const Vec2 rimCenter{island.outlineCenter.x, island.visibleCenter.y + points(1)};
        const Vec2 rimHalf{(island.visibleSize.x + points(10)) * 0.5f, (island.visibleSize.y + points(8)) * 0.5f};
        layers.over(s.bright,
                    0.3f * ring * fade * fill(roundedBox(point, rimCenter, rimHalf, points(11)), blur(12, s.pixel)));
    }
    layers.over(s.white, (1 - t) * (1 - t) * stroke(toLanding, points(std::max(2.0f, 10 * (1 - t)) * 0.5f),
                                                     blur(0.5f, s.pixel)));
    return layers.light;
}

// --- The singularity ---

Vec3 singularityStream(const SingularityScene& s, Vec2 point, float& veil) {
    Vec3 light;
    const float span = s.streamHead - s.streamTail;
    if (!(s.streamOpacity > 0) || !(span > 0)) return light;
    forEachPiece(s.path, s.pieces, [&](const ChargeEdgePath::Piece& piece) {
        if (ChargeEdgePath::distanceAtLeast(piece, point) > s.reach) return;
        const ChargeEdgePath::Hit hit = ChargeEdgePath::nearest(piece, point);
        if (hit.distance > s.reach) return;
        const float behind = s.streamHead - hit.along;
        const float m = clamp01(behind / span);
        const float d = capsuleDistance(hit.distance, behind, span);
        Layers layers;
        layers.over(ramp(m, s.bright, s.brand, s.deep),
                    0.8f * std::pow(1 - m, 1.1f) * stroke(d, points(9) * s.widthScale, blur(12, s.pixel)));
        layers.over(mix(s.white, s.bright, m),
                    std::pow(1 - m, 0.7f) * stroke(d, points(2) * s.widthScale, blur(1.5f, s.pixel)));
        light = maxOf(light, layers.light * s.streamOpacity);
        veil = std::max(veil, s.shade * s.streamOpacity * 0.5f * (1 - m) * stroke(d, points(16), blur(16, s.pixel)));
    });
    const float toHead = length(point - s.streamHeadPoint);
    Layers head{light, 0};
    head.add(s.bright, 0.6f * s.streamOpacity * stroke(toHead, points(14) * s.widthScale, blur(16, s.pixel)));
    head.add(s.white, s.streamOpacity * stroke(toHead, points(5) * s.widthScale, blur(6, s.pixel)));
    return head.light;
}

Vec3 singularityGathered(const SingularityScene& s, Vec2 point, float& veil) {
    Layers layers;
    const IslandShape& island = s.island;
    const float fromOutline =
        std::max(0.0f, roundedBox(point, island.outlineCenter, island.outlineHalf, island.outlineRadius));
    if (s.wellOpacity > 0) veil = std::max(veil, s.wellOpacity * 0.6f * smoothstep(kWellReach, 0, fromOutline));
    if (s.gathered > 0) {
        // A flattened disc of light around the island, wider than it is deep, with streaks that
        // wind around it; a thin bright ring hugs the outline.
        const Vec2 q = point - island.outlineCenter;
        const float outsideX = std::max(0.0f, std::fabs(q.x) - island.outlineHalf.x);
        const float outsideY = std::max(0.0f, std::fabs(q.y) - island.outlineHalf.y);
        const float spreadX = outsideX / (points(70) * s.bandScale);
        const float spreadY = outsideY / (points(24) * s.bandScale);
        const float spread = spreadX * spreadX + spreadY * spreadY;
        // Beyond this the disc adds less than a tenth of one step of an 8-bit component.
        constexpr float kDiscEnd = 9;
        if (spread < kDiscEnd) {
            const float disc = std::exp(-spread);
            const float angle = std::atan2(q.y, q.x * 0.35f);
            const float streaks = 0.6f + 0.4f * std::sin(13 * angle + 160 * fromOutline + s.swirl);
            const float band = fromOutline / (points(4) * s.bandScale);
            const float core = std::exp(-band * band);
            layers.add(mix(s.brand, s.deep, clamp01(fromOutline / points(40))), s.gathered * 0.7f * disc * streaks);
            layers.add(mix(s.white, s.bright, 0.35f), s.gathered * (1 + 0.6f * s.flare) * core);
            layers.add(s.bright, s.gathered * 0.8f *
                                     stroke(std::fabs(fromOutline - points(7) * s.bandScale), points(0.6f),
                                            blur(1.5f, s.pixel)));
        }
    }
    if (s.ringOpacity > 0)
        layers.add(s.bright, s.ringOpacity * stroke(std::fabs(fromOutline - s.ringDistance), points(1.5f),
                                                    blur(3, s.pixel)));
    return layers.light;
}

}  // namespace

bool LitArea::mayLight(Vec2 p) const {
    if (islandZone.contains(p)) return true;
    if (!pathBox.contains(p)) return false;
    const float fromEdge = std::min({p.x - edgeLow.x, edgeHigh.x - p.x, p.y - edgeLow.y, edgeHigh.y - p.y});
    return fromEdge <= reach;
}

Vec2 pixelCenter(int x, int y, float width, float height) {
    return {(static_cast<float>(x) + 0.5f - width * 0.5f) / height, (static_cast<float>(y) + 0.5f) / height};
}

IslandShape islandShape(const ChargeUniforms& u, float inset) {
    IslandShape island;
    island.center = u.ic;
    island.half = u.ib;
    island.radius = u.ir;
    island.hangs = u.notch > 0.5f;
    if (island.hangs) {
        // The outline follows the notch's walls and runs just below its bottom; light spreads
        // from the middle of the bottom.
        island.outlineCenter = u.ic;
        island.outlineHalf = {u.ib.x, u.ib.y + inset};
        island.outlineRadius = points(6);
        island.spreadSide = 1;
        island.visibleSize = {2 * u.ib.x, u.ib.y};
        island.visibleCenter = {u.ic.x, u.ib.y * 0.5f + inset};
    } else {
        // A pill's outline is its rim; light arrives from the top edge above it.
        island.outlineCenter = u.ic;
        island.outlineHalf = {u.ib.x + points(1.5f), u.ib.y + points(1.5f)};
        island.outlineRadius = u.ir + points(1.5f);
        island.spreadSide = -1;
        island.visibleSize = {2 * u.ib.x, 2 * u.ib.y};
        island.visibleCenter = u.ic;
    }
    return island;
}

namespace {

void prepare(Scene& s, const ChargeUniforms& uniforms) {
    ChargeUniforms u = uniforms;
    s.mirror = u.side > 0 ? -1.0f : 1.0f;
    u.ic.x *= s.mirror;
    const float height = std::max(1.0f, u.res.y);
    const ChargeGeometry::Island island{u.notch, u.physical, u.ic, u.ib, u.ir};
    s.path = ChargeEdgePath::around(std::max(u.res.x, 1.0f) / height, island);
    s.island = islandShape(u, s.path.inset());
    s.bright = rgb(u.c0);
    s.brand = rgb(u.c1);
    s.deep = rgb(u.c2);
    s.white = {u.peak, u.peak, u.peak};
    s.pixel = 1.0f / height;
    s.widthScale = 0.8f + 0.2f * u.w;
    s.shade = clamp01(u.shade);
}

// The point a pixel's light is worked out at: mirrored when the charger is on the right.
Vec2 seen(const Scene& s, Vec2 point) {
    return {point.x * s.mirror, point.y};
}

}  // namespace

CometScene cometScene(const ChargeUniforms& u) {
    CometScene s;
    prepare(s, u);
    s.gain = std::clamp(0.85f + 0.15f * u.w, 0.0f, 1.2f);
    s.b = clamp01(u.b);
    s.reach = points(55) * std::max(1.0f, s.widthScale) + 4 * s.pixel;

    const float length = s.path.length();
    const float t = std::max(0.0f, u.t);
    const float travel = u.lap.y;
    const float laps = std::max(1.0f, u.lap.x);
    const float landing = length > 0 ? s.path.landingAlong() / length : 0.0f;
    const float fadeOut = 1 - smoothstep(u.lab.y, u.lab.y + kFadeOutSeconds, t);
    if (travel > 0 && t <= travel) {
        const float p = t / travel;
        const float eased = 0.08f * p + 0.92f * (6 * std::pow(p, 5.0f) - 15 * std::pow(p, 4.0f) + 10 * std::pow(p, 3.0f));
        const float run = eased * (laps + landing);
        const float trail =
            std::max(0.0001f, std::min(run, kTrailMax) * std::min((laps + landing - run) / kCollapseLaps, 1.0f));
        s.travelling = true;
        s.head = fract(run) * length;
        s.headPoint = s.path.pointAt(s.head);
        s.trail = trail * length;
        s.backdrop = std::min(0.5f, 1.2f * trail + 0.006f) * length;
        s.pulse = 1 + kPulseDepth * std::sin(kTwoPi * (kPulseHz * t + u.seed));
        s.bodyOpacity = s.shade * smoothstep(travel - kBodyFadeInSeconds, travel, t);
        s.pieces = s.path.piecesAlong(s.head - std::max(s.trail, s.backdrop) - s.reach, s.head + s.reach);
        s.lit = litArea(s.path, s.pieces, s.reach, islandBox(s.island, s.reach));
    } else {
        s.travelling = false;
        s.phase = travel > 0 ? std::min(1.0f, (t - travel) / kBloomSeconds) : 1.0f;
        const float grow = std::min(1.0f, s.phase / 0.32f);
        s.spread = 1 - (1 - grow) * (1 - grow);
        s.landingPoint = s.path.pointAt(s.path.landingAlong());
        s.hold = smoothstep(0.35f, 0.9f, s.phase) * fadeOut;
        s.bodyOpacity = s.shade * fadeOut;
        s.lit = litArea(s.path, 0, 0, islandBox(s.island, points(130)));
    }
    return s;
}

Vec4 light(const CometScene& s, Vec2 point) {
    const Vec2 p = seen(s, point);
    if (!s.lit.mayLight(p)) return {};
    float veil = 0;
    const Vec3 light = s.travelling ? cometTravelling(s, p, veil) : cometLanding(s, p);
    return finish(light, veil, s.bodyOpacity, bodyCoverage(s.island, p, s.pixel));
}

SingularityScene singularityScene(const ChargeUniforms& u) {
    SingularityScene s;
    prepare(s, u);

    const float t = std::max(0.0f, u.t);
    const float landing = s.path.landingAlong();
    s.streamHead = landing * easeInOutCubic(t / kStreamRiseSeconds);
    s.streamTail = landing * easeInOutCubic((t - kStreamTailLagSeconds) / kStreamRiseSeconds);
    s.streamHeadPoint = s.path.pointAt(s.streamHead);
    s.streamOpacity = smoothstep(0, 0.15f, t);

    const float swallow = smoothstep(u.lab.y - kSwallowLeadSeconds, kSwallowEnd, t);
    const float labelDim = 1 - 0.35f * smoothstep(u.lab.x - 0.5f, u.lab.x, t);
    s.gathered = smoothstep(kGatherFrom, kGatherTo, t) * labelDim * (1 - swallow) * (0.75f + 0.25f * clamp01(u.b));
    s.bandScale = 1 - 0.8f * swallow;
    s.flare = std::sin(kPi * swallow);
    s.swirl = kTwoPi * u.seed - 4 * t;
    s.ringOpacity = smoothstep(kRingFrom, kRingFull, t) * (1 - smoothstep(kRingFade, kRingGone, t));
    s.ringDistance = points(60) * (1 - smoothstep(kRingFrom, kSwallowEnd, t));
    const float ending = 1 - smoothstep(kEndFrom, kEndGone, t);
    s.wellOpacity = s.shade * smoothstep(0.9f, 2.2f, t) * ending;
    s.bodyOpacity = smoothstep(0, 0.3f, t) * ending;
    s.reach = points(48) * std::max(1.0f, s.widthScale) + 4 * s.pixel;
    if (s.streamOpacity > 0 && s.streamHead > s.streamTail)
        s.pieces = s.path.piecesAlong(s.streamTail - s.reach, s.streamHead + s.reach);
    s.lit = litArea(s.path, s.pieces, s.reach, islandBox(s.island, kWellReach));
    return s;
}

Vec4 light(const SingularityScene& s, Vec2 point) {
    const Vec2 p = seen(s, point);
    if (!s.lit.mayLight(p)) return {};
    float veil = 0;
    const Vec3 stream = singularityStream(s, p, veil);
    const Vec3 gathered = singularityGathered(s, p, veil);
    return finish(stream + gathered, veil, s.bodyOpacity, bodyCoverage(s.island, p, s.pixel));
}

}  // namespace ChargeLight
