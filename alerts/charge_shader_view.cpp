#include "alerts/charge_shader_view.h"

#include "alerts/charge_renderer.h"
#include "platform/serial_queue.h"
#include "platform/uptime.h"
#include "ui/interface_font.h"

#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

namespace {

Q_LOGGING_CATEGORY(lcCharge, "app.brightwell.charge")
// How the frames kept up (QT_LOGGING_RULES="app.brightwell.charge.frames.debug=true").
Q_LOGGING_CATEGORY(lcFrames, "app.brightwell.charge.frames", QtInfoMsg)

// The text layers' box: two points wider than the text on each side, one taller above and below.
constexpr double kBoxPadX = 2;
constexpr double kBoxPadY = 1;
// Under a hanging notch the joined label's middle is this fraction of the height below the top;
// beside a pill each text keeps this fraction of the height from the pill's end.
constexpr double kBelowNotch = 0.046;
constexpr double kBesidePill = 0.012;

// The fractions of the screen's pixels a frame may render at, largest first. A play may keep at
// most half a core busy, everything it does on every thread together (a fast machine with many
// cores would otherwise spend them all on full-size frames of a light that is soft and scaled up
// anyway). A period over that budget slows the pace one step; one that took less than
// `kFastShare` of it (at the faster pace's guessed cost) speeds it up one step.
constexpr std::array<double, 6> kFractions = {1.0, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 6, 1.0 / 8};
constexpr double kCoreShare = 0.5;
constexpr double kFastShare = 0.6;

// The processor time of every thread of the process so far, in seconds.
double processSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Frames render here, one at a time, so the main loop never waits for one.
SerialQueue& frameQueue() {
    static SerialQueue* queue = new SerialQueue(QStringLiteral("app.brightwell.charge-frames"));
    return *queue;
}

double textWidth(const QList<ChargeText>& texts) {
    double width = 0;
    for (const ChargeText& text : texts) width += TabularText::width(text.font, text.text);
    return width;
}

QSizeF boxSize(const QList<ChargeText>& texts) {
    if (texts.isEmpty()) return {};
    const QFontMetricsF metrics(texts.front().font);
    return {std::ceil(textWidth(texts)) + 2 * kBoxPadX, std::ceil(metrics.height()) + 2 * kBoxPadY};
}

void paintLayer(QPainter& painter, const ChargeShaderView::LabelLayer& layer) {
    if (layer.texts.isEmpty() || layer.opacity <= 0) return;
    painter.save();
    painter.setOpacity(layer.opacity);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF metrics(layer.texts.front().font);
    double x = layer.frame.left() + kBoxPadX;
    const double baseline = layer.frame.top() + kBoxPadY + metrics.ascent();
    for (const ChargeText& text : layer.texts) {
        painter.setPen(text.color);
        TabularText::draw(painter, text.font, QPointF(x, baseline), text.text);
        x += TabularText::width(text.font, text.text);
    }
    painter.restore();
}

}  // namespace

