#include "alerts/charge_renderer.h"

#include "alerts/charge_light.h"

#include <QColorSpace>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The largest frame drawn: each side at most 32768 pixels and at most 2^28 pixels (1 GiB) in all.
constexpr float kLargestSide = 32768.0f;
constexpr qint64 kMostPixels = qint64(1) << 28;
// Rows handed to a thread at a time: small enough to share the work evenly.
constexpr int kRowsPerBand = 16;
std::uint8_t toByte(float value) {
    if (!(value > 0)) return 0;  // also not-a-number
    if (value >= 1) return 255;
    return static_cast<std::uint8_t>(value * 255.0f + 0.5f);
}

// The frame's pixels, taken once on the calling thread: the threads write into disjoint rows.
struct Pixels {
    std::uint8_t* bits;
    qsizetype bytesPerLine;
    int width;
    int height;       // the rows worked out
    int frameHeight;  // the whole frame's, which places every pixel
};

template <class Scene>
void renderRows(const Scene& scene, const Pixels& pixels, int firstRow, int endRow, const std::stop_token& stop) {
    const float width = static_cast<float>(pixels.width);
    const float height = static_cast<float>(pixels.frameHeight);
    for (int y = firstRow; y < endRow && !stop.stop_requested(); ++y) {
        std::uint8_t* row = pixels.bits + y * pixels.bytesPerLine;
        for (int x = 0; x < pixels.width; ++x) {
            const Vec4 c = ChargeLight::light(scene, ChargeLight::pixelCenter(x, y, width, height));
            row[4 * x + 0] = toByte(c.x);
            row[4 * x + 1] = toByte(c.y);
            row[4 * x + 2] = toByte(c.z);
            row[4 * x + 3] = toByte(c.w);
        }
    }
}

// Fills the image band by band on the pool and waits for every band (a band asked to stop ends
// early).
template <class Scene>
void renderBands(const Scene& scene, QImage& image, int frameHeight, QThreadPool* pool,
                 const std::stop_token& stop) {
    const Pixels pixels{image.bits(), image.bytesPerLine(), image.width(), image.height(), frameHeight};
    const int rows = pixels.height;
    if (pool == nullptr) {
        renderRows(scene, pixels, 0, rows, stop);
        return;
    }
    const int bands = (rows + kRowsPerBand - 1) / kRowsPerBand;
    QSemaphore finished;
    for (int band = 0; band < bands; ++band) {
        const int first = band * kRowsPerBand;
        const int end = std::min(rows, first + kRowsPerBand);
        pool->start([&scene, &pixels, &finished, &stop, first, end] {
            renderRows(scene, pixels, first, end, stop);
            finished.release();
        });
    }
    finished.acquire(bands);
}

}  // namespace

ChargeRenderer& ChargeRenderer::shared() {
    static ChargeRenderer* renderer =
        new ChargeRenderer(backendNamed(qEnvironmentVariable("KESTRIN_CHARGE_RENDERER")));
    return *renderer;
}

ChargeRenderer::Backend ChargeRenderer::backendNamed(const QString& name) {
    return name == QLatin1String("none") ? Backend::none : Backend::cpu;
}

ChargeRenderer::ChargeRenderer(Backend backend, int threads) : backend_(backend) {
    const int count = threads > 0 ? threads : QThread::idealThreadCount();
    if (backend_ == Backend::cpu && count > 1) {
        pool_ = std::make_unique<QThreadPool>();
        pool_->setMaxThreadCount(count);
        pool_->setExpiryTimeout(kIdleThreadMilliseconds);
    }
}

ChargeRenderer::~ChargeRenderer() = default;

std::optional<QSize> ChargeRenderer::frameSize(Vec2 res) {
    const auto side = [](float value) -> std::optional<int> {
        if (!std::isfinite(value) || value < 1.0f || value >= kLargestSide + 1.0f) return std::nullopt;
        return static_cast<int>(value);
    };
    const std::optional<int> width = side(res.x);
    const std::optional<int> height = side(res.y);
    if (!width || !height || qint64(*width) * qint64(*height) > kMostPixels) return std::nullopt;
    return QSize(*width, *height);
}

std::optional<QImage> ChargeRenderer::render(ChargeAnimationStyle style, const ChargeUniforms& uniforms,
                                             std::optional<int> rows, std::stop_token stop) const {
    if (!isAvailable()) return std::nullopt;
    const std::optional<QSize> size = frameSize(uniforms.res);
    if (!size) return std::nullopt;
    const int rowCount = rows ? std::clamp(*rows, 1, size->height()) : size->height();
    QImage image(QSize(size->width(), rowCount), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    // The light is worked out at the whole-pixel size the image has.
    ChargeUniforms frame = uniforms;
    frame.res = {static_cast<float>(size->width()), static_cast<float>(size->height())};
    if (style == ChargeAnimationStyle::comet)
        renderBands(ChargeLight::cometScene(frame), image, size->height(), pool_.get(), stop);
    else
        renderBands(ChargeLight::singularityScene(frame), image, size->height(), pool_.get(), stop);
    if (stop.stop_requested()) return std::nullopt;
    return image;
}
