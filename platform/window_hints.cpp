#include "platform/window_hints.h"

#include <QGuiApplication>
#include <QHash>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <vector>

#include <memory>

namespace {

// _NET_WM_WINDOW_TYPE_UTILITY among the types Qt's X11 windows are told to take.
constexpr int kUtilityWindowType = 0x20;

xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// An atom stands for its name as long as the X server runs, and asking for it waits for the
// server: each name is asked once per connection (main thread only, as every window is).
xcb_atom_t atom(xcb_connection_t* connection, const QByteArray& name) {
    static xcb_connection_t* askedOn = nullptr;
    static QHash<QByteArray, xcb_atom_t> known;
    if (askedOn != connection) known.clear();
    askedOn = connection;
    if (const auto it = known.constFind(name); it != known.cend()) return *it;
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()),
                              nullptr),
        &free);
    if (!reply) return XCB_ATOM_NONE;
    known.insert(name, reply->atom);
    return reply->atom;
}

// The X screen Qt draws on: the one the display name gives (":0.1" is screen 1), as Qt connects.
int defaultScreenNumber() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen)) return 0;
    free(host);
    return screen;
}

}  // namespace

namespace WindowHints {

void skipTaskbarAndPager(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t states[] = {atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM,
                        32, 2, states);
    xcb_flush(connection);
}

void nameNoTransientParent(QWidget* window) {
    if (!x11Connection() || !window || window->parentWidget()) return;
    window->winId();
    QWindow* native = window->windowHandle();
    if (!native) return;
    // Qt's X11 windows take their _NET_WM_WINDOW_TYPE from this property over the one the window's
    // type gives, each time they set it.
    native->setProperty("_q_xcb_wm_window_type", kUtilityWindowType);
    native->setFlags((native->flags() & ~Qt::WindowType_Mask) | Qt::Window);
}

bool compositorRunning() {
    xcb_connection_t* connection = x11Connection();
    if (!connection) return true;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(defaultScreenNumber());
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom(connection, name)),
                                      nullptr),
        &free);
    return reply && reply->owner != XCB_WINDOW_NONE;
}

void setInputShape(QWidget* window, const QRegion& region) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window) return;
    std::vector<xcb_rectangle_t> rectangles;
    const double scale = window->devicePixelRatioF();
    for (const QRect& logical : region) {
        const QRect rect = QRectF(QPointF(logical.topLeft()) * scale, QSizeF(logical.size()) * scale).toAlignedRect();
        rectangles.push_back({static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
                              static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height())});
    }
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         static_cast<xcb_window_t>(window->winId()), 0, 0,
                         static_cast<uint32_t>(rectangles.size()), rectangles.data());
    xcb_flush(connection);
}

}  // namespace WindowHints