ChargeShaderView::ChargeShaderView(QSize size, ChargeAnimationStyle style, double durationSeconds,
                                   const ChargeUniforms& uniforms, const ChargeGeometry::Island& island,
                                   ChargeLabel label, std::function<void()> onFinish,
                                   ChargeRenderer& renderer, Scheduler& scheduler, Uptime& uptime,
                                   QWidget* parent)
    : QWidget(parent),
      style_(style),
      duration_(durationSeconds),
      uniforms_(uniforms),
      island_(island),
      labelText_(std::move(label)),
      onFinish_(std::move(onFinish)),
      renderer_(renderer),
      scheduler_(scheduler),
      uptime_(uptime) {
    setObjectName(QStringLiteral("chargeShaderView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(size);
}

ChargeShaderView::~ChargeShaderView() {
    endFrameInFlight();
}

void ChargeShaderView::syncLayers() {
    const double scale = devicePixelRatioF();
    const double H = height();
    const double x0 = island_.center.x * H + width() / 2.0;
    labelRight_.texts.clear();
    if (island_.notch > 0.5f) {
        label_.texts = labelText_.joined();
        const QSizeF box = boxSize(label_.texts);
        label_.frame = QRectF(QPointF(x0 - box.width() / 2, kBelowNotch * H - box.height() / 2), box);
    } else {
        const double gap = (island_.half.x + kBesidePill) * H;
        const double middleY = island_.center.y * H;
        label_.texts = {labelText_.percent};
        const QSizeF box = boxSize(label_.texts);
        label_.frame = QRectF(QPointF(x0 - gap - box.width(), middleY - box.height() / 2), box);
        if (labelText_.time) {
            labelRight_.texts = {*labelText_.time};
            const QSizeF right = boxSize(labelRight_.texts);
            labelRight_.frame = QRectF(QPointF(x0 + gap, middleY - right.height() / 2), right);
        }
    }
    uniforms_.res = Vec2{static_cast<float>(width() * scale), static_cast<float>(H * scale)};
}

void ChargeShaderView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncLayers();
}

void ChargeShaderView::start() {
    if (timer_) return;
    syncLayers();
    startTime_ = uptime_.seconds();
    periodStart_ = startTime_;
    periodProcessorSeconds_ = processSeconds();
    timer_ = scheduler_.repeating(kFrameSeconds, 0, this, [this] { step(); });
}

void ChargeShaderView::stop() {
    timer_.reset();
    endFrameInFlight();
}

void ChargeShaderView::endFrameInFlight() {
    if (!rendering_) return;
    frameStop_.request_stop();
    // The queue renders nothing but frames, one at a time: once idle, this view's has ended, its
    // result posted or dropped. A frame asked to stop ends within a row.
    frameQueue().waitUntilIdle();
}

QSize ChargeShaderView::renderSize() const {
    return QSize(std::max(1, static_cast<int>(std::lround(uniforms_.res.x * pace_.fraction))),
                 std::max(1, static_cast<int>(std::lround(uniforms_.res.y * pace_.fraction))));
}

ChargeShaderView::Pace ChargeShaderView::nextPace(const Pace& pace, double coreShare) {
    size_t at = 0;
    while (at + 1 < kFractions.size() && kFractions[at] > pace.fraction + 1e-9) ++at;
    const int stride = std::max(1, pace.stride);
    if (coreShare > kCoreShare) {
        if (at + 1 < kFractions.size()) return {kFractions[at + 1], stride};
        return {kFractions[at], stride + 1};
    }
    const double fast = kFastShare * kCoreShare;
    if (stride > 1) {
        // A frame every one step less costs the ratio of the strides more.
        if (coreShare * stride / (stride - 1) < fast) return {kFractions[at], stride - 1};
        return {kFractions[at], stride};
    }
    if (at > 0) {
        const double ratio = kFractions[at - 1] / kFractions[at];
        if (coreShare * ratio * ratio < fast) return {kFractions[at - 1], 1};
    }
    return {kFractions[at], 1};
}

void ChargeShaderView::judgePeriod(double now) {
    if (now - periodStart_ < kBudgetPeriodSeconds) return;
    const double processor = processSeconds();
    lastCoreShare_ = (processor - periodProcessorSeconds_) / (now - periodStart_);
    pace_ = nextPace(pace_, lastCoreShare_);
    periodStart_ = now;
    periodProcessorSeconds_ = processor;
}

void ChargeShaderView::step() {
    if (!timer_) return;
    const double now = uptime_.seconds();
    const double elapsed = now - startTime_;
    if (elapsed >= duration_) {
        qCInfo(lcCharge, "charge animation %s: %lld frames in %.2f s",
               qUtf8Printable(ChargeAnimationStyles::caseName(style_)), static_cast<long long>(framesDrawn_),
               elapsed);
        qCDebug(lcFrames,
                "charge animation frames at %d x %d pixels (%.3f of %.0f x %.0f), one every %d steps, the last "
                "rendered in %.1f ms; %.2f of a core over the last period",
                renderSize().width(), renderSize().height(), pace_.fraction, uniforms_.res.x, uniforms_.res.y,
                pace_.stride, lastRenderSeconds_ * 1000, lastCoreShare_);
        timer_.reset();
        if (onFinish_) onFinish_();
        return;
    }
    uniforms_.t = static_cast<float>(elapsed);
    setLabelOpacity(ChargeLabel::opacity(elapsed, uniforms_.lab.x, uniforms_.lab.y));
    judgePeriod(now);
    if (steps_++ % pace_.stride == 0) requestFrame();
}

void ChargeShaderView::setLabelOpacity(double opacity) {
    if (opacity == label_.opacity) return;
    for (LabelLayer* layer : {&label_, &labelRight_}) {
        layer->opacity = opacity;
        layer->opacityWrites += 1;
    }
    update();
}

void ChargeShaderView::requestFrame() {
    if (rendering_ || !renderer_.isAvailable()) return;
    ChargeUniforms frameUniforms = uniforms_;
    const QSize size = renderSize();
    frameUniforms.res = Vec2{static_cast<float>(size.width()), static_cast<float>(size.height())};
    rendering_ = true;
    frameStop_ = std::stop_source();
    ChargeRenderer* renderer = &renderer_;
    const ChargeAnimationStyle style = style_;
    struct Rendered {
        std::optional<QImage> image;
        double seconds = 0;
    };
    frameQueue().run(
        this,
        [renderer, style, frameUniforms, stop = frameStop_.get_token()] {
            // The process's processor time: every thread of the frame, and what the main thread
            // spends on the play meanwhile.
            const double before = processSeconds();
            Rendered rendered{renderer->render(style, frameUniforms, std::nullopt, stop), 0};
            // The window's own layout of the same bytes: scaling it up while painting then takes
            // the painter's direct path instead of converting every pixel it reads.
            if (rendered.image) rendered.image->convertTo(QImage::Format_ARGB32_Premultiplied);
            rendered.seconds = processSeconds() - before;
            return rendered;
        },
        [this](Rendered rendered) {
            rendering_ = false;
            lastRenderSeconds_ = rendered.seconds;
            if (!timer_ || !rendered.image) return;
            frame_ = std::move(*rendered.image);
            framesDrawn_ += 1;
            update();
        });
}

void ChargeShaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!frame_.isNull()) {
        // The frame's bytes as they are: additive light (colour above alpha) must not be blended.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), frame_);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    paintLayer(painter, label_);
    paintLayer(painter, labelRight_);
}
