/*
 * Checks how battery pills become desktop notifications. The first test covers the pure conversion
 * from pill to notification; the others put a NotificationMirror on a simulated desktop whose
 * answers come from a temporary folder. Posting and removing show up at once, while permission
 * answers and clicks arrive only after the event loop has run.
 */
#include "alerts/notification_mirror.h"
#include "platform/sim/sim_desktop_notifications.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sets just the four fields used here; the rest keep StickyAlert's defaults.
StickyAlert titledPill(StickyAlert::Tone tone, qint64 percent, QString title, QString detail) {
    StickyAlert alert;
    alert.tone = tone;
    alert.percent = percent;
    alert.title = std::move(title);
    alert.detail = std::move(detail);
    return alert;
}

TEST(NotificationMirror, CopiesOfThePills) {
    const auto low =
        NotificationMirror::copyOf(titledPill(StickyAlert::Tone::low, 18, "About 14 min left", "Safari"));
    ASSERT_TRUE(low);
    EXPECT_EQ(low->summary, "Low battery · 18%");
    EXPECT_EQ(low->body, "About 14 min left\nSafari");
    EXPECT_TRUE(low->silent);
    EXPECT_TRUE(low->soundName.isEmpty());

    // With no detail the body is the title alone, without a trailing line break.
    const auto bare = NotificationMirror::copyOf(titledPill(StickyAlert::Tone::low, 18, "Low battery", ""));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->body, "Low battery");

    const auto critical =
        NotificationMirror::copyOf(titledPill(StickyAlert::Tone::critical, 5, "Plug in", "Now"));
    ASSERT_TRUE(critical);
    EXPECT_EQ(critical->summary, "Battery critical · 5%");
    // A critical copy drops the pill's title, since the summary already carries the urgency, and
    // keeps only the detail.
    EXPECT_EQ(critical->body, "Now");
    EXPECT_FALSE(critical->silent);
    EXPECT_EQ(critical->soundName, "message-new-instant");

    // Charging yields an empty optional, meaning there is nothing to post.
    EXPECT_FALSE(NotificationMirror::copyOf(titledPill(StickyAlert::Tone::charging, 6, "Charging", "")));
}

TEST(NotificationMirror, PostsClearsAndReadsTheStatusOfTheSimulatedDesktop) {
    QTemporaryDir fixture;
    SimDesktopNotifications desktop(fixture.path());
    // The mirror keeps using the desktop it is given, so it is declared after it and destroyed
    // first.
    NotificationMirror mirror(&desktop);
    EXPECT_EQ(mirror.status(), NotificationStatus::NotDetermined);

    mirror.clear();  // a leftover copy removed before anything was posted
    mirror.post(titledPill(StickyAlert::Tone::low, 18, "About 14 min left", "Safari"));
    // Has no copy, so neither the posted count nor the removal count below moves.
    mirror.post(titledPill(StickyAlert::Tone::charging, 19, "Charging", ""));
    ASSERT_EQ(desktop.posted().size(), 1);
    EXPECT_EQ(desktop.posted().at(0).summary, "Low battery · 18%");
    EXPECT_EQ(desktop.removals(), 1);

    mirror.activate();
    EXPECT_EQ(mirror.status(), NotificationStatus::NotDetermined);  // the answer comes later
    QCoreApplication::processEvents();
    EXPECT_EQ(mirror.status(), NotificationStatus::Authorized);

    QFile file(fixture.filePath("notifications.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"status": "denied"})");
    // Closing flushes the text to disk before the desktop reads it for the next answer.
    file.close();
    int changes = 0;
    // Connected after the change to Authorized, so only the change to Denied counts; the later
    // refresh finds the same status and must not signal again.
    QObject::connect(&mirror, &NotificationMirror::statusChanged, [&] { ++changes; });
    mirror.requestAuthorization();
    QCoreApplication::processEvents();
    EXPECT_EQ(mirror.status(), NotificationStatus::Denied);
    mirror.refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
}

TEST(NotificationMirror, AClickOpensThePanelOnlyOnceActivated) {
    QTemporaryDir fixture;
    SimDesktopNotifications desktop(fixture.path());
    NotificationMirror mirror(&desktop);
    int shown = 0;
    mirror.setShowPanel([&] { ++shown; });
    Q_EMIT desktop.clicked();
    // Turning the loop here proves that the early click was dropped, not just waiting in the
    // queue.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 0);
    mirror.activate();
    Q_EMIT desktop.clicked();
    EXPECT_EQ(shown, 0);  // on the main loop, not inside the desktop's call
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
}

}  // namespace
