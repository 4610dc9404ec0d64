/*
 * Lists the windows the window manager publishes on the root window, each with its class, title,
 * kind, taskbar state and process id, plus the manager's own process id. Requests are sent in
 * batches and their replies collected afterwards, so the wait does not grow with a round trip per
 * property. The atoms come first because the property requests are built from them. Windows of
 * this machine that give no usable process id go through a second batch, put to the X-Resource
 * extension, whose answers are filled in by index at the end.
 */
#include "platform/linux/x11_window_list.h"

#include "platform/linux/x11_connection.h"

#include <QByteArray>
#include <QHash>
#include <QSysInfo>

#include <xcb/res.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Longest property values read, in 32-bit units.
constexpr uint32_t kMostClassWords = 64;
constexpr uint32_t kMostMachineWords = 64;
constexpr uint32_t kMostAtoms = 32;
// 128 units are 512 bytes, so a longer title arrives cut off.
constexpr uint32_t kMostTitleWords = 128;

// The values index both kAtomNames and Atoms, so a new entry goes at the same place in the enum
// and the name table. kindOf treats the run from kTypeToolbar to kTypeDnd as one range, and
// kAtomCount has to stay last because it sizes the arrays.
enum Atom {
    kClientList,
    kSupportingWmCheck,
    kWmPid,
    kWmName,
    kUtf8String,
    kWindowType,
    kState,
    kSkipTaskbar,
    kTypeNormal,
    kTypeDialog,
    kTypeDock,
    kTypeDesktop,
    kTypeToolbar,
    kTypeMenu,
    kTypeUtility,
    kTypeSplash,
    kTypeDropdownMenu,
    kTypePopupMenu,
    kTypeTooltip,
    kTypeNotification,
    kTypeCombo,
    kTypeDnd,
    kAtomCount
};

// The array's size is fixed by kAtomCount, so a forgotten name would still compile and leave a
// null pointer at the end for internAll to pass to strlen.
constexpr std::array<const char*, kAtomCount> kAtomNames = {
    "_NET_CLIENT_LIST",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_STATE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
};

using Atoms = std::array<xcb_atom_t, kAtomCount>;

// All atoms in one round trip.
Atoms internAll(xcb_connection_t* connection) {
    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
    for (int index = 0; index < kAtomCount; ++index) {
        const char* name = kAtomNames[index];
        // The 1 asks for existing atoms only; a name the server has never seen comes back as
        // XCB_ATOM_NONE, which users of the result have to allow for.
        cookies[index] = xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name);
    }
    Atoms atoms{};
    for (int index = 0; index < kAtomCount; ++index) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[index], nullptr);
        atoms[index] = reply == nullptr ? xcb_atom_t{XCB_ATOM_NONE} : reply->atom;
        std::free(reply);
    }
    return atoms;
}

// Only queues the request; the cookie is redeemed later through answer. The limit counts 32-bit
// units even for text, so 64 means up to 256 bytes.
xcb_get_property_cookie_t ask(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                              xcb_atom_t type, uint32_t words) {
    return xcb_get_property(connection, 0, window, property, type, 0, words);
}

// Owns one reply and frees it. Copying is deleted because two owners would free the same memory. A
// null reply is allowed and reads as empty, so callers need no check of their own.
struct Reply {
    xcb_get_property_reply_t* reply = nullptr;
    explicit Reply(xcb_get_property_reply_t* value) : reply(value) {}
    ~Reply() { std::free(reply); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;

    QList<uint32_t> words() const {
        QList<uint32_t> values;
        // Values of another width are refused, since reading 8-bit or 16-bit data as 32-bit words
        // would give nonsense.
        if (reply == nullptr || reply->format != 32) return values;
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int index = 0; index < count; ++index) values.append(data[index]);
        return values;
    }
    QByteArray bytes() const {
        if (reply == nullptr || reply->format != 8) return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                          xcb_get_property_value_length(reply));
    }
};

// Waits for the reply. With no place given for an error, a failed request, such as one for a
// window closed in the meantime, simply yields a null reply. Returning the temporary directly
// constructs it in the caller, so the deleted copy is not needed.
Reply answer(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
    return Reply(xcb_get_property_reply(connection, cookie, nullptr));
}

