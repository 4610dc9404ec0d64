/*
 * Pins down which symbol name a device gets from its model, name and kind. Each test walks a table
 * through static functions that take the model or device as an argument, so no state passes from
 * case to case. The parser of model numbers and the generation rules come first, then the order in
 * which name and model decide, then Bluetooth accessories.
 */
#include "devices/device_ring.h"
#include "devices/devices_view.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace {

using Numbers = std::optional<std::pair<qint64, qint64>>;

// Exactly two numbers must remain once the prefix is cut off and the rest is split at commas.
// Empty pieces are dropped, so "15,,2" gives (15, 2), and a sign is accepted. Spaces, non-ASCII
// digits, a prefix in another case and a number too large for qint64 give nullopt, not a partial
// pair.
TEST(DeviceRing, ModelNumbersAreTwoSignedIntegersAfterThePrefix) {
    struct Case {
        QString model, prefix;
        Numbers numbers;
    } const cases[] = {
        {"iPhone15,2", "iPhone", std::pair{15, 2}},
        {"iPhone15,,2", "iPhone", std::pair{15, 2}},
        {"iPhone,15,2,", "iPhone", std::pair{15, 2}},
        {"iPad-3,+4", "iPad", std::pair{-3, 4}},
        {"iPhone15", "iPhone", std::nullopt},
        {"iPhone15,2,1", "iPhone", std::nullopt},
        {"iPhoneX", "iPhone", std::nullopt},
        {"iphone15,2", "iPhone", std::nullopt},
        {"iPhone 15,2", "iPhone", std::nullopt},
        {"iPhone15, 2", "iPhone", std::nullopt},
        {"iPhone1a,2", "iPhone", std::nullopt},
        {"iPhone\u0661\u0665,2", "iPhone", std::nullopt},
        {"iPhone99999999999999999999,1", "iPhone", std::nullopt},
        {"iPad15,2", "iPhone", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceRing::modelNumbers(c.model, c.prefix), c.numbers) << c.model.toStdString();
    }
}

// A higher model number can mean a lower generation: iPhone14,5 is gen2 but iPhone14,6 is gen1,
// and iPad11,5 is gen2 but iPad11,6 is gen1, so one lower bound per generation is not enough. Each
// model goes through both functions, and a model of the other family gets the plain symbol.
TEST(DeviceRing, GenerationSymbols) {
    struct Case {
        std::optional<QString> model;
        const char* iPhone;
        const char* iPad;
    } const cases[] = {
        {"iPhone19,7", "iphone.gen3", "ipad"}, {"iPhone15,2", "iphone.gen3", "ipad"},
        {"iPhone15,1", "iphone.gen2", "ipad"}, {"iPhone14,5", "iphone.gen2", "ipad"},
        {"iPhone10,3", "iphone.gen2", "ipad"}, {"iPhone14,6", "iphone.gen1", "ipad"},
        {"iPhone10,1", "iphone.gen1", "ipad"}, {"iPhone9,3", "iphone.gen1", "ipad"},
        {"iPhone16,0", "iphone.gen3", "ipad"}, {"iPhone15", "iphone", "ipad"},
        {std::nullopt, "iphone", "ipad"},      {"iPad16,3", "iphone", "ipad.gen2"},
        {"iPad8,1", "iphone", "ipad.gen2"},    {"iPad12,1", "iphone", "ipad.gen1"},
        {"iPad11,6", "iphone", "ipad.gen1"},   {"iPad7,5", "iphone", "ipad.gen1"},
        {"iPad11,5", "iphone", "ipad.gen2"},
    };
    for (const Case& c : cases) {
        const std::string model = c.model.value_or("none").toStdString();
        EXPECT_EQ(DeviceRing::iPhoneSymbol(c.model), c.iPhone) << model;
        EXPECT_EQ(DeviceRing::iPadSymbol(c.model), c.iPad) << model;
    }
}

// A watch model beats a name that says iPad, and iPad beats iPhone when a name holds both words. A
// device that matches no rule, like the one with model "watch6,1", falls through to "iphone".
TEST(DeviceRing, SymbolByWatchThenNameAndModel) {
    struct Case {
        QString name;
        std::optional<QString> model;
        const char* symbol;
    } const cases[] = {
        {"Ana’s iPad", "iPad13,1", "ipad.gen2"},
        {"Studio", "iPad13,1", "ipad.gen2"},      // recognised from the model
        {"Ana’s iPad", "iPhone15,2", "ipad"},     // the iPad rule with an iPhone model
        {"iPhone / iPad", std::nullopt, "ipad"},  // the untrusted placeholder
        {"Ana’s iPad", "Watch6,1", "applewatch.watchface"},
        {"Apple Watch", "Watch", "applewatch.watchface"},
        {"Watch", "watch6,1", "iphone"},  // "Watch" is case-sensitive
        {"Music", "iPod9,1", "ipodtouch"},
        {"Ana’s iPhone", "iPhone9,3", "iphone.gen1"},
        {"Ana’s iPhone", std::nullopt, "iphone"},
    };
    for (const Case& c : cases) {
        IOSDevice device{.id = "d", .name = c.name, .model = c.model};
        EXPECT_EQ(DeviceRing::symbol(device), c.symbol) << c.name.toStdString();
    }
}

// The kind decides first, so a device of kind other named "AirPods Max" still gets the radio
// symbol. Among headphones the name is matched without regard to case, and the longer names must
// win over plain "AirPods", which they contain.
TEST(DevicesView, AccessorySymbolByKindAndHeadphoneName) {
    struct Case {
        BTDevice::Kind kind;
        QString name;
        const char* symbol;
    } const cases[] = {
        {BTDevice::Kind::headphones, "Ana’s AIRPODS MAX", "airpodsmax"},
        {BTDevice::Kind::headphones, "AirPods Pro 3", "airpods.pro"},
        {BTDevice::Kind::headphones, "AirPods", "airpods"},
        {BTDevice::Kind::headphones, "Beats Studio", "beats.headphones"},
        {BTDevice::Kind::headphones, "WH-1000", "headphones"},
        {BTDevice::Kind::other, "AirPods Max", "dot.radiowaves.left.and.right"},
        {BTDevice::Kind::watch, "W", "applewatch"},
        {BTDevice::Kind::keyboard, "K", "keyboard"},
        {BTDevice::Kind::mouse, "M", "magicmouse"},
        {BTDevice::Kind::trackpad, "T", "trackpad"},
    };
    for (const Case& c : cases) {
        const BTDevice device{"id", c.name, c.kind, 50, std::nullopt, std::nullopt, std::nullopt};
        EXPECT_EQ(DevicesView::accessorySymbol(device), c.symbol) << c.name.toStdString();
    }
}

}  // namespace
