// What a window manager reads as the panel's and the alerts' windows are mapped. The test takes
// the window manager's part on an X server of its own (run_under_xvfb.sh --no-window-manager), so
// the map request of a managed window comes to it and it reads the window's properties then, as a
// window manager does before it manages the window; an override-redirect window is read as it
// maps. Qt's event loop does not run meanwhile, so nothing the program does after showing the
// window can hide what the window manager saw.
#include "alerts/charge_glow_presenter.h"
#include "alerts/island_window.h"
#include "alerts/notch_stage.h"
#include "alerts/smart_alert_samples.h"
#include "panel/panel_window.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&free)>;

// The properties a window manager reads as the window maps.
struct MappedWindow {
    bool overrideRedirect = false;
    std::optional<xcb_window_t> transientFor;
    QStringList types;  // _NET_WM_WINDOW_TYPE, most wanted first
};

// A window manager of the test's own: it is sent every top-level window's map and configure
// requests, grants them, and tells what a window carried when it mapped.
class MapWatcher {
public:
    MapWatcher() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // Refused when another window manager runs.
        managing_ = !Reply<xcb_generic_error_t>(
            xcb_request_check(connection_,
                              xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask)),
            &free);
    }
    ~MapWatcher() { xcb_disconnect(connection_); }

    bool managing() const { return managing_; }

    // What `window` carried as it mapped, once the requests Qt has made so far reached the server;
    // nothing when it did not map within ten seconds.
    std::optional<MappedWindow> waitForMap(xcb_window_t window) {
        xcb_flush(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_), &free}) {
                if (auto mapped = handle(event.get(), window)) return mapped;
            }
            QThread::msleep(5);
        }
        return std::nullopt;
    }

private:
    std::optional<MappedWindow> handle(xcb_generic_event_t* event, xcb_window_t watched) {
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_REQUEST: {
            const auto* request = reinterpret_cast<xcb_configure_request_event_t*>(event);
            const uint32_t values[] = {static_cast<uint32_t>(request->x), static_cast<uint32_t>(request->y),
                                       request->width, request->height};
            xcb_configure_window(connection_, request->window,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
            xcb_flush(connection_);
            return std::nullopt;
        }
        case XCB_MAP_REQUEST: {
            const xcb_window_t window = reinterpret_cast<xcb_map_request_event_t*>(event)->window;
            std::optional<MappedWindow> read;
            if (window == watched) read = properties(window, false);
            // Done before the wait returns, as a window manager's map is done before the program
            // hears of it: a program that hides the window at once then unmaps a mapped window,
            // instead of its unmap reaching the server first and this map showing it after.
            free(xcb_request_check(connection_, xcb_map_window_checked(connection_, window)));
            return read;
        }
        case XCB_MAP_NOTIFY: {
            const auto* notify = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (notify->window == watched && notify->override_redirect) return properties(notify->window, true);
            return std::nullopt;
        }
        default:
            return std::nullopt;
        }
    }

    MappedWindow properties(xcb_window_t window, bool overrideRedirect) {
        MappedWindow mapped;
        mapped.overrideRedirect = overrideRedirect;
        const Reply<xcb_get_property_reply_t> transient(
            xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_ANY, 0, 1), nullptr),
            &free);
        if (transient && transient->value_len == 1)
            mapped.transientFor = *static_cast<xcb_window_t*>(xcb_get_property_value(transient.get()));
        const Reply<xcb_get_property_reply_t> types(
            xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 16),
                nullptr),
            &free);
        const auto* atoms = types ? static_cast<xcb_atom_t*>(xcb_get_property_value(types.get())) : nullptr;
        for (uint32_t i = 0; types && i < types->value_len; ++i) mapped.types << atomName(atoms[i]);
        return mapped;
    }

    xcb_atom_t atom(const QByteArray& name) {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr),
            &free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    QString atomName(xcb_atom_t atom) {
        const Reply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr), &free);
        return reply ? QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                           xcb_get_atom_name_name_length(reply.get()))
                     : QString();
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    bool managing_ = false;
};

struct WindowCase {
    const char* name;
    bool overrideRedirect;
    // Makes and shows the window the way its owner does.
    std::function<std::unique_ptr<QWidget>()> show;
};

// Each parentless window the program shows by itself: mapped with no WM_TRANSIENT_FOR (Qt would
// name its hidden leader window, which the window manager rejects), and still a utility window
// to the window manager, as hosts placed it before.
TEST(WindowsMappedOnX11, NameNoWindowToBeTransientForAndStayUtilityWindows) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
    MapWatcher watcher;
    ASSERT_TRUE(watcher.managing()) << "another window manager runs";
    NotchStage stage;
    stage.setCard(SmartAlertSamples::sample("heat"));
    stage.setFace(IslandFace::card);

    const std::vector<WindowCase> cases = {
        {"the panel", false,
         [] {
             auto panel = std::make_unique<PanelWindow>(new QWidget);
             panel->setGeometry(600, 30, 360, 480);
             panel->show();
             return std::unique_ptr<QWidget>(std::move(panel));
         }},
        {"the panel shown again with new content", false,
         [&] {
             auto panel = std::make_unique<PanelWindow>(new QWidget);
             panel->setGeometry(600, 30, 360, 480);
             panel->show();
             watcher.waitForMap(static_cast<xcb_window_t>(panel->winId()));
             panel->hide();
             panel->setContentView(new QWidget);
             panel->setGeometry(200, 30, 400, 300);
             panel->show();
             return std::unique_ptr<QWidget>(std::move(panel));
         }},
        {"the alert island", true,
         [&] {
             auto island = std::make_unique<IslandWindow>(stage, [] {});
             island->place(QRectF(516, 0, 480, 254));
             island->showWithoutActivating();
             return std::unique_ptr<QWidget>(std::move(island));
         }},
        {"the charge animation's overlay", true,
         [] {
             auto overlay = std::make_unique<ChargeOverlayWindow>(false);
             overlay->showOver(QRectF(0, 0, 800, 600));
             return std::unique_ptr<QWidget>(std::move(overlay));
         }},
        {"the charge animation's floating overlay", false,
         [] {
             auto overlay = std::make_unique<ChargeOverlayWindow>(true);
             overlay->showOver(QRectF(0, 0, 800, 600));
             return std::unique_ptr<QWidget>(std::move(overlay));
         }},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> window = c.show();
        ASSERT_TRUE(window->isVisible());
        const std::optional<MappedWindow> mapped = watcher.waitForMap(static_cast<xcb_window_t>(window->winId()));
        ASSERT_TRUE(mapped.has_value()) << "it never mapped";
        EXPECT_EQ(mapped->overrideRedirect, c.overrideRedirect);
        EXPECT_EQ(mapped->transientFor, std::nullopt);
        EXPECT_EQ(mapped->types.value(0), "_NET_WM_WINDOW_TYPE_UTILITY") << mapped->types.join(' ').toStdString();
    }
}

}  // namespace
