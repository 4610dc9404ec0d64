/*
 * Paints drawings offscreen so that they can be blurred, shadowed and reused, then blits them onto
 * a target painter. A layer takes its scale and pixel grid from the target when it is built;
 * drawing goes through its painter, which is closed before the pixels are read or replaced. The
 * free functions at the end tie this together: they widen the area for the effects, paint, apply
 * them and draw. The keeping variants first search a per-thread list and, on a miss, store the
 * finished picture as runs of alike rows with its offset.
 */
#include "ui/blur_layer.h"

#include <QList>
#include <QLocale>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// With the next constant this fixes how far callers must widen an area: a radius of 4 gives a
// sigma of 2 and a reach of 6.
constexpr double kSigmaPerRadius = 0.5;
constexpr double kReachPerSigma = 3;  // a Gaussian is all but gone three deviations out
constexpr int kBoxPasses = 3;

double sigmaFor(double radius) {
    return std::max(0.0, radius) * kSigmaPerRadius;
}

// The widths of three box blurs whose succession comes close to a Gaussian of `sigma`.
std::array<int, kBoxPasses> boxWidths(double sigma) {
    // The width three equal boxes would need, rarely an odd whole number, so the passes mix the
    // odd widths on either side of it. For a sigma of 2 it is 4.12: lower is 3, upper 5,
    // lowerCount 1.5 rounds to 2, and the widths are 3, 3, 5.
    const double ideal = std::sqrt(12 * sigma * sigma / kBoxPasses + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // Only an odd box has a middle pixel; an even one would shift the picture by half a pixel.
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double lowerCount =
        (12 * sigma * sigma - kBoxPasses * lower * lower - 4 * kBoxPasses * lower - 3 * kBoxPasses) /
        (-4.0 * lower - 4);
    const int lowerPasses = static_cast<int>(std::lround(lowerCount));
    std::array<int, kBoxPasses> widths{};
    for (int pass = 0; pass < kBoxPasses; ++pass) widths[pass] = pass < lowerPasses ? lower : upper;
    return widths;
}

// One box blur along `count` lines of `length` pixels, `step` apart within a line and `lineStep`
// from one line to the next; outside a line counts as transparent.
void boxPass(const QRgb* source, QRgb* target, int length, int count, qsizetype step, qsizetype lineStep,
             int radius) {
    // Keeps a running sum per channel, so the cost per pixel does not depend on the radius.
    // `source` and `target` must be separate buffers: pixels leaving the window are read again
    // after their places in the output were written.
    const int width = 2 * radius + 1;
    for (int line = 0; line < count; ++line) {
        const QRgb* in = source + line * lineStep;
        QRgb* out = target + line * lineStep;
        std::array<int, 4> sum{};
        const auto add = [&](int index, int sign) {
            // Skipped pixels still count in the divisor, which is what makes the outside
            // transparent: with radius 1, a lone alpha of 255 becomes 85 on itself and on each
            // neighbour.
            if (index < 0 || index >= length) return;
            const QRgb pixel = in[index * step];
            sum[0] += sign * qAlpha(pixel);
            sum[1] += sign * qRed(pixel);
            sum[2] += sign * qGreen(pixel);
            sum[3] += sign * qBlue(pixel);
        };
        // Fills the window up to one pixel short of the first position; the main loop adds the
        // leading pixel before each mean and drops the trailing one after it.
        for (int index = 0; index < radius; ++index) add(index, 1);
        for (int index = 0; index < length; ++index) {
            add(index + radius, 1);
            const auto mean = [&](int total) { return (total + width / 2) / width; };
            out[index * step] = qRgba(mean(sum[1]), mean(sum[2]), mean(sum[3]), mean(sum[0]));
            add(index - radius, -1);
        }
    }
}

}  // namespace

