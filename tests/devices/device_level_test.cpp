/*
 * Checks that the four device kinds turn into their raw texts and that each text reads back as the
 * same kind.
 */
#include "devices/device_level.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceLevel, KindsReadBackFromTheirRawTexts) {
    using Kind = DeviceLevel::Kind;
    for (const auto& [kind, raw] : {std::pair{Kind::airPods, "airPods"}, std::pair{Kind::iPhone, "iPhone"},
                                    std::pair{Kind::iPad, "iPad"}, std::pair{Kind::watch, "watch"}}) {
        EXPECT_EQ(DeviceLevel::rawValue(kind).toStdString(), raw);
        EXPECT_EQ(DeviceLevel::kindFromRawValue(raw), kind) << raw;
    }
    // Matching is exact: a changed capital, an empty text or an unlisted word gives nullopt.
    for (const char* raw : {"", "airpods", "AirPods", "iphone", "Watch", "ipod"}) {
        EXPECT_EQ(DeviceLevel::kindFromRawValue(raw), std::nullopt) << raw;
    }
}

}  // namespace
