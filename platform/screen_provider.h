#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <optional>

// One screen as the island sees it, in global coordinates (Qt's: y points down).
struct ScreenInfo {
    QString id;                       // stable while the screen stays connected
    QRectF frame;                     // the whole screen
    QRectF availableFrame;            // what the desktop's panels leave free
    double topSafeAreaInset = 0;      // a cutout's depth from the top edge; 0 without one
    QList<QRectF> auxiliaryTopAreas;  // the usable strips beside a cutout, in global coordinates

    // How far the desktop's top panel reaches down from the screen's top edge.
    double menuBarHeight() const;

    bool operator==(const ScreenInfo&) const = default;
};

// The screens, the primary one, and whether a compositing manager draws them. `changed` fires when
// a screen comes, goes or changes its geometry, or the primary screen changes.
class ScreenProvider : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<ScreenInfo> screens() const = 0;
    virtual std::optional<ScreenInfo> primary() const = 0;
    // Whether translucent windows are composited over what lies below (always on Wayland).
    virtual bool compositorRunning() const = 0;

Q_SIGNALS:
    void changed();
};
