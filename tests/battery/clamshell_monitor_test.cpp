/*
 * Drives the lid monitor through a fake lid whose state and watch result the tests control. A
 * change notice makes the monitor read the lid again; only if the answer differs does it publish
 * the new value and then call its hook. The tests flush posted events after every notice, so that
 * queued work is finished before they look at the results.
 */
#include "battery/clamshell_monitor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class FakeLid final : public Lid {
public:
    std::optional<PropertyValue> state;
    bool canWatch = true;
    int reads = 0;

    std::optional<PropertyValue> clamshellState() override {
        ++reads;
        return state;
    }
    bool watch() override { return canWatch; }
    void notify() { Q_EMIT changed(); }
};

void processQueuedEvents() {
    QCoreApplication::sendPostedEvents();
}

TEST(ClamshellMonitor, ThePropertyRule) {
    // Any number counts as a flag: zero is open, everything else closed, so 2 is closed and 0.0
    // open. Text or a missing property gives no answer here; treating that as open is left to the
    // monitor.
    const struct {
        const char* name;
        std::optional<PropertyValue> property;
        std::optional<bool> closed;
    } cases[] = {
        {"true", PropertyValue::boolean(true), true},
        {"false", PropertyValue::boolean(false), false},
        {"the number 1", PropertyValue::signedInteger(1), true},
        {"the number 0", PropertyValue::signedInteger(0), false},
        {"an unsigned number", PropertyValue::unsignedInteger(2), true},
        {"a real", PropertyValue::real(0.0), false},
        {"a text", PropertyValue::text("closed"), std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClamshellMonitor::closedFromProperty(c.property), c.closed) << c.name;
}

TEST(ClamshellMonitor, PublishesChangesOnlyAndCallsTheHookAfterwards) {
    auto owned = std::make_unique<FakeLid>();
    // Ownership moves into the monitor below, so this reference is the test's only way to reach
    // the fake, and it is valid only while the monitor lives.
    FakeLid& lid = *owned;
    lid.state = PropertyValue::boolean(true);
    ClamshellMonitor monitor(std::move(owned));
    EXPECT_TRUE(monitor.lidClosed()) << "closed at construction";
    EXPECT_TRUE(monitor.isWatching());

    QList<bool> hook;
    QList<bool> published;
    monitor.onLidChange = [&](bool closed) {
        EXPECT_EQ(monitor.lidClosed(), closed) << "the hook runs after publication";
        hook << closed;
    };
    QObject::connect(&monitor, &ClamshellMonitor::lidClosedChanged,
                     [&](bool closed) { published << closed; });

    lid.notify();  // a notice that changes nothing (a sleep or wake message)
    processQueuedEvents();
    EXPECT_TRUE(hook.isEmpty());
    // One read at construction and one for the notice: the monitor did look again and stayed
    // silent because the value was the same.
    EXPECT_EQ(lid.reads, 2);

    // The lid starts closed, so 0, 1 and then an unreadable state are three real changes: open,
    // closed, open. Flushing after each one keeps them from merging.
    lid.state = PropertyValue::signedInteger(0);
    lid.notify();
    processQueuedEvents();
    lid.state = PropertyValue::signedInteger(1);
    lid.notify();
    processQueuedEvents();
    lid.state.reset();  // unreadable counts as open
    lid.notify();
    processQueuedEvents();
    EXPECT_EQ(hook, (QList<bool>{false, true, false}));
    EXPECT_EQ(published, hook);
}

TEST(ClamshellMonitor, WithoutALidItStaysOpen) {
    auto owned = std::make_unique<FakeLid>();
    owned->canWatch = false;
    ClamshellMonitor monitor(std::move(owned));
    EXPECT_FALSE(monitor.lidClosed());
    EXPECT_FALSE(monitor.isWatching());
    // A monitor may also be built with no lid object at all; it then reports open.
    ClamshellMonitor none(std::unique_ptr<Lid>{});
    EXPECT_FALSE(none.lidClosed());
}

}  // namespace
