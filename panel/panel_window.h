#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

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
    // new arrow); otherwise, or without a backdrop, leaves it unclipped.
    void updateShape();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> content_;
    bool shapeMasked_ = false;
};