BlurLayer::BlurLayer(const QPainter& target, const QRectF& area) {
    const QTransform device = target.deviceTransform();
    // The length of the transformed x axis stands for both axes, so the target must scale evenly.
    // The lower bound keeps the divisions by scale_ finite.
    scale_ = std::max(std::hypot(device.m11(), device.m12()), 1e-3);
    // Start on a whole device pixel, so the layer lands on the target's pixels without resampling.
    const QPointF origin = device.map(area.topLeft());
    // Rounding down moves the corner only up and left, and the size grows by the same shift, so
    // the far edges stay put. At scale 2, a left edge of 10.3 maps to 20.6, snaps to 20 and puts
    // the area's edge at 10.0, 0.3 wider.
    const QPointF snapped(std::floor(origin.x()), std::floor(origin.y()));
    const QPointF shift = (origin - snapped) / scale_;
    area_ = QRectF(area.topLeft() - shift, area.size() + QSizeF(shift.x(), shift.y()));
    // At least one pixel each way, since an empty size would give a null image that cannot be
    // painted on.
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(area_.width() * scale_))),
                       std::max(1, static_cast<int>(std::ceil(area_.height() * scale_))));
    // Premultiplied, so that averaging channels separately in a blur does not bleed colour out of
    // transparent pixels. A new QImage's pixels are uninitialised, hence the fill.
    image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
}

// painter_ is declared after image_ and so destroyed first; a painter still open ends while its
// image exists.
BlurLayer::~BlurLayer() = default;

// The painter is made on first use and lives until the next step that needs the pixels. Don't hold
// the reference across such a step; calling again paints on top of the result, with fresh painter
// state.
QPainter& BlurLayer::painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform);
        // Scale before translate: Qt applies the later call to coordinates first, so the area's
        // corner moves to the origin in points and is then scaled to pixels.
        painter_->scale(scale_, scale_);
        painter_->translate(-area_.topLeft());
    }
    return *painter_;
}

void BlurLayer::endPainting() {
    if (painter_) painter_->end();
    painter_.reset();
}

void BlurLayer::blur(double radius) {
    endPainting();
    // The sigma goes from points to pixels here: radius 3 at scale 2 is 1.5 points, or 3 pixels.
    image_ = blurred(image_, sigmaFor(radius) * scale_);
}

void BlurLayer::addShadow(const Shadow& shadow) {
    // The shadow is the bottom layer and the old picture goes over it. The result replaces image_,
    // so a later shadow is cast by this one too and the order of calls matters.
    QImage combined = castShadow(shadow);
    QPainter painter(&combined);
    painter.drawImage(0, 0, image_);
    painter.end();
    image_ = combined;
}

QImage BlurLayer::castShadow(const Shadow& shadow) {
    endPainting();
    const QImage cast = blurred(silhouette(image_, shadow.color), sigmaFor(shadow.radius) * scale_);
    // The same size as the layer, so whatever the offset pushes past the edge is cut off.
    QImage placed(image_.size(), image_.format());
    placed.fill(Qt::transparent);
    QPainter painter(&placed);
    painter.drawImage(shadow.offset * scale_, cast);
    painter.end();
    return placed;
}

void BlurLayer::drawInto(QPainter& target) {
    target.drawImage(area_.topLeft(), picture());
}

QImage BlurLayer::picture() {
    endPainting();
    // The ratio is set on a copy. Were image_ to carry it, a painter opened on it later would
    // scale by it on top of its own scale.
    QImage picture = image_;
    picture.setDevicePixelRatio(scale_);
    return picture;
}

double BlurLayer::reach(double radius) {
    return sigmaFor(radius) * kReachPerSigma;
}

QImage BlurLayer::blurred(const QImage& image, double sigmaPixels) {
    // Written as a negation so that a NaN sigma also returns the picture unchanged.
    if (image.isNull() || !(sigmaPixels > 0)) return image;
    // This may share its pixels with `image`; the non-const bits() below detaches it, so the
    // caller's picture is not altered.
    QImage work = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage scratch(work.size(), work.format());
    // Both are 32 bits a pixel, so a line is exactly its pixels.
    auto* pixels = reinterpret_cast<QRgb*>(work.bits());
    auto* spare = reinterpret_cast<QRgb*>(scratch.bits());
    const int width = work.width();
    const int height = work.height();
    for (const int box : boxWidths(sigmaPixels)) {
        const int radius = (box - 1) / 2;
        // A box one pixel wide changes nothing; a sigma of 0.5 gives three of them.
        if (radius <= 0) continue;
        // Rows go into the spare buffer and columns back again, so each round ends in `work`. The
        // second call swaps the steps to walk down columns.
        boxPass(pixels, spare, width, height, 1, width, radius);
        boxPass(spare, pixels, height, width, width, 1, radius);
    }
    return work.convertToFormat(image.format());
}

