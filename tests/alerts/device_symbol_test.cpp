/*
 * Checks which symbol a device gets from its model, or from its name when it has no model.
 */
#include "alerts/smart_alert_engine.h"
#include "devices/ios_device.h"

#include <gtest/gtest.h>

namespace {

// The model wins over the name, and its case matters: "watch8,1" falls through to iphone. A name
// holding both words gives ipad.
TEST(SmartAlertEngine, DeviceSymbolHasNoGenerations) {
    const struct {
        const char* name;
        std::optional<QString> model;
        const char* symbol;
    } cases[] = {
        {"Ana’s Apple Watch", "Watch8,1", "applewatch"},
        {"Ana’s iPad", "Watch", "applewatch"},
        {"Studio", "iPad16,3", "ipad"},
        {"iPhone / iPad", std::nullopt, "ipad"},
        {"Music", "iPod9,1", "ipodtouch"},
        {"Ana’s iPhone", "iPhone19,7", "iphone"},
        {"Watch", "watch8,1", "iphone"},
    };
    for (const auto& c : cases) {
        const IOSDevice device{.id = "d", .name = c.name, .model = c.model};
        EXPECT_EQ(SmartAlertEngine::deviceSymbol(device).toStdString(), c.symbol) << c.name;
    }
}

}  // namespace
