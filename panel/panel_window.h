#pragma once

#include "panel/panel_geometry.h"

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>

// The window the panel lives in: frameless, translucent, above other windows, kept out of the
// task bar and the pager, with no window animation; Escape closes it. It takes the keyboard focus when shown (so its arrow keys
// and tab focus work, and so losing the focus tells it that the user went elsewhere), and it
// reports that loss to its delegate. Its content view fills it; the classic panel keeps the
// window between openings and puts each opening's new content in it.
//
// It needs Qt's xcb platform (X11, or XWayland in a Wayland session): under Wayland proper a
// window cannot place itself under the status item.
class PanelWindow : public QWidget {
    Q_OBJECT

public:
    explicit PanelWindow(QWidget* content, QWidget* parent = nullptr);

    QWidget* contentView() const { return content_; }
    // Puts `content` (or nothing) in the window and deletes the content it had. The window's
    // shape starts again from the new content; an emptied window asks again whether it is
    // clipped at all (a compositor may have started or stopped since it was made).
    void setContentView(QWidget* content);
    // Whether the window lets clicks through (the stable panel's warm-up).
    void setIgnoresMouseEvents(bool ignores);
    bool ignoresMouseEvents() const { return testAttribute(Qt::WA_TransparentForMouseEvents); }

    // The panel controller, told when the window loses the focus; cleared while closing.
    std::function<void()> onResignKey;
    // The panel controller, told when Escape is pressed in the window.
    std::function<void()> onCancel;

    // Whether the window is clipped to its shape instead of painting transparent corners: on X11
    // without a compositor, where transparent pixels show black.
    static bool usesShapeMask(const QString& platformName, bool compositorRunning);
    // Clips the window to its backdrop's shape where usesShapeMask says so (after a resize or a
    // new arrow); otherwise, or without a backdrop, leaves it unclipped. A hidden window takes its
    // shape when it shows, once its content and place are settled.
    void updateShape();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the backdrop's outline is drawn from.
    struct ShapeSource {
        QSize size;
        double arrowX = 0;
        PanelGeometry::ArrowEdge edge = PanelGeometry::ArrowEdge::Top;
        bool operator==(const ShapeSource&) const = default;
    };

    void applyShape();

    QPointer<QWidget> content_;
    bool shapeMasked_ = false;
    // The last outline worked into a region: an opening at the same place as the last one has the
    // same shape, and turning the rounded outline into a region takes a few hundred microseconds.
    std::optional<ShapeSource> shapeSource_;
    QRegion shapeRegion_;
};
