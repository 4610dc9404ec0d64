#pragma once

#include <QString>

#include <functional>
#include <optional>

class QAccessibleEvent;
class QWidget;

// Spoken announcements for screen readers. Qt 6.4 has no announcement request, and its AT-SPI
// bridge drops alert events, so an announcement is made the way screen readers notice alerts: an
// accessible object of role AlertMessage inside `host` takes the text as its name, with a name
// change and a show event. Not every Linux screen reader speaks it. The text is recorded in any
// case, also without a host (nothing is then sent).
class Announcer {
public:
    // The object name of the announcement's accessible inside its host.
    static constexpr const char* kObjectName = "announcement";

    void announce(const QString& text, QWidget* host);
    const std::optional<QString>& lastAnnouncement() const { return last_; }

    // Where the announcement's events go: QAccessible::updateAccessibility, which hands them to
    // the AT-SPI bridge only while assistive technologies listen. Tests put a recorder in its place.
    using EventSink = std::function<void(QAccessibleEvent*)>;
    static void setEventSink(EventSink sink);

private:
    std::optional<QString> last_;
};
