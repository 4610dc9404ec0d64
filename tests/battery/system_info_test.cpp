/*
 * Checks the texts shown for cores, memory and uptime, and the machine facts they can be built
 * from. The text rules are static and depend only on their arguments and the current interface
 * language, which is shared by the whole process. The Linux facts are read from fixture folders
 * passed in place of /sys, /proc and /etc, and are asked for by sysctl names.
 */
#include "battery/system_info.h"
#include "platform/linux/linux_system_facts.h"
#include "platform/localization.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include "test_paths.h"

namespace {

TEST(SystemInfoTest, TextRules) {
    // The arguments are performance cores, efficiency cores and the total. The split appears only
    // when both kinds are known; otherwise the total stands alone, and with no total a dash.
    EXPECT_EQ(SystemInfo::coresText(8, 4, 12), "12-core (8P + 4E)");
    EXPECT_EQ(SystemInfo::coresText(std::nullopt, 4, 8), "8-core");
    EXPECT_EQ(SystemInfo::coresText(std::nullopt, std::nullopt, std::nullopt), QString::fromUtf8("—"));
    Localization::setLanguage("de");
    EXPECT_EQ(SystemInfo::coresText(8, 4, 12), "12 Kerne (8 P + 4 E)");
    EXPECT_EQ(SystemInfo::coresText(std::nullopt, 4, 8), "8 Kerne");
    // The language is global state, so it is put back before the checks that follow expect the
    // default texts.
    Localization::setLanguage(QString());

    constexpr qint64 kGiB = 1024LL * 1024 * 1024;
    EXPECT_EQ(SystemInfo::memoryText(16 * kGiB), "16 GB");
    EXPECT_EQ(SystemInfo::memoryText(kGiB + kGiB / 2), "2 GB") << "halves away from zero";
    EXPECT_EQ(SystemInfo::memoryText(0), QString::fromUtf8("—"));
    EXPECT_EQ(SystemInfo::memoryText(std::nullopt), QString::fromUtf8("—"));

    // Only the two largest units are kept and the rest is cut off, not rounded: 90060 s is 1 day,
    // 1 hour and 1 minute, shown as "1d 1h", and 59 s is still "0m".
    const struct {
        qint64 seconds;
        const char* text;
    } uptimes[] = {{59, "0m"}, {3600, "1h 0m"}, {86399, "23h 59m"}, {90060, "1d 1h"}, {273600, "3d 4h"}};
    for (const auto& c : uptimes) EXPECT_EQ(SystemInfo::uptimeText(c.seconds), c.text) << c.seconds;
    // In the interface's language, as the panel's other durations.
    Localization::setLanguage("de");
    EXPECT_EQ(SystemInfo::uptimeText(21 * 60), "21 min");
    EXPECT_EQ(SystemInfo::uptimeText(3600 + 5 * 60), "1 h 5 min");
    EXPECT_EQ(SystemInfo::uptimeText(273600), "3 d 4 h");
    Localization::setLanguage(QString());

    // The arguments are the boot time and the current time, both in seconds: 4600 - 1000 = 3600. A
    // result that is not above zero counts as unknown.
    EXPECT_EQ(SystemInfo::uptimeFromBoot(1000, 4600), 3600);
    EXPECT_FALSE(SystemInfo::uptimeFromBoot(0, 4600)) << "a boot time below 1 second is no reading";
    EXPECT_FALSE(SystemInfo::uptimeFromBoot(5000, 5000)) << "no time since boot";
    EXPECT_FALSE(SystemInfo::uptimeFromBoot(std::nullopt, 5000));
}

QString tree(const char* name) {
    return testpaths::fixtures() + "/system/" + name;
}

// The names are those of macOS, answered here from Linux files: perflevel0 stands for performance
// cores and perflevel1 for efficiency cores. Physical cores are counted, not threads, so 2 + 2
// gives 4.
TEST(LinuxSystemFactsTest, ReadsAHybridLaptop) {
    const QString root = tree("hybrid-laptop");
    LinuxSystemFacts facts(root + "/sys", root + "/proc", root + "/etc");
    EXPECT_EQ(facts.sysctlString("hw.model"), QString("ThinkPad X1 Carbon Gen 11"));
    EXPECT_EQ(facts.sysctlString("machdep.cpu.brand_string"), QString("13th Gen Intel(R) Core(TM) i7-1365U"));
    EXPECT_EQ(facts.sysctlInt("hw.perflevel0.physicalcpu"), 2) << "two performance cores, four threads";
    EXPECT_EQ(facts.sysctlInt("hw.perflevel1.physicalcpu"), 2);
    EXPECT_EQ(facts.sysctlInt("hw.physicalcpu"), 4);
    // The fixture's memory size is in units of 1024 bytes, while the fact is in bytes.
    EXPECT_EQ(facts.sysctlInt("hw.memsize"), 16303104LL * 1024);
    EXPECT_EQ(facts.bootTimeSeconds(), 1765880000);
    EXPECT_EQ(facts.operatingSystem().name, "Debian GNU/Linux");
    EXPECT_EQ(facts.operatingSystem().version, "12");
    EXPECT_TRUE(facts.operatingSystem().read);
    EXPECT_FALSE(facts.sysctlString("kern.unknown"));
}

// Each fact fails or falls back by itself: the malformed memory size leaves the model and the core
// count readable.
TEST(LinuxSystemFactsTest, ArmBoardAndMissingFacts) {
    const QString root = tree("arm-board");
    LinuxSystemFacts facts(root + "/sys", root + "/proc", root + "/etc");
    EXPECT_EQ(facts.sysctlString("hw.model"), QString("Raspberry Pi 5 Model B Rev 1.0"))
        << "device-tree model";
    EXPECT_FALSE(facts.sysctlInt("hw.perflevel0.physicalcpu")) << "not a hybrid processor";
    EXPECT_EQ(facts.sysctlInt("hw.physicalcpu"), 4) << "no topology: each CPU counts";
    EXPECT_FALSE(facts.sysctlInt("hw.memsize")) << "malformed meminfo";
    EXPECT_EQ(facts.operatingSystem().name, "Linux") << "no os-release";
    EXPECT_FALSE(facts.operatingSystem().read) << "the fallback name is no reading";
    EXPECT_FALSE(facts.bootTimeSeconds());

    // Folders that don't exist leave the facts empty; even the core count has no fallback then.
    LinuxSystemFacts nothing("/nonexistent", "/nonexistent", "/nonexistent");
    EXPECT_FALSE(nothing.sysctlString("hw.model"));
    EXPECT_FALSE(nothing.sysctlInt("hw.physicalcpu"));
}

}  // namespace
