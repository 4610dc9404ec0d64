/*
 * Serves battery, power source, Low Power Mode and port queries from JSON files in a fixture
 * folder. The classes hold just the folder path and cache nothing, so each query goes from file to
 * JSON object to property dictionary on its own. Unusable input is reported as nothing where the
 * interface allows it, which keeps "cannot be read" apart from "read, but empty". Callers get the
 * classes through the factory functions at the end and see only the interfaces.
 */
#include "platform/sim/sim_backends.h"

#include "platform/sim/sim_fixture.h"
#include "platform/sim/sim_property_json.h"
#include "platform/sim/sim_smc_client.h"

#include <QJsonArray>
#include <QJsonObject>

// The simulated machine's battery, power sources, Low Power Mode and ports. Every call re-reads
// its file, so a test can edit one to plug in, drain or connect a cable. The formats are in
// tests/fixtures/platform/macbook/README.md.
namespace {

// "registry.json": { "AppleSmartBattery": { <properties> },
//                    "AppleSmartBatteryPack": { "BatteryData": { ... } } }
class SimBatteryRegistry final : public BatteryRegistry {
public:
    explicit SimBatteryRegistry(QString folder) : folder_(std::move(folder)) {}

    std::optional<PropertyDictionary> batteryProperties() override {
        const QJsonValue battery = entry("AppleSmartBattery");
        // Covers a missing file, a missing entry and an entry of another type alike, since none of
        // them is an object.
        if (!battery.isObject()) return std::nullopt;
        return SimPropertyJson::toDictionary(battery.toObject());
    }

    std::optional<PropertyValue> packBatteryData() override {
        const QJsonValue pack = entry("AppleSmartBatteryPack");
        // The key is checked before the conversion, so that an absent "BatteryData" is reported as
        // nothing instead of being converted from an undefined value.
        if (!pack.isObject() || !pack.toObject().contains("BatteryData")) return std::nullopt;
        return SimPropertyJson::toProperty(pack.toObject().value("BatteryData"));
    }

private:
    QJsonValue entry(const QString& registryClass) const {
        const auto registry = SimFixture::readObject(folder_, "registry.json");
        // Without the file this is a null value, without the key an undefined one; both callers
        // test for an object and so reject either.
        return registry ? registry->value(registryClass) : QJsonValue();
    }

    QString folder_;
};

// "powersources.json": { "sources": [ { "Type": "InternalBattery", ... } ], "lowPowerMode": false }
std::optional<QJsonObject> powerSourcesFile(const QString& folder) {
    return SimFixture::readObject(folder, "powersources.json");
}

class SimPowerSources final : public PowerSources {
public:
    explicit SimPowerSources(QString folder) : folder_(std::move(folder)) {}

    std::optional<std::vector<PropertyDictionary>> sources() override {
        const auto file = powerSourcesFile(folder_);
        // A missing file or a "sources" that is not an array gives nothing, while an empty array
        // gives an empty list: a machine that was read and has no sources.
        if (!file || !file->value("sources").isArray()) return std::nullopt;
        std::vector<PropertyDictionary> descriptions;
        for (const QJsonValue& source : file->value("sources").toArray()) {
            // Elements that are not objects are skipped, and the others keep the order of the
            // file.
            if (source.isObject()) descriptions.push_back(SimPropertyJson::toDictionary(source.toObject()));
        }
        return descriptions;
    }

private:
    QString folder_;
};

class SimLowPowerMode final : public LowPowerMode {
public:
    explicit SimLowPowerMode(QString folder) : folder_(std::move(folder)) {}

    bool isEnabled() override {
        const auto file = powerSourcesFile(folder_);
        // Only a JSON true counts as enabled: a missing file, a missing key, the number 1 and the
        // text "true" all read as off.
        return file && file->value("lowPowerMode").toBool(false);
    }

private:
    QString folder_;
};

// "ports.json": { "<registry class>": [ { "properties": { ... }, "descendants": [ "<class>", ... ] } ] }
class SimPortRegistry final : public PortRegistry {
public:
    explicit SimPortRegistry(QString folder) : folder_(std::move(folder)) {}

    // Nothing means that the file could not be read. A class the file does not list yields an
    // empty list, because an undefined value converts to an empty array; so a file holding just {}
    // answers every class with no services.
    std::optional<std::vector<Service>> services(const QString& registryClass) override {
        const auto file = SimFixture::readObject(folder_, "ports.json");
        if (!file) return std::nullopt;
        std::vector<Service> list;
        for (const QJsonValue& entry : file->value(registryClass).toArray()) {
            if (!entry.isObject()) continue;
            Service service;
            // An entry without "properties" is still listed, converted from an empty object.
            service.properties =
                SimPropertyJson::toDictionary(entry.toObject().value("properties").toObject());
            for (const QJsonValue& descendant : entry.toObject().value("descendants").toArray()) {
                // Checked one by one, so a stray number among the names is dropped without losing
                // the service.
                if (descendant.isString()) service.descendantClasses.append(descendant.toString());
            }
            list.push_back(std::move(service));
        }
        return list;
    }

private:
    QString folder_;
};

}  // namespace

namespace SimBackends {

// The object keeps its own copy of the path, so the caller's string need not outlive the call. The
// folder is not looked at here; a wrong one shows only in the answers to later queries.
std::unique_ptr<BatteryRegistry> batteryRegistry(const QString& folder) {
    return std::make_unique<SimBatteryRegistry>(folder);
}
std::unique_ptr<PowerSources> powerSources(const QString& folder) {
    return std::make_unique<SimPowerSources>(folder);
}
std::unique_ptr<LowPowerMode> lowPowerMode(const QString& folder) {
    return std::make_unique<SimLowPowerMode>(folder);
}
std::unique_ptr<SmcClient> smcClient(const QString& folder) {
    return std::make_unique<SimSmcClient>(folder);
}
std::unique_ptr<PortRegistry> portRegistry(const QString& folder) {
    return std::make_unique<SimPortRegistry>(folder);
}

}  // namespace SimBackends