// The first recognised type decides: an unknown type followed by a dock type gives Dock. An empty
// list, or one with no recognised type, gives Normal.
ListedWindow::Kind kindOf(const QList<uint32_t>& types, const Atoms& atoms) {
    // In the program's order of preference; a type of its own vendor's is passed over.
    for (const uint32_t type : types) {
        // Atoms the server lacks are stored as XCB_ATOM_NONE too, so a zero in the list would
        // otherwise match the first of those.
        if (type == XCB_ATOM_NONE) continue;
        if (type == atoms[kTypeNormal]) return ListedWindow::Kind::Normal;
        if (type == atoms[kTypeDialog]) return ListedWindow::Kind::Dialog;
        if (type == atoms[kTypeDock]) return ListedWindow::Kind::Dock;
        if (type == atoms[kTypeDesktop]) return ListedWindow::Kind::Desktop;
        for (int other = kTypeToolbar; other <= kTypeDnd; ++other) {
            if (type == atoms[other]) return ListedWindow::Kind::Other;
        }
    }
    return ListedWindow::Kind::Normal;
}

// A _NET_WM_PID value as a process id; 0 without one.
qint32 processId(const QList<uint32_t>& value) {
    // Values above 2147483647 would turn negative in the cast, so they count as no process id.
    if (value.isEmpty() || value.first() == 0 || value.first() > static_cast<uint32_t>(INT32_MAX)) return 0;
    return static_cast<qint32>(value.first());
}

// The window's title: _NET_WM_NAME (UTF-8), else WM_NAME (Latin-1, or UTF-8 where it says so).
QString titleOf(const QByteArray& netName, const QByteArray& legacyName, bool legacyIsUtf8) {
    if (!netName.isEmpty()) return QString::fromUtf8(netName);
    return legacyIsUtf8 ? QString::fromUtf8(legacyName) : QString::fromLatin1(legacyName);
}

// Asks the server which process holds a window's connection (the X-Resource extension's client
// ids). Programs that never set _NET_WM_PID (xeyes, many Xt and Motif programs) are found this
// way; the server knows the process of a local connection only.
class ClientPids {
public:
    // The extension data belongs to xcb and must not be freed. The first lookup on a connection
    // may wait for the server.
    explicit ClientPids(xcb_connection_t* connection) : connection_(connection) {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_res_id);
        present_ = extension != nullptr && extension->present;
    }

    // Sends without waiting. If the extension is absent nothing is stored, and answer then returns
    // 0 for the window.
    void ask(xcb_window_t window) {
        if (!present_) return;
        const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        cookies_.insert(window, xcb_res_query_client_ids(connection_, 1, &spec));
    }

    // 0 when it was not asked or the server does not know.
    qint32 answer(xcb_window_t window) {
        const auto cookie = cookies_.constFind(window);
        if (cookie == cookies_.cend()) return 0;
        xcb_generic_error_t* error = nullptr;
        xcb_res_query_client_ids_reply_t* reply =
            xcb_res_query_client_ids_reply(connection_, *cookie, &error);
        std::free(error);
        qint32 pid = 0;
        if (reply != nullptr) {
            for (auto ids = xcb_res_query_client_ids_ids_iterator(reply); ids.rem > 0;
                 xcb_res_client_id_value_next(&ids)) {
                // A reply can carry ids of other kinds; only a local process id with at least one
                // word of value is read.
                if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) == 0) continue;
                if (xcb_res_client_id_value_value_length(ids.data) < 1) continue;
                pid = processId({*xcb_res_client_id_value_value(ids.data)});
            }
        }
        std::free(reply);
        return pid;
    }

private:
    xcb_connection_t* connection_;
    bool present_ = false;
    QHash<xcb_window_t, xcb_res_query_client_ids_cookie_t> cookies_;
};

}  // namespace

// Falls back to the part before the first dot, as one side may be qualified and the other not:
// "desk.lan" matches "desk". The empty check keeps a name without a first part from matching in
// that fallback.
bool X11WindowList::isThisMachine(const QString& clientMachine, const QString& hostName) {
    if (clientMachine.compare(hostName, Qt::CaseInsensitive) == 0) return true;
    const QString client = clientMachine.section('.', 0, 0);
    return !client.isEmpty() && client.compare(hostName.section('.', 0, 0), Qt::CaseInsensitive) == 0;
}

