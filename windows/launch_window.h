#pragma once

#include "ui/keyboard_button.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

class LaunchCloseControl;

// The window around one painted view of the launch windows (onboarding, what's new, the star
// prompt): frameless, its size the view's, centred on the primary screen's available area, moved
// by dragging its background, raised and activated when shown, and kept (not destroyed) when
// closed. A close from outside (the window manager's close, the close control the onboarding
// window draws at its top left, Escape, or the application quitting) is reported once through
// `closeRequested`, so the owning controller can forget the window; the owner's own close is
// `dismiss`, which reports nothing. `byUser` tells the user's close (the window manager's, the
// drawn control or Escape) from the program closing its windows as it quits. Escape reaches the
// window when the view under the focus leaves it unused.
class LaunchWindow : public QWidget {
    Q_OBJECT

public:
    // The band a titled window keeps at its top for its buttons; the what's-new and star-prompt
    // views start their rows below it, their backdrop covers it.
    static constexpr double kTitleBandHeight = 28;

    struct Options {
        QString role;               // WM_WINDOW_ROLE on X11, how scripts and tests find it
        QString title;              // for the task bar and the window list
        bool closeControl = false;  // the drawn close control at the top left
    };

    // Takes `content` as its only child, filling the window of `size` points.
    LaunchWindow(QWidget* content, const QSize& size, const Options& options);

    QWidget* content() const { return content_; }
    bool hasCloseControl() const { return closeControl_ != nullptr; }
    QRect closeControlGeometry() const;

    // Centres the window on the primary screen's available area, shows it, raises it and asks for
    // activation (a window manager may keep the focus where it is).
    void present();
    // Hides the window for its owner (hiding is no close: nothing is reported).
    void dismiss();

    // The frame of a window of `size` centred in `available`.
    static QRect centredFrame(const QSize& size, const QRect& available);
    // The primary screen's available area, as the platform's screens give it.
    static std::optional<QRect> primaryAvailableArea();

Q_SIGNALS:
    void closeRequested(bool byUser);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content_ = nullptr;
    LaunchCloseControl* closeControl_ = nullptr;
    // A drag the window moves itself, where the window manager cannot move it.
    std::optional<QPoint> dragOffset_;
};

// The onboarding window's close control: a red circle with a cross that shows under the pointer
// and while the keyboard's focus is on it. A button: Tab reaches it, Space, Enter and Return
// press it, and assistive tools read it as "Close".
class LaunchCloseControl : public KeyboardButton {
    Q_OBJECT

public:
    static constexpr double kDiameter = 12;
    static constexpr double kHitSize = 20;
    static constexpr double kCentre = 14;  // from the window's top and left edges

    explicit LaunchCloseControl(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};