QImage BlurLayer::silhouette(const QImage& image, const QColor& color) {
    QImage shape = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&shape);
    // SourceIn multiplies the fill by the alpha already there; the default mode would colour the
    // whole rectangle.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), color);
    painter.end();
    return shape;
}

namespace {

double shadowsGrow(const QList<Shadow>& shadows) {
    double grow = 0;
    for (const Shadow& shadow : shadows) {
        // Summed, not the largest, because each shadow is cast by the ones before it as well. Two
        // shadows of radius 3 and offset 1 need 4.5 + 1 each, 11 in all.
        grow += BlurLayer::reach(shadow.radius) +
                std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()));
    }
    return grow;
}

// The target's device transform without its move.
QTransform scalingOf(const QPainter& target) {
    // Dropping the move lets a picture be found again after its drawing has moved; pixelPhase
    // covers the fraction of a pixel that still matters.
    QTransform scaling = target.deviceTransform();
    scaling.setMatrix(scaling.m11(), scaling.m12(), scaling.m13(), scaling.m21(), scaling.m22(),
                      scaling.m23(), 0, 0, scaling.m33());
    return scaling;
}

// Where within a device pixel a point falls, in 64ths of a pixel each way.
QPoint pixelPhase(const QPainter& target, const QPointF& point) {
    const QPointF device = target.deviceTransform().map(point);
    constexpr double kSteps = 64;
    // Taking the floor keeps the fraction positive left of zero: -0.25 gives 48. A fraction of
    // 0.995 gives 64, rightly apart from 0, since its layer starts almost a whole pixel before the
    // point.
    return {static_cast<int>(std::lround((device.x() - std::floor(device.x())) * kSteps)),
            static_cast<int>(std::lround((device.y() - std::floor(device.y())) * kSteps))};
}

// A run of at least this many alike rows is kept as one band of at most kBandRows of them: a band
// is blitted as it is, as the full picture was, where a single row would be scaled pixel by pixel.
constexpr int kMinimumRun = 8;
constexpr int kBandRows = 32;
// Enough for the panel's drawings and symbols at twice the scale in both appearances.
constexpr qsizetype kKeptPictures = 64;
constexpr qsizetype kKeptBytes = 2 * 1024 * 1024;

}  // namespace

// --- RowRuns ---

RowRuns RowRuns::of(const QImage& picture) {
    RowRuns runs;
    runs.scale = picture.devicePixelRatio();
    // Four bytes a pixel, which the row comparison relies on; it leaves out any padding at the end
    // of a line.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qsizetype rowBytes = static_cast<qsizetype>(image.width()) * 4;
    const auto alike = [&](int a, int b) {
        return std::memcmp(image.constScanLine(a), image.constScanLine(b), rowBytes) == 0;
    };
    const auto rows = [&](int top, int count) {
        QImage part = image.copy(0, top, image.width(), count);
        part.setDevicePixelRatio(runs.scale);
        return part;
    };
    // With rows 10 to 89 of 100 alike, the pieces are rows 0 to 9, a band of 32 rows standing for
    // 80, and rows 90 to 99. Shorter runs stay in the literal piece around them.
    int literal = 0;  // the first row not yet kept
    for (int top = 0; top < image.height();) {
        int end = top + 1;
        while (end < image.height() && alike(top, end)) ++end;
        if (end - top < kMinimumRun) {
            top = end;
            continue;
        }
        if (literal < top) runs.pieces.append({rows(literal, top - literal), literal, top - literal});
        runs.pieces.append({rows(top, std::min(kBandRows, end - top)), top, end - top});
        literal = top = end;
    }
    if (literal < image.height())
        runs.pieces.append({rows(literal, image.height() - literal), literal, image.height() - literal});
    return runs;
}

