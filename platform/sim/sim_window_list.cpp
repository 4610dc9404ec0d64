/*
 * Builds a window listing from the fixture object. A numeric field that is missing, negative or
 * too large becomes 0, so one bad field doesn't discard the rest; only a fixture that yields no
 * object gives nothing at all.
 */
#include "platform/sim/sim_window_list.h"

#include "platform/sim/sim_fixture.h"

#include <QJsonArray>

#include <limits>

namespace {

// A whole number within the type's range, not negative; `fallback` otherwise.
template <typename Number>
Number whole(const QJsonValue& value, Number fallback) {
    const auto number = SimFixture::integer(value);
    // The range is checked before the cast, so an id of 4294967296 becomes the fallback instead of
    // wrapping.
    if (!number || *number < 0 || *number > static_cast<qint64>(std::numeric_limits<Number>::max()))
        return fallback;
    return static_cast<Number>(*number);
}

ListedWindow::Kind kindOf(const QString& type) {
    // Matching is case-sensitive: "Dialog" ends up as Other.
    if (type.isEmpty() || type == "normal") return ListedWindow::Kind::Normal;
    if (type == "dialog") return ListedWindow::Kind::Dialog;
    if (type == "dock") return ListedWindow::Kind::Dock;
    if (type == "desktop") return ListedWindow::Kind::Desktop;
    return ListedWindow::Kind::Other;
}

}  // namespace

SimWindowList::SimWindowList(QString folder) : folder_(std::move(folder)) {}

std::optional<WindowListing> SimWindowList::windows() {
    const auto fixture = SimFixture::readObject(folder_, kFile);
    if (!fixture) return std::nullopt;
    WindowListing listing;
    listing.windowManagerPid = whole<qint32>(fixture->value("windowManagerPid"), 0);
    // A missing "windows" gives an empty array, hence a listing without windows rather than
    // nothing.
    for (const QJsonValue& value : fixture->value("windows").toArray()) {
        // An element that is no object reads as an empty one and is still appended, with id 0 and
        // kind Normal.
        const QJsonObject entry = value.toObject();
        ListedWindow window;
        window.id = whole<quint32>(entry.value("id"), 0);
        window.pid = whole<qint32>(entry.value("pid"), 0);
        window.wmClass = entry.value("class").toString();
        window.wmInstance = entry.value("instance").toString();
        window.kind = kindOf(entry.value("type").toString());
        window.skipsTaskbar = entry.value("skipTaskbar").toBool();
        listing.windows.append(window);
    }
    return listing;
}
