/*
 * Renders the blurred glow at nine key phases and mixes the two nearest pixel by pixel, so a frame
 * costs one pass of integer arithmetic instead of two blurs. `prepare` must run before `at`: it
 * draws the keys with `drawn`, crops them to the one rectangle in which something shows, and
 * allocates the buffer for the blends. Keys and buffer share that rectangle's size, which the
 * blend loop relies on when it walks them with a single index.
 */
#include "alerts/breathing_glow_frames.h"

#include "alerts/breathing_glow_view.h"
#include "ui/blur_layer.h"
#include "ui/dynamic_color.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The two premultiplied pixels mixed: `x` weighted 256 − `weight`, `y` weighted `weight`. Each
// pair of channels is worked out in one 32-bit word: a channel times 256 never reaches the next.
quint32 mixPixels(quint32 x, quint32 y, quint32 weight) {
    // `weight` must lie in 0…256. A channel of 100 mixed with one of 200 at weight 64 gives (100 ·
    // 192 + 200 · 64) >> 8 = 125. Alpha and green are shifted down before the multiplication, so
    // the products fit the word and land where the last mask keeps them.
    const quint32 keep = BreathingGlowFrames::kBlendSteps - weight;
    const quint32 redBlue = (((x & 0xff00ff) * keep + (y & 0xff00ff) * weight) >> 8) & 0xff00ff;
    const quint32 alphaGreen = (((x >> 8) & 0xff00ff) * keep + ((y >> 8) & 0xff00ff) * weight) & 0xff00ff00;
    return redBlue | alphaGreen;
}

// The smallest rectangle holding every pixel that is not fully transparent in any of the pictures.
QRect shownArea(const QList<QImage>& pictures) {
    QRect area;
    for (const QImage& picture : pictures) {
        for (int y = 0; y < picture.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            int first = -1, last = -1;
            for (int x = 0; x < picture.width(); ++x) {
                if (qAlpha(line[x]) == 0) continue;
                if (first < 0) first = x;
                last = x;
            }
            if (first >= 0) area |= QRect(first, y, last - first + 1, 1);
        }
    }
    return area;
}

}  // namespace

QImage BreathingGlowFrames::drawn(const Key& key, double phase) {
    using View = BreathingGlowView;
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(key.size.width() * key.scale))),
                       std::max(1, static_cast<int>(std::ceil(key.size.height() * key.scale))));
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(key.scale);
    picture.fill(Qt::transparent);
    // Halfway, at phase 0.5, the tight glow has opacity 0.725 and radius 5.25, the halo 0.39875
    // and 12.075.
    const double opacity = View::kRestOpacity + (View::kPeakOpacity - View::kRestOpacity) * phase;
    const double radius = View::kRestRadius + (View::kPeakRadius - View::kRestRadius) * phase;
    const QList<Shadow> shadows = {
        {withOpacity(key.color, opacity), radius, {}},
        {withOpacity(key.color, opacity * View::kHaloOpacityScale), radius * View::kHaloRadiusScale, {}},
    };
    const QRectF bounds(QPointF(), key.size);
    const QRectF strip(key.size.width() / 2 - View::kLineWidth / 2, 0, View::kLineWidth, key.size.height());
    QPainter painter(&picture);
    painter.setClipRect(bounds);  // the glow never spills past the view
    // The halo blurs what the tight glow has already spread, so the two margins add up; a smaller
    // layer would cut the glow at its edge.
    const double grow = BlurLayer::reach(shadows[0].radius) + BlurLayer::reach(shadows[1].radius);
    BlurLayer layer(painter, bounds.adjusted(-grow, -grow, grow, grow));
    layer.painter().fillRect(strip, key.color);
    // The halo is cast by the line and its tight glow together; the line itself is left out.
    const QImage tight = layer.castShadow(shadows[0]);
    layer.addShadow(shadows[0]);
    QImage glows = layer.castShadow(shadows[1]);
    QPainter over(&glows);
    over.drawImage(0, 0, tight);
    over.end();
    glows.setDevicePixelRatio(layer.scale());
    painter.drawImage(layer.origin(), glows);
    painter.end();
    return picture;
}

void BreathingGlowFrames::prepare(const Key& key) {
    if (isPrepared() && key == key_) return;
    key_ = key;
    QList<QImage> whole;
    for (int index = 0; index < kKeyPhases; ++index)
        whole.append(drawn(key, static_cast<double>(index) / (kKeyPhases - 1)));
    reach_ = shownArea(whole);
    keys_.clear();
    blend_ = QImage();
    if (reach_.isEmpty()) {
        // A single null picture makes `isPrepared` true, so the same key is not drawn again, while
        // `at` sees fewer than nine keys and returns a null picture.
        keys_.append(QImage());  // prepared, with nothing to show
        return;
    }
    for (const QImage& picture : whole) {
        QImage part = picture.copy(reach_);
        part.setDevicePixelRatio(key.scale);
        keys_.append(part);
    }
    blend_ = QImage(reach_.size(), QImage::Format_ARGB32_Premultiplied);
    blend_.setDevicePixelRatio(key.scale);
}

void BreathingGlowFrames::clear() {
    // `key_` stays, yet the next `prepare` draws again even for the same key, because `isPrepared`
    // looks at the list.
    keys_.clear();
    blend_ = QImage();
    reach_ = QRect();
}

int BreathingGlowFrames::stepOf(double phase) {
    return static_cast<int>(std::lround(std::clamp(phase, 0.0, 1.0) * (kKeyPhases - 1) * kBlendSteps));
}

const QImage& BreathingGlowFrames::at(double phase) {
    static const QImage none;
    if (keys_.size() < kKeyPhases) return none;
    const int step = stepOf(phase);
    // Phase 0.3 is step 614: key 2, with weight 102 towards key 3. Phase 1 is step 2048, where the
    // cap keeps key 7 as the lower one with weight 256, so no key past the last is asked for.
    const int below = std::min(step / kBlendSteps, kKeyPhases - 2);
    const auto weight = static_cast<quint32>(step - below * kBlendSteps);
    if (weight == 0) return keys_.at(below);
    if (weight == kBlendSteps) return keys_.at(below + 1);
    const auto* from = reinterpret_cast<const quint32*>(keys_.at(below).constBits());
    const auto* to = reinterpret_cast<const quint32*>(keys_.at(below + 1).constBits());
    auto* out = reinterpret_cast<quint32*>(blend_.bits());
    // 32 bits a pixel: the lines lie end to end.
    const qsizetype count = blend_.sizeInBytes() / static_cast<qsizetype>(sizeof(quint32));
    for (qsizetype index = 0; index < count; ++index) out[index] = mixPixels(from[index], to[index], weight);
    return blend_;
}
