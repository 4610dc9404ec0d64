#pragma once

#include "alerts/charge_uniforms.h"
#include "settings/charge_animation_style.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

class QThreadPool;

// Draws single frames of the charge animation offscreen. The "cpu" backend computes the light of
// every pixel on the processor, in bands of rows on a few threads; each pixel depends only on the
// uniforms and its place, so a frame has the same bytes whatever the number of threads. The "none"
// backend never draws (machines and tests without a renderer).
class ChargeRenderer {
public:
    enum class Backend { cpu, none };

    // The process's renderer, with the backend that KESTRIN_CHARGE_RENDERER names ("cpu", the
    // default, or "none"), read once.
    static ChargeRenderer& shared();
    // "none" gives none; anything else the processor.
    static Backend backendNamed(const QString& name);

    // `threads` 0 uses one per processor.
    explicit ChargeRenderer(Backend backend, int threads = 0);
    ~ChargeRenderer();

    // The pool's threads end this long after the last frame, so a play leaves none behind.
    static constexpr int kIdleThreadMilliseconds = 2000;

    Backend backend() const { return backend_; }
    bool isAvailable() const { return backend_ != Backend::none; }

    // The frame size in whole pixels that `res` asks for, or none when it cannot be drawn: below
    // one pixel, not a number, or too large for one image.
    static std::optional<QSize> frameSize(Vec2 res);

    // One frame of `res` pixels: RGBA, 8 bits a component, premultiplied, rows from the top, in
    // Display P3. Its colour is additive light and may exceed its alpha. None without a renderer,
    // for a size `frameSize` refuses, or when the image cannot be allocated. With `rows`, only the
    // frame's first rows are worked out, into an image that many rows high (clamped to the frame);
    // they are the same pixels the whole frame has there. A stop requested through `stop` ends the
    // work after the rows in progress, with none.
    std::optional<QImage> render(ChargeAnimationStyle style, const ChargeUniforms& uniforms,
                                 std::optional<int> rows = std::nullopt, std::stop_token stop = {}) const;

private:
    Backend backend_;
    std::unique_ptr<QThreadPool> pool_;
};
