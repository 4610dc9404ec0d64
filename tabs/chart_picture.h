#pragma once

#include "ui/dynamic_color.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QTransform>

class QWidget;

#include <functional>
#include <future>
#include <optional>

// A chart's marks (its lines, areas and bands, none of its text) drawn once into a picture of its
// plot and blitted at every paint. The picture is drawn ahead, on a worker thread, as soon as the
// view knows what it will show and where (its content, its plot's place, its appearance and the
// scale of the window it shows in), so the first paint usually finds it ready; a paint that finds
// it still being drawn waits for it, and one that finds none (a render into another device) draws
// it on the spot. The picture lies on the device's pixels as the marks drawn straight would, so
// it shows the same pixels.
class ChartPicture {
public:
    // Draws the marks in the view's coordinates (the picture's painter is set up so), from values
    // it holds itself: it may run on another thread.
    using Draw = std::function<void(QPainter&)>;

    // What the picture shows and where its pixels fall: a view bumps `generation` whenever what it
    // draws changes (its data, its range, a colour).
    struct Key {
        quint64 generation = 0;
        Appearance appearance = Appearance::Light;
        QRectF plot;       // in the view's points
        double scale = 1;  // device pixels a point
        QPointF phase;     // where the plot's corner falls within its device pixel
        bool operator==(const Key&) const = default;
    };

    // The key for drawing `plot` through a painter whose device transform is `toDevice`; nothing
    // for a transform that rotates, shears or stretches one axis more than the other.
    static std::optional<Key> keyFor(quint64 generation, Appearance appearance, const QRectF& plot,
                                     const QTransform& toDevice);

    // Starts drawing the picture for `key` on a worker thread, unless it is drawn or being drawn.
    void prepare(const Key& key, Draw draw);
    // Starts drawing the picture of `plot` as `view` shows it (its appearance, its window's scale and
    // its place on the window's pixels), while it is shown; `marks` makes the drawing for the
    // plot and appearance.
    void prepareFor(const QWidget& view, quint64 generation, const QRectF& plot,
                    const std::function<Draw(const QRectF&, Appearance)>& marks);
    // Blits the picture for `key`: the one drawn ahead (waiting for it if need be), or one drawn
    // now. A painter the key cannot describe gets the marks drawn straight. `draw` runs only when
    // no picture was drawn ahead, here and now, so it may read the view's own state.
    void paint(QPainter& painter, quint64 generation, Appearance appearance, const QRectF& plot,
               const Draw& draw);
    // Forgets the picture (what it showed changed).
    void clear();

    bool isPreparedFor(const Key& key) const { return key_ && *key_ == key; }

private:
    struct Picture {
        QImage image;
        QPointF origin;  // where its top-left pixel lies, in the view's points
    };
    static Picture drawPicture(const Key& key, const Draw& draw);

    std::optional<Key> key_;
    std::shared_future<Picture> picture_;
};
