/*
 * Checks how raw property values become device records, and how one read of a device runs from
 * opening a session to the finished result. The first tests feed single values or dictionaries to
 * the converting functions, where a missing or unusable value gives nothing instead of a guess.
 * The fetch tests use a scripted device: fetch opens a session on it, asks for values by domain
 * and key, goes on to the watches if they are due and returns an outcome with the records. The
 * script counts requests and closings, so the tests can also check what was not asked.
 */
#include "devices/mobile_device_read.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using MobileDeviceRead::Fetch;

PropertyValue number(qint64 value) {
    return PropertyValue::signedInteger(value);
}

TEST(MobileDeviceRead, APercentCountsOnlyWithinZeroToAHundred) {
    struct Case {
        const char* name;
        std::optional<PropertyValue> value;
        std::optional<qint64> phone;
        std::optional<qint64> watch;
    } const cases[] = {
        {"80", number(80), 80, 80},
        {"0", number(0), 0, 0},
        {"100", number(100), 100, 100},
        {"150 is no charge", number(150), std::nullopt, std::nullopt},
        {"-1 is no charge", number(-1), std::nullopt, std::nullopt},
        {"a whole real", PropertyValue::real(64.0), 64, 64},
        {"a fraction: the watch's number truncates", PropertyValue::real(64.7), std::nullopt, 64},
        {"not finite", PropertyValue::real(std::numeric_limits<double>::infinity()), std::nullopt, std::nullopt},
        {"a huge unsigned", PropertyValue::unsignedInteger(std::numeric_limits<quint64>::max()), std::nullopt,
         std::nullopt},
        {"text", PropertyValue::text("80"), std::nullopt, std::nullopt},
        {"a Boolean", PropertyValue::boolean(true), std::nullopt, std::nullopt},
        {"missing", std::nullopt, std::nullopt, std::nullopt},
    };
    // The two functions part ways on a fraction: 64.7 gives nothing for a phone and 64 for a
    // watch. Infinity and the largest unsigned number must be turned away before a conversion to
    // qint64, which cannot hold them. A Boolean is not taken as 1, nor the text 80 as a number.
    for (const Case& c : cases) {
        EXPECT_EQ(MobileDeviceRead::percent(c.value), c.phone) << c.name;
        EXPECT_EQ(MobileDeviceRead::watchPercent(c.value), c.watch) << c.name;
    }
}

TEST(MobileDeviceRead, AWatchChargesByABooleanOrANonZeroNumber) {
    EXPECT_EQ(MobileDeviceRead::watchCharging(PropertyValue::boolean(true)), true);
    EXPECT_EQ(MobileDeviceRead::watchCharging(number(1)), true);
    EXPECT_EQ(MobileDeviceRead::watchCharging(number(0)), false);
    EXPECT_EQ(MobileDeviceRead::watchCharging(PropertyValue::real(0.5)), true);
    // NaN compares unequal to zero, so a plain non-zero test would report charging; the answer has
    // to be unknown.
    EXPECT_EQ(MobileDeviceRead::watchCharging(PropertyValue::real(std::nan(""))), std::nullopt);
    EXPECT_EQ(MobileDeviceRead::watchCharging(PropertyValue::text("yes")), std::nullopt);
    EXPECT_EQ(MobileDeviceRead::watchCharging(std::nullopt), std::nullopt);
}