void RowRuns::draw(QPainter& target, const QPointF& at) const {
    for (const Piece& piece : pieces) {
        const int band = piece.rows.height();
        for (int row = 0; row < piece.height; row += band) {
            // A run of 80 rows with a band of 32 is two whole blits and a last one of 16 rows, cut
            // from the band's top.
            const int count = std::min(band, piece.height - row);
            const QPointF corner = at + QPointF(0, piece.top + row) / scale;
            if (count == band) {
                target.drawImage(corner, piece.rows);
                continue;
            }
            target.drawImage(QRectF(corner, QSizeF(piece.rows.width(), count) / scale), piece.rows,
                             QRectF(0, 0, piece.rows.width(), count));
        }
    }
}

qsizetype RowRuns::bytes() const {
    qsizetype total = 0;
    for (const Piece& piece : pieces) total += piece.rows.sizeInBytes();
    return total;
}

// --- KeptPictures ---

namespace KeptPictures {

namespace {

struct Key {
    QString name;
    QSizeF size;
    QList<Shadow> shadows;
    QTransform scaling;  // the target's device transform without its move
    QPoint phase;
};

struct Entry {
    Key key;
    RowRuns picture;
    QPointF offset;  // of the picture's corner from the bounds' corner
};

bool sameShadows(const QList<Shadow>& a, const QList<Shadow>& b) {
    // Both ends are passed, so lists of different lengths are unequal. Order counts, as it changes
    // what each shadow is cast by.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Shadow& x, const Shadow& y) {
        return x.color == y.color && x.radius == y.radius && x.offset == y.offset;
    });
}

bool sameKey(const Key& a, const Key& b) {
    return a.name == b.name && a.size == b.size && a.scaling == b.scaling && a.phase == b.phase &&
           sameShadows(a.shadows, b.shadows);
}

// Most recently used first; the GUI thread paints, so each thread keeps its own.
QList<Entry>& entries() {
    // Needs no lock, but the size, count and clearing below reach only the calling thread's
    // pictures.
    thread_local QList<Entry> kept;
    return kept;
}

qsizetype totalBytes(const QList<Entry>& kept) {
    qsizetype total = 0;
    for (const Entry& entry : kept) total += entry.picture.bytes();
    return total;
}

// A hit moves to the front, which keeps it from being dropped soon. The pointer holds only until
// the list next changes, so use it at once.
const Entry* find(const Key& key) {
    QList<Entry>& kept = entries();
    for (qsizetype index = 0; index < kept.size(); ++index) {
        if (!sameKey(kept.at(index).key, key)) continue;
        kept.move(index, 0);
        return &kept.front();
    }
    return nullptr;
}

void add(Entry entry) {
    QList<Entry>& kept = entries();
    kept.prepend(std::move(entry));
    // Drops from the least recently used end but spares the newest, even when it alone exceeds the
    // byte budget.
    while (kept.size() > 1 && (kept.size() > kKeptPictures || totalBytes(kept) > kKeptBytes))
        kept.removeLast();
}

}  // namespace

qsizetype bytes() {
    return totalBytes(entries());
}

qsizetype count() { return entries().size(); }

void clear() {
    entries().clear();
}

QImage image(const QString& key, const std::function<QImage()>& make) {
    // The prefix sets these names apart from painted pictures' keys; the other fields stay at
    // their defaults, so the name alone decides.
    const Key wanted{QStringLiteral("image ") + key, {}, {}, {}, {}};
    if (const Entry* entry = find(wanted)) return entry->picture.pieces.front().rows;
    const QImage picture = make();
    // Kept as one whole piece rather than split into runs, because a hit returns the first piece's
    // rows as the full picture.
    RowRuns whole;
    whole.pieces.append({picture, 0, picture.height()});
    whole.scale = picture.devicePixelRatio();
    add({wanted, whole, {}});
    return picture;
}

}  // namespace KeptPictures

