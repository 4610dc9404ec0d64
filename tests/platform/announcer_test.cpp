/*
 * Replaces the announcer's event sink with a recorder, announces once with a host widget and once
 * without, then checks the recorded events and the alert node left under the host.
 */
#include "platform/announcer.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

namespace {

TEST(Announcer, ReachesAssistiveTechnologiesAsAnAlertNamedByItsText) {
    struct Recorded {
        QAccessible::Event type;
        QAccessible::Role role;
        QString name;
    };
    QList<Recorded> events;
    // Qt passes accessibility events on only while assistive technologies listen; the recorder
    // stands in for the update handler they would install.
    Announcer::setEventSink([&](QAccessibleEvent* event) {
        // Role and name are copied out during delivery, as the event pointer is not kept. A failed
        // ASSERT returns from this lambda only; the missing entry then shows in the count below.
        QAccessibleInterface* accessible = event->accessibleInterface();
        ASSERT_NE(accessible, nullptr);
        events.append({event->type(), accessible->role(), accessible->text(QAccessible::Name)});
    });
    QWidget host;
    Announcer announcer;
    announcer.announce("Battery critical: 4%. d", &host);
    announcer.announce("Charging: 4%", nullptr);
    // The sink outlives the test body and the recorder refers to the local list, so it is replaced
    // before that list is gone.
    Announcer::setEventSink([](QAccessibleEvent* event) { QAccessible::updateAccessibility(event); });

    EXPECT_EQ(announcer.lastAnnouncement(), "Charging: 4%") << "recorded without a host too";
    ASSERT_EQ(events.size(), 2) << "nothing is sent without a host";
    for (const Recorded& e : events) {
        EXPECT_EQ(e.role, QAccessible::AlertMessage);
        EXPECT_EQ(e.name, "Battery critical: 4%. d");
    }
    // Both events stem from the first announcement, the name change ahead of the show.
    EXPECT_EQ(events.at(0).type, QAccessible::NameChanged);
    EXPECT_EQ(events.at(1).type, QAccessible::ObjectShow);
    QWidget* node = host.findChild<QWidget*>(Announcer::kObjectName);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&host)->indexOfChild(
                  QAccessible::queryAccessibleInterface(node)),
              0)
        << "the alert is part of its host's accessible tree";
}

}  // namespace