TEST(MobileDeviceRead, DiagnosticsFromTheBatterysRegistryEntry) {
    // The cast wraps to 2^64 - 1500, a current of -1500 mA sent as an unsigned number. It has to
    // be read back as signed, or the power would be absurdly large and positive.
    const PropertyValue minus1500 = PropertyValue::unsignedInteger(static_cast<quint64>(qint64{-1500}));
    struct Case {
        const char* name;
        PropertyDictionary registry;
        std::optional<qint64> health;
        std::optional<qint64> full;
        std::optional<qint64> design;
        std::optional<qint64> current;
        std::optional<double> temperatureC;
        std::optional<double> powerW;
    } const cases[] = {
        {"health rounds half away from zero",
         {{"DesignCapacity", number(3000)}, {"AppleRawMaxCapacity", number(2551)}, {"AppleRawCurrentCapacity", number(1200)}},
         85, 2551, 3000, 1200, std::nullopt, std::nullopt},
        {"health is not capped", {{"DesignCapacity", number(2000)}, {"AppleRawMaxCapacity", number(2100)}}, 105,
         2100, 2000, std::nullopt, std::nullopt, std::nullopt},
        {"no design: no health", {{"AppleRawMaxCapacity", number(2100)}}, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
        {"temperature in hundredths", {{"Temperature", number(3125)}}, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt, 31.25, std::nullopt},
        {"a current sent as its unsigned pattern", {{"Voltage", number(12000)}, {"InstantAmperage", minus1500}},
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, -18.0},
        {"the instant current before the averaged one",
         {{"Voltage", number(4000)}, {"InstantAmperage", number(500)}, {"Amperage", number(-900)}}, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, 2.0},
        {"the averaged current alone", {{"Voltage", number(4000)}, {"Amperage", number(-900)}}, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, -3.6},
        {"72 W is no power", {{"Voltage", number(12000)}, {"InstantAmperage", number(6000)}}, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"no voltage: no power", {{"InstantAmperage", number(500)}}, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Health is full charge over design: 2551 / 3000 gives 85, and 2100 / 2000 stays at 105.
        // Power is mV times mA over a million: 12000 * -1500 gives -18.0 W and 4000 * 500 gives
        // 2.0 W, with the minus sign kept. The result of 12000 * 6000, 72 W, is refused as
        // implausible.
        const IOSDevice read = MobileDeviceRead::withDiagnostics(IOSDevice{.id = "p", .name = "P"}, c.registry);
        EXPECT_EQ(read.healthPercent, c.health) << c.name;
        // Without a design capacity the full charge is left out together with the health, even
        // though the registry has it.
        EXPECT_EQ(read.fullChargemAh, c.full) << c.name;
        EXPECT_EQ(read.designCapacitymAh, c.design) << c.name;
        EXPECT_EQ(read.currentChargemAh, c.current) << c.name;
        // Compared exactly, which works because 31.25 has an exact binary form; the power below is
        // compared with a tolerance.
        EXPECT_EQ(read.temperatureC, c.temperatureC) << c.name;
        // Stops the test when just one side has a value, so the dereferences below are reached
        // with both present.
        ASSERT_EQ(read.powerW.has_value(), c.powerW.has_value()) << c.name;
        if (c.powerW) {
            EXPECT_NEAR(*read.powerW, *c.powerW, 1e-9) << c.name;
        }
    }
    EXPECT_EQ(MobileDeviceRead::withDiagnostics({}, {{"CycleCount", number(412)}}).cycleCount, 412);
}

TEST(MobileDeviceRead, WatchIdentifiersAreAListOfTextsOrNothing) {
    const auto text = PropertyValue::text;
    EXPECT_EQ(MobileDeviceRead::watchIdentifiers(PropertyValue::list({text("W1"), text("W2")})),
              (QStringList{"W1", "W2"}));
    // One entry that is not text voids the whole list, so W1 is not returned on its own. A bare
    // text outside a list gives nothing either.
    EXPECT_EQ(MobileDeviceRead::watchIdentifiers(PropertyValue::list({text("W1"), number(2)})), QStringList{});
    EXPECT_EQ(MobileDeviceRead::watchIdentifiers(text("W1")), QStringList{});
}

// A device whose answers a test sets.
struct ScriptedDevice final : MobileDeviceHandle {
    // Keeps a reference to the device and writes its counts there, so they can still be read after
    // the session is gone. The device must outlive the session.
    struct Session final : MobileDeviceSession {
        explicit Session(ScriptedDevice& device) : device(device) {}
        std::optional<PropertyValue> value(const QString& domain, const QString& key) override {
            ++device.valueReads;
            // Keys are joined as domain/key. An empty domain therefore leaves a leading slash, as
            // in /DeviceName, and the script must spell it that way.
            const auto found = device.values.find(domain + "/" + key);
            if (found == device.values.end()) return std::nullopt;
            return found->second;
        }
        std::optional<PropertyDictionary> powerSourceRegistry() override { return device.registry; }
        std::optional<PropertyValue> pairedDevices() override {
            // The request for the list and those for single watch values share one counter, and a
            // request without an answer counts too.
            ++device.companionRequests;
            return device.paired;
        }
        std::optional<PropertyValue> pairedDeviceValue(const QString& watchID, const QString& key) override {
            ++device.companionRequests;
            const auto found = device.watchValues.find(watchID + "/" + key);
            if (found == device.watchValues.end()) return std::nullopt;
            return found->second;
        }
        // Counts closings instead of setting a flag, so a session closed twice would show.
        void close() override { ++device.closed; }
        ScriptedDevice& device;
    };

    MobileDeviceOpening openSession() override {
        // Any outcome but connected comes with a null session, so fetch has to look at the outcome
        // before it uses the session.
        if (outcome != MobileDeviceOpening::Outcome::connected) return {outcome, nullptr};
        return {outcome, std::make_unique<Session>(*this)};
    }

    MobileDeviceOpening::Outcome outcome = MobileDeviceOpening::Outcome::connected;
    std::map<QString, PropertyValue> values;
    std::optional<PropertyDictionary> registry;
    std::optional<PropertyValue> paired;
    std::map<QString, PropertyValue> watchValues;
    int valueReads = 0;
    int companionRequests = 0;
    int closed = 0;
};

// The phone has a serial number but no unique identifier, which makes fetch fall back for its id.
// The watch has no charging flag, and no battery registry is set.
ScriptedDevice phoneWithWatch() {
    ScriptedDevice device;
    device.values = {{"/SerialNumber", PropertyValue::text("SERIAL")},
                     {"/DeviceName", PropertyValue::text("Phone")},
                     {"/ProductType", PropertyValue::text("iPhone15,2")},
                     {"com.apple.mobile.battery/BatteryCurrentCapacity", number(80)},
                     {"com.apple.mobile.battery/BatteryIsCharging", PropertyValue::boolean(false)}};
    device.paired = PropertyValue::list({PropertyValue::text("W1")});
    device.watchValues = {{"W1/BatteryCurrentCapacity", number(64)},
                          {"W1/ProductType", PropertyValue::text("Watch6,1")},
                          {"W1/ProductVersion", PropertyValue::text("10.5")}};
    return device;
}

// Stands still, so the read time of a record can be compared for equality.
const ManualClock kClock{Date{780000000.0}};

TEST(MobileDeviceReadFetch, TheOutcomesOfASessionThatDidNotOpen) {
    using Opening = MobileDeviceOpening::Outcome;
    const std::pair<Opening, Fetch::Outcome> cases[] = {{Opening::connectionRefused, Fetch::Outcome::connectFailed},
                                                        {Opening::untrusted, Fetch::Outcome::untrusted},
                                                        {Opening::noSession, Fetch::Outcome::sessionFailed}};
    // The device holds no values here, so the outcome can come from the opening alone.
    for (const auto& [opening, outcome] : cases) {
        ScriptedDevice device;
        device.outcome = opening;
        EXPECT_EQ(MobileDeviceRead::fetch(device, {}, kClock).outcome, outcome);
    }
}

TEST(MobileDeviceReadFetch, APhoneWithItsWatchAndTheFallbacksOfItsIdentity) {
    ScriptedDevice device = phoneWithWatch();
    // The key is passed although the serial number wins over it; it serves as the last resort for
    // the id, as the bare device below shows.
    const Fetch fetched = MobileDeviceRead::fetch(device, {.key = 7, .viaWiFi = true, .readWatches = true}, kClock);
    ASSERT_EQ(fetched.outcome, Fetch::Outcome::read);
    EXPECT_EQ(fetched.device.id, "SERIAL") << "the serial number stands in for a missing identifier";
    EXPECT_EQ(fetched.device.batteryPercent, 80);
    EXPECT_EQ(fetched.device.isCharging, false);
    EXPECT_EQ(fetched.device.readAt, kClock.now());
    EXPECT_TRUE(fetched.device.viaWiFi);
    // The session is closed exactly once, although the watches were read through it as well.
    EXPECT_EQ(device.closed, 1);
    // The list was asked for in this read, so it is handed back and the caller can pass it in as
    // knownWatchIDs next time.
    EXPECT_EQ(fetched.watchIDs, QStringList{"W1"});
    ASSERT_TRUE(fetched.watches);
    ASSERT_EQ(fetched.watches->size(), 1);
    const IOSDevice& watch = fetched.watches->first();
    EXPECT_EQ(watch.id, "watch:W1");
    EXPECT_EQ(watch.name, "Apple Watch");
    EXPECT_EQ(watch.pairedPhoneName, "Phone");
    // The watch is reached through the phone and takes over its transport.
    EXPECT_TRUE(watch.viaWiFi);
    EXPECT_EQ(watch.batteryPercent, 64);
    EXPECT_EQ(watch.model, "Watch6,1");
    // Model and version are returned by watch id, in the form a later request takes as watchMeta.
    EXPECT_EQ(fetched.watchMeta.at("W1"), (MobileDeviceRead::WatchMeta{"Watch6,1", "10.5"}));

    ScriptedDevice bare;
    // With neither identifier nor serial number the id is built from the key, 7 giving device-7,
    // and the missing name becomes iPhone.
    bare.values = {{"com.apple.mobile.battery/BatteryCurrentCapacity", number(150)}};
    const Fetch anonymous = MobileDeviceRead::fetch(bare, {.key = 7, .readWatches = true}, kClock);
    EXPECT_EQ(anonymous.device.id, "device-7");
    EXPECT_EQ(anonymous.device.name, "iPhone");
    EXPECT_FALSE(anonymous.device.batteryPercent) << "150 % is no charge";
    // The read time belongs to the percent: without a usable percent there is none.
    EXPECT_FALSE(anonymous.device.readAt);
}

TEST(MobileDeviceReadFetch, WatchesAreReadOnlyWhenDueForAPhoneWithAPercent) {
    struct Case {
        const char* name;
        bool readWatches;
        QString model;
        qint64 percent;
    } const cases[] = {{"not due", false, "iPhone15,2", 80},
                       {"an iPad", true, "iPad13,4", 80},
                       {"no percent", true, "iPhone15,2", 150}};
    // Each case breaks one of three conditions and keeps the other two: watches due, an iPhone
    // model, a usable percent. 150 is out of range and so counts as no percent. Zero companion
    // requests shows that the check comes before the first question, not after it.
    for (const Case& c : cases) {
        ScriptedDevice device = phoneWithWatch();
        device.values["/ProductType"] = PropertyValue::text(c.model);
        device.values["com.apple.mobile.battery/BatteryCurrentCapacity"] = number(c.percent);
        const Fetch fetched = MobileDeviceRead::fetch(device, {.readWatches = c.readWatches}, kClock);
        EXPECT_FALSE(fetched.watches) << c.name;
        EXPECT_EQ(device.companionRequests, 0) << c.name;
    }
}

TEST(MobileDeviceReadFetch, AKnownWatchListAndKnownModelsAreNotAskedAgain) {
    ScriptedDevice device = phoneWithWatch();
    // Without a percent the watch's model and version are not asked for, even though the script
    // could answer both.
    device.watchValues.erase("W1/BatteryCurrentCapacity");
    MobileDeviceRead::Request request{.readWatches = true, .knownWatchIDs = QStringList{"W1"}};
    Fetch fetched = MobileDeviceRead::fetch(device, request, kClock);
    EXPECT_FALSE(fetched.watchIDs) << "a known list is not returned";
    ASSERT_TRUE(fetched.watches);
    EXPECT_EQ(fetched.watches->first().model, "Watch") << "no percent: the model waits";
    EXPECT_TRUE(fetched.watchMeta.empty());
    // The percent and the charging flag. The known list saves one request and the waiting model
    // and version two more.
    EXPECT_EQ(device.companionRequests, 2);

    request.watchMeta = {{"W1", {std::nullopt, "10.5"}}};
    fetched = MobileDeviceRead::fetch(device, request, kClock);
    EXPECT_EQ(fetched.watches->first().model, "Watch") << "a model never read";
    EXPECT_EQ(fetched.watches->first().iosVersion, "10.5");

    // The phone reads well but the request for its list gives no answer. The result must be no
    // value and not an empty list, which would say that the phone has no watches.
    ScriptedDevice failing = phoneWithWatch();
    failing.paired.reset();
    fetched = MobileDeviceRead::fetch(failing, {.readWatches = true}, kClock);
    EXPECT_FALSE(fetched.watches) << "a failed list leaves the watches as they were";
    EXPECT_FALSE(fetched.watchIDs);
}

}  // namespace
