#include "devices/widget_feed.h"

#include <gtest/gtest.h>

namespace {

using Change = WidgetFeed::Change;

const Date kNow{780000000.0};

WidgetSnapshot::Mac mac(qint64 percent) {
    return {percent, false, false, 120, std::nullopt, 95};
}

WidgetSnapshot::Device phone(const QString& id, qint64 percent, double seenOffset = 0,
                             bool charging = false) {
    return {id, "iPhone", "iPhone", "iphone.gen3", percent, charging, kNow.addingSeconds(seenOffset)};
}

WidgetSnapshot snapshot(std::optional<WidgetSnapshot::Mac> macPart,
                        QList<WidgetSnapshot::Device> devices = {}) {
    return {kNow, macPart, devices};
}

TEST(WidgetFeed, ClassifiesHowMuchASnapshotChanged) {
    const WidgetSnapshot base = snapshot(mac(61), {phone("p", 64), phone("w", 50)});
    const auto changed = [&base](auto change) {
        WidgetSnapshot next = base;
        change(next);
        return next;
    };
    struct Case {
        const char* name;
        WidgetSnapshot next;
        Change change;
    } const cases[] = {
        {"nothing", base, Change::none},
        {"only the time written", changed([](auto& s) { s.written = kNow.addingSeconds(999); }),
         Change::none},
        {"minutes left", changed([](auto& s) {
             s.mac->minutesToEmpty = 5;
             s.mac->minutesToFull = 9;
         }),
         Change::none},
        {"a device's name, kind and symbol", changed([](auto& s) {
             s.devices[0].name = "X";
             s.devices[0].kind = "iPad";
             s.devices[0].symbol = "ipad";
         }),
         Change::none},
        {"61 to 64: one step", changed([](auto& s) { s.mac->percent = 64; }), Change::none},
        {"61 to 65: the next step", changed([](auto& s) { s.mac->percent = 65; }), Change::level},
        {"health", changed([](auto& s) { s.mac->healthPercent = 94; }), Change::level},
        {"health gone", changed([](auto& s) { s.mac->healthPercent.reset(); }), Change::level},
        {"a device's percent step", changed([](auto& s) { s.devices[1].percent = 49; }), Change::level},
        {"seen 119 s later", changed([](auto& s) { s.devices[0].seen = kNow.addingSeconds(119); }),
         Change::none},
        {"seen 120 s later", changed([](auto& s) { s.devices[0].seen = kNow.addingSeconds(120); }),
         Change::level},
        {"seen earlier", changed([](auto& s) { s.devices[0].seen = kNow.addingSeconds(-600); }),
         Change::none},
        {"charging", changed([](auto& s) { s.mac->charging = true; }), Change::structure},
        {"plugged", changed([](auto& s) { s.mac->plugged = true; }), Change::structure},
        {"the Mac gone", changed([](auto& s) { s.mac.reset(); }), Change::structure},
        {"a device appears", changed([](auto& s) { s.devices.append(phone("a", 80)); }), Change::structure},
        {"two devices swap", changed([](auto& s) { s.devices.swapItemsAt(0, 1); }), Change::structure},
        {"a device starts charging", changed([](auto& s) { s.devices[1].charging = true; }),
         Change::structure},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WidgetFeed::classifyChange(base, c.next), c.change) << c.name;
    }
    EXPECT_EQ(WidgetFeed::classifyChange(std::nullopt, base), Change::structure) << "the first snapshot";
    EXPECT_EQ(WidgetFeed::classifyChange(snapshot(std::nullopt), snapshot(std::nullopt)), Change::none);
}

TEST(WidgetFeed, ADriftIsMeasuredAgainstTheLastSnapshotWritten) {
    std::optional<WidgetSnapshot> written = snapshot(mac(61));
    QList<Change> changes;
    for (const qint64 percent : {62, 63, 64, 65}) {
        const WidgetSnapshot next = snapshot(mac(percent));
        const Change change = WidgetFeed::classifyChange(written, next);
        changes.append(change);
        if (change != Change::none) written = next;  // only a counted change is written
    }
    EXPECT_EQ(changes, (QList<Change>{Change::none, Change::none, Change::none, Change::level}));
}

}  // namespace
