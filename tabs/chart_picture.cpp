/*
 * Keeps one picture of a chart together with the key it was drawn for. prepareFor works out the
 * key a coming paint should have and prepare queues the drawing; paint works out its own key and
 * either uses that picture or draws a new one. key_ and picture_ are set and cleared as a pair by
 * the calling thread, while the worker touches only its own task.
 */
#include "tabs/chart_picture.h"

#include "ui/view_appearance.h"

#include <QThreadPool>
#include <QWidget>

#include <cmath>
#include <memory>

namespace {

// A transform this far from a uniform scale and a translation is drawn straight.
constexpr double kTransformTolerance = 1e-9;

}  // namespace

std::optional<ChartPicture::Key> ChartPicture::keyFor(quint64 generation, Appearance appearance,
                                                      const QRectF& plot, const QTransform& toDevice) {
    const double scale = toDevice.m11();
    // Written as !(scale > 0) so that NaN is turned away along with zero and mirrored scales.
    if (toDevice.type() > QTransform::TxScale || !(scale > 0) ||
        std::abs(toDevice.m22() - scale) > kTransformTolerance || plot.isEmpty())
        return std::nullopt;
    const QPointF corner = toDevice.map(plot.topLeft());
    Key key;
    key.generation = generation;
    key.appearance = appearance;
    key.plot = plot;
    key.scale = scale;
    // Only the fraction of a pixel is kept: corners at 10.25 and 57.25 both give 0.25, so a view
    // moved by whole pixels keeps its picture.
    key.phase = corner - QPointF(std::floor(corner.x()), std::floor(corner.y()));
    return key;
}

ChartPicture::Picture ChartPicture::drawPicture(const Key& key, const Draw& draw) {
    Picture picture;
    picture.origin = key.plot.topLeft() - key.phase / key.scale;
    // The phase is added before rounding up so the last, partly covered pixel has room: 100 points
    // at scale 2 with a phase of 0.5 need 201 pixels.
    const QSize pixels(static_cast<int>(std::ceil(key.phase.x() + key.plot.width() * key.scale)),
                       static_cast<int>(std::ceil(key.phase.y() + key.plot.height() * key.scale)));
    picture.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // Must be set before the painter is opened, which takes its scale from the image.
    picture.image.setDevicePixelRatio(key.scale);
    picture.image.fill(Qt::transparent);
    QPainter painter(&picture.image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The image's own scale maps its points to its pixels; the view's points are moved so the
    // plot's corner falls where it falls on the device.
    painter.translate(-picture.origin);
    draw(painter);
    return picture;
}

void ChartPicture::prepare(const Key& key, Draw draw) {
    if (isPreparedFor(key)) return;
    key_ = key;
    // A packaged task cannot be copied but the pool's function must be, hence the shared pointer.
    // A task for an outdated key still runs to its end, and its result is dropped with its last
    // owner.
    auto task = std::make_shared<std::packaged_task<Picture()>>(
        [key, draw = std::move(draw)] { return drawPicture(key, draw); });
    picture_ = task->get_future().share();
    QThreadPool::globalInstance()->start([task] { (*task)(); });
}

void ChartPicture::prepareFor(const QWidget& view, quint64 generation, const QRectF& plot,
                              const std::function<Draw(const QRectF&, Appearance)>& marks) {
    if (!view.isVisible() || view.width() <= 0) return;
    const double scale = view.devicePixelRatioF();
    const QPointF offset = QPointF(view.mapTo(view.window(), QPoint(0, 0))) * scale;
    const QTransform toDevice(scale, 0, 0, scale, offset.x(), offset.y());
    const Appearance appearance = ViewAppearance::of(&view);
    const std::optional<Key> key = keyFor(generation, appearance, plot, toDevice);
    if (key && !isPreparedFor(*key)) prepare(*key, marks(plot, appearance));
}

void ChartPicture::paint(QPainter& painter, quint64 generation, Appearance appearance, const QRectF& plot,
                         const Draw& draw) {
    const std::optional<Key> key = keyFor(generation, appearance, plot, painter.deviceTransform());
    if (!key) {
        draw(painter);
        return;
    }
    if (!isPreparedFor(*key)) {
        key_ = key;
        // Stores the finished picture in the same form as one from the worker, so the code below
        // need not tell them apart.
        std::promise<Picture> drawn;
        drawn.set_value(drawPicture(*key, draw));
        picture_ = drawn.get_future().share();
    }
    const Picture& picture = picture_.get();
    painter.drawImage(picture.origin, picture.image);
}

// Both go together: a key left without its picture would make paint call get() on an empty future.
void ChartPicture::clear() {
    key_.reset();
    picture_ = {};
}