QString keyNumber(double value) {
    // The shortest text that reads back as the same double; the default six digits would give 1
    // and 1.0000001 the same key.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void paintWithShadows(QPainter& target, const QRectF& bounds, const QList<Shadow>& shadows,
                      const std::function<void(QPainter&)>& paint) {
    const double grow = shadowsGrow(shadows);
    BlurLayer layer(target, bounds.adjusted(-grow, -grow, grow, grow));
    paint(layer.painter());
    for (const Shadow& shadow : shadows) layer.addShadow(shadow);
    layer.drawInto(target);
}

void paintWithKeptShadows(QPainter& target, const QRectF& bounds, const QList<Shadow>& shadows,
                          const QString& key, const std::function<void(QPainter&)>& paint) {
    const double grow = shadowsGrow(shadows);
    const QRectF area = bounds.adjusted(-grow, -grow, grow, grow);
    // The phase is that of the widened area's corner, the point the layer snaps. The position of
    // `bounds` is not in the key.
    const KeptPictures::Key wanted{key, bounds.size(), shadows, scalingOf(target),
                                   pixelPhase(target, area.topLeft())};
    if (const KeptPictures::Entry* entry = KeptPictures::find(wanted)) {
        // The stored offset puts the picture back on whole pixels: at scale 2, bounds at 10.3 give
        // an origin of 10.0 and an offset of -0.3, so bounds moved to 15.3 draw at 15.0.
        entry->picture.draw(target, bounds.topLeft() + entry->offset);
        return;
    }
    BlurLayer layer(target, area);
    paint(layer.painter());
    for (const Shadow& shadow : shadows) layer.addShadow(shadow);
    const QImage picture = layer.picture();
    target.drawImage(layer.origin(), picture);
    KeptPictures::add({wanted, RowRuns::of(picture), layer.origin() - bounds.topLeft()});
}

void paintKept(QPainter& target, const QRectF& bounds, const QString& key,
               const std::function<void(QPainter&)>& paint) {
    paintWithKeptShadows(target, bounds, {}, key, paint);
}

void paintKeptPart(QPainter& target, const QRectF& part, const QRectF& area, const QString& key,
                   const std::function<void(QPainter&)>& paint) {
    // Relative to the part, so moving both rectangles together finds the same picture.
    const QPointF from = area.topLeft() - part.topLeft();
    const QString name = key + QStringLiteral(" in %1 %2 %3 %4")
                                   .arg(keyNumber(from.x()), keyNumber(from.y()), keyNumber(area.width()),
                                        keyNumber(area.height()));
    const KeptPictures::Key wanted{
        name, part.size(), {}, scalingOf(target), pixelPhase(target, part.topLeft())};
    if (const KeptPictures::Entry* entry = KeptPictures::find(wanted)) {
        entry->picture.draw(target, part.topLeft() + entry->offset);
        return;
    }
    BlurLayer layer(target, area);
    paint(layer.painter());
    const QImage whole = layer.picture();
    const double scale = whole.devicePixelRatio();
    // Rounded outwards to take in partly covered pixels, then held within the picture: a span from
    // 4.4 to 14.4 copies pixels 4 to 14. The origin below follows these pixels, not `part`.
    const QRect pixels =
        QRectF((part.topLeft() - layer.origin()) * scale, part.size() * scale).toAlignedRect() & whole.rect();
    QImage picture = whole.copy(pixels);
    picture.setDevicePixelRatio(scale);
    const QPointF origin = layer.origin() + QPointF(pixels.topLeft()) / scale;
    target.drawImage(origin, picture);
    KeptPictures::add({wanted, RowRuns::of(picture), origin - part.topLeft()});
}

void paintBlurred(QPainter& target, const QRectF& bounds, double radius,
                  const std::function<void(QPainter&)>& paint) {
    // Without this margin the blur would be cut off at the edges of `bounds`.
    const double grow = BlurLayer::reach(radius);
    BlurLayer layer(target, bounds.adjusted(-grow, -grow, grow, grow));
    paint(layer.painter());
    layer.blur(radius);
    layer.drawInto(target);
}
