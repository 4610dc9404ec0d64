/*
 * Checks how batteries and external supplies are read from a temporary folder laid out like sysfs,
 * and how PowerSupplyReader limits the reading. SupplyTree writes the attribute files, and
 * SysfsPowerSupplies::read turns them into a battery and an adapter in one pass. The reader adds
 * state: a fresh look is kept for the next recent one, and files found missing are remembered
 * until an event or a changed list of supplies. Maps of UPower's device properties are converted
 * separately, without the tree.
 */
#include "platform/linux/power_supply_reader.h"

#include "file_access.h"
#include "platform/linux_test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using SysfsPowerSupplies::Adapter;

// A sysfs root holding one battery and the given external supplies, each a map of attribute
// files to their values.
class SupplyTree {
public:
    using Attributes = std::map<QString, QString>;

    // The battery is always there, so the reader tests can use the battery of a look without first
    // checking that there is one.
    SupplyTree() { add("BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "50"}}); }

    // May be called again for a supply that exists: the files named are written anew and the
    // others stay, so a test can change one value or add a missing file. The line end is there
    // because sysfs values carry one.
    void add(const QString& supply, const Attributes& attributes) {
        const QString folder = root() + "/class/power_supply/" + supply;
        QDir().mkpath(folder);
        for (const auto& [name, value] : attributes) writeFile(folder + '/' + name, value.toUtf8() + '\n');
    }
    QString root() const { return scratch_.path(); }

private:
    QTemporaryDir scratch_;
};

TEST(SysfsPowerSupplies, TheAdapterComesFromWhatTheOnlineSuppliesTell) {
    using Attributes = SupplyTree::Attributes;
    const Attributes mainsOnline{{"type", "Mains"}, {"online", "1"}};
    // Sysfs counts in microvolts and microamperes: 20 V times 3.25 A gives the 65 watts expected
    // below.
    const Attributes pdContract{{"type", "USB"}, {"usb_type", "C [PD] PD_PPS"}, {"online", "1"},
                                {"voltage_max", "20000000"}, {"current_max", "3250000"}};
    struct Supply {
        const char* name;
        Attributes attributes;
    };
    struct Case {
        const char* name;
        std::vector<Supply> supplies;
        bool isOnline;
        std::optional<Adapter> adapter;
    };
    // Watts come from the maximum voltage and current first, so 20 V at 3 A gives 60 although
    // power_now says 30. Without a maximum, power_now is used, 7.5 W being rounded to 8, and then
    // the present voltage times current, 15 V at 3 A giving 45. A supply without figures is still
    // an adapter, just one of unknown wattage, and loses to one that has them. An online value
    // that is no number counts as offline.
    const Case cases[] = {
        {"mains without figures", {{"ADP1", mainsOnline}}, true, Adapter{std::nullopt, std::nullopt, "ADP1"}},
        {"mains offline", {{"ADP1", {{"type", "Mains"}, {"online", "0"}}}}, false, std::nullopt},
        {"online is not a number", {{"ADP1", {{"type", "Mains"}, {"online", "yes"}}}}, false, std::nullopt},
        {"contract's maximum", {{"pd", pdContract}}, true, Adapter{65, std::nullopt, "pd"}},
        {"maximum before the present figures",
         {{"pd", {{"type", "USB"}, {"online", "1"}, {"voltage_max", "20000000"}, {"current_max", "3000000"},
                  {"power_now", "30000000"}}}},
         true,
         Adapter{60, std::nullopt, "pd"}},
        {"power now", {{"usb", {{"type", "USB"}, {"online", "1"}, {"power_now", "7500000"}}}}, true,
         Adapter{8, std::nullopt, "usb"}},
        {"present voltage and current",
         {{"usb", {{"type", "USB_PD"}, {"online", "1"}, {"voltage_now", "15000000"}, {"current_now", "3000000"}}}},
         true,
         Adapter{45, std::nullopt, "usb"}},
        {"named by maker and model",
         {{"usb", {{"type", "USB"}, {"online", "1"}, {"manufacturer", "Anker"}, {"model_name", "PowerPort"}}}},
         true,
         Adapter{std::nullopt, "Anker PowerPort", "usb"}},
        {"the strongest of several", {{"ADP1", mainsOnline}, {"pd", pdContract}}, true,
         Adapter{65, std::nullopt, "pd"}},
        {"wireless", {{"qi", {{"type", "Wireless"}, {"online", "1"}}}}, true, Adapter{std::nullopt, std::nullopt, "qi"}},
        {"a peripheral's charger is no adapter",
         {{"hid", {{"type", "USB"}, {"scope", "Device"}, {"online", "1"}}}},
         false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        // A tree for each case, or the supplies of earlier cases would still be listed.
        SupplyTree tree;
        for (const Supply& supply : c.supplies) tree.add(supply.name, supply.attributes);
        const SysfsPowerSupplies::ExternalPower external = SysfsPowerSupplies::read(tree.root()).external;
        EXPECT_EQ(external.isOnline, c.isOnline) << c.name;
        EXPECT_EQ(external.adapter, c.adapter) << c.name;
    }
}

// The recent look may return values older than the files: after the change from 50 to 49 it still
// gives 50 once. That use spends it, so the next call reads the files again.
TEST(PowerSupplyReader, TheLookThatFollowsAFreshOneIsTakenOnce) {
    SupplyTree tree;
    PowerSupplyReader reader(tree.root());
    EXPECT_EQ(reader.fresh().battery->chargePercent, 50);
    tree.add("BAT0", {{"capacity", "49"}});
    EXPECT_EQ(reader.recent().battery->chargePercent, 50) << "the registry's look of the same reading";
    EXPECT_EQ(reader.recent().battery->chargePercent, 49) << "handed out once, then read afresh";
    EXPECT_EQ(reader.fresh().battery->chargePercent, 49);
}

// A file a supply lacked is not looked for again until that supply's driver tells of a change or
// the list of supplies changes; a file that could not be read (not missing) is tried every time.
TEST(PowerSupplyReader, MissingFilesAreProbedAgainOnlyAfterAChange) {
    SupplyTree tree;
    // Online from the start, so that every look has an adapter whose watts can be examined.
    tree.add("AC", {{"type", "Mains"}, {"online", "1"}});
    // A folder where a value belongs fails the read but is no missing file.
    QDir().mkpath(tree.root() + "/class/power_supply/BAT0/cycle_count");
    PowerSupplyReader reader(tree.root());
    // Uses fresh looks throughout, so that an old value can come only from the memory of missing
    // files and not from a kept reading.
    const auto look = [&] { return reader.fresh(); };
    // This first look is what makes the reader remember that the battery has no temp and the
    // adapter no power_now.
    EXPECT_EQ(look().battery->temperatureTenthsC, std::nullopt);
    EXPECT_EQ(look().external.adapter->watts, std::nullopt);
    EXPECT_EQ(look().battery->cycleCount, std::nullopt);
    QDir(tree.root() + "/class/power_supply/BAT0/cycle_count").removeRecursively();
    tree.add("BAT0", {{"cycle_count", "7"}});
    EXPECT_EQ(look().battery->cycleCount, 7) << "a failed read is tried again";

    tree.add("BAT0", {{"temp", "312"}});
    tree.add("AC", {{"power_now", "65000000"}});
    EXPECT_EQ(look().battery->temperatureTenthsC, std::nullopt) << "known to be missing";

    // Called on the class and not on the reader, so an event reaches readers it knows nothing of.
    // It names one supply, and only that supply's missing files are looked for again.
    PowerSupplyReader::noteSupplyEvent("BAT0");
    const SysfsPowerSupplies::Supplies afterEvent = look();
    EXPECT_EQ(afterEvent.battery->temperatureTenthsC, 312) << "the battery's event";
    EXPECT_EQ(afterEvent.external.adapter->watts, std::nullopt) << "no event for the adapter";

    // The new supply is offline and so cannot be the adapter itself; its arrival alone makes the
    // reader look again for AC's power_now, whose 65000000 microwatts are 65 watts.
    tree.add("ucsi-source-psy-USBC000:001", {{"type", "USB"}, {"online", "0"}});
    EXPECT_EQ(look().external.adapter->watts, 65) << "a supply added";
}

// No line power device at all gives no answer, while one that is offline gives the answer
// "unplugged"; a caller has to tell the two apart. The battery's own Online value is ignored. One
// online device is enough even when an offline one comes first, and its NativePath becomes the
// adapter's name, with the watts left unknown.
TEST(PowerSupplyReader, UPowerLinePowerDevicesAreTheSuppliesWhereSysfsListsNone) {
    const QVariantMap battery{{"Type", 2U}, {"Online", false}};
    const QVariantMap offline{{"Type", 1U}, {"Online", false}, {"NativePath", "AC"}};
    const QVariantMap online{{"Type", 1U}, {"Online", true}, {"NativePath", "ADP1"}};
    EXPECT_EQ(PowerSupplyReader::linePower({battery}), std::nullopt);
    const auto unplugged = PowerSupplyReader::linePower({battery, offline});
    ASSERT_TRUE(unplugged);
    EXPECT_TRUE(unplugged->isAnySupplyListed);
    EXPECT_FALSE(unplugged->isOnline);
    EXPECT_EQ(unplugged->adapter, std::nullopt);
    const auto plugged = PowerSupplyReader::linePower({offline, online});
    ASSERT_TRUE(plugged);
    EXPECT_TRUE(plugged->isOnline);
    EXPECT_EQ(plugged->adapter, (Adapter{std::nullopt, std::nullopt, "ADP1"}));
}

}  // namespace