// Gives nullopt when the list cannot be read, and a listing with no windows when the manager
// publishes an empty one.
std::optional<WindowListing> X11WindowList::windows() {
    const X11Connection x11;
    if (!x11.isOpen()) return std::nullopt;
    xcb_connection_t* connection = x11.get();
    const Atoms atoms = internAll(connection);
    if (atoms[kClientList] == XCB_ATOM_NONE) return std::nullopt;

    auto listCookie = ask(connection, x11.root(), atoms[kClientList], XCB_ATOM_WINDOW, kMostClients);
    auto checkCookie = ask(connection, x11.root(), atoms[kSupportingWmCheck], XCB_ATOM_WINDOW, 1);
    const Reply list = answer(connection, listCookie);
    // A property that is not set still gets a reply, with type none, so the type is what tells a
    // missing list from an empty one.
    if (list.reply == nullptr || list.reply->type != XCB_ATOM_WINDOW) return std::nullopt;
    const QList<uint32_t> clients = list.words();
    const QList<uint32_t> check = answer(connection, checkCookie).words();

    // Every question first, then the answers: one round trip for the whole list, and one more
    // for the windows that name no process.
    struct Questions {
        // One cookie per property of a window; questions[i] belongs to clients[i].
        xcb_get_property_cookie_t pid, wmClass, type, state, machine, name, legacyName;
    };
    QList<Questions> questions;
    questions.reserve(clients.size());
    for (const uint32_t window : clients) {
        // A property atom the server does not know makes that request fail, which later reads as
        // an empty value. The machine and the old title are asked for with any type, because their
        // text encoding varies.
        questions.append(
            {ask(connection, window, atoms[kWmPid], XCB_ATOM_CARDINAL, 1),
             ask(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kMostClassWords),
             ask(connection, window, atoms[kWindowType], XCB_ATOM_ATOM, kMostAtoms),
             ask(connection, window, atoms[kState], XCB_ATOM_ATOM, kMostAtoms),
             ask(connection, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_ANY, kMostMachineWords),
             ask(connection, window, atoms[kWmName], atoms[kUtf8String], kMostTitleWords),
             ask(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, kMostTitleWords)});
    }
    std::optional<xcb_get_property_cookie_t> managerPid;
    if (!check.isEmpty()) managerPid = ask(connection, check.first(), atoms[kWmPid], XCB_ATOM_CARDINAL, 1);

    const QString hostName = QSysInfo::machineHostName();
    WindowListing listing;
    ClientPids clientPids(connection);
    QList<qsizetype> unnamed;
    for (qsizetype index = 0; index < clients.size(); ++index) {
        const Questions& asked = questions[index];
        ListedWindow window;
        window.id = clients[index];
        const QList<uint32_t> pid = answer(connection, asked.pid).words();
        // The value is two NUL-terminated strings: "xterm", NUL, "XTerm", NUL splits into "xterm",
        // "XTerm" and an empty part. value() gives an empty string where a part is missing.
        const QList<QByteArray> classParts = answer(connection, asked.wmClass).bytes().split('\0');
        window.wmInstance = QString::fromUtf8(classParts.value(0));
        window.wmClass = QString::fromUtf8(classParts.value(1));
        window.kind = kindOf(answer(connection, asked.type).words(), atoms);
        const QList<uint32_t> states = answer(connection, asked.state).words();
        window.skipsTaskbar = atoms[kSkipTaskbar] != XCB_ATOM_NONE && states.contains(atoms[kSkipTaskbar]);
        const QByteArray machine = answer(connection, asked.machine).bytes();
        const QByteArray netName = answer(connection, asked.name).bytes();
        const Reply legacyName = answer(connection, asked.legacyName);
        window.title = titleOf(netName, legacyName.bytes(),
                               legacyName.reply != nullptr && legacyName.reply->type == atoms[kUtf8String]);
        // A process id from another host could name an unrelated process here, so it is used only
        // for local windows. A window that states no machine counts as local.
        const bool local =
            machine.isEmpty() || isThisMachine(QString::fromUtf8(machine.split('\0').value(0)), hostName);
        if (local) window.pid = processId(pid);
        if (local && window.pid == 0) {
            clientPids.ask(window.id);
            unnamed.append(index);
        }
        listing.windows.append(window);
    }
    // Read only after the loop has sent every request, so they share the wait. The indices hold
    // because the loop appends exactly one window per client.
    for (const qsizetype index : unnamed)
        listing.windows[index].pid = clientPids.answer(listing.windows[index].id);
    if (managerPid) {
        listing.windowManagerPid = processId(answer(connection, *managerPid).words());
    }
    return listing;
}
