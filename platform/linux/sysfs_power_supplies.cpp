/*
 * Lists the power-supply folder once, reads each entry's attribute files on demand and folds them
 * into one battery reading, one external-power state and a flag telling whether the look was
 * complete. Both `read` functions go the same way: list the names, wrap each in a `Supply`, then
 * hand the same vector to the battery pass and the external pass, which share the texts cached in
 * it. With a `KnownAbsences`, the record of missing files also lasts from look to look, and
 * `follow` has to run before the first attribute is read, since it may clear that record. A value
 * that is missing or out of range travels as an empty optional up to the result.
 */
#include "platform/linux/sysfs_power_supplies.h"

#include "platform/sysfs_text.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>

namespace SysfsPowerSupplies {
namespace {

constexpr double kMicroPerMilli = 1000.0;
constexpr double kMicroPerUnit = 1e6;
constexpr double kMicroWattsSquaredPerWatt = 1e12;           // µV × µA per W
// Up to here every whole number has its own double; beyond it neighbours merge and a rounded
// figure could be off unnoticed.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53
constexpr qint64 kPercentPerWhole = 100;

// Compares the characters, not the pointers: equal literals need not share one address.
bool listsAttribute(const std::vector<const char*>& attributes, const char* attribute) {
    return std::any_of(attributes.begin(), attributes.end(),
                       [&](const char* known) { return std::strcmp(known, attribute) == 0; });
}

// One supply's folder. Each attribute is read the first time it is asked for and kept for the
// rest of the look, so a reading opens every file once; one known to be missing is not opened.
class Supply {
public:
    // `name_` is declared before `path_`, so it is already set when the path is built from it,
    // while the parameter has been moved from. `absences` may be null; it is not owned and must
    // outlive the supply.
    Supply(QString name, const QString& folder, KnownAbsences* absences)
        : name_(std::move(name)), path_(folder + '/' + name_), absences_(absences) {}

    const QString& name() const { return name_; }

    // The attribute's text; nothing when unreadable or empty.
    std::optional<QString> text(const char* attribute) const {
        // Misses are cached too: an attribute that gave nothing is found here with an empty
        // optional and is not opened again.
        for (const auto& [known, value] : attributes_) {
            if (std::strcmp(known, attribute) == 0) return value;
        }
        std::optional<QString> value;
        if (!absences_ || !absences_->isAbsent(name_, attribute)) {
            // Separates a file that does not exist from one that is there but gave no text. The
            // first is noted for later looks; the second goes to `failed_`, which lasts only for
            // this look, so the next one tries it again.
            bool isMissing = false;
            value = SysfsText::readLine(path_ + '/' + QLatin1String(attribute), isMissing);
            if (isMissing && absences_) absences_->noteAbsent(name_, attribute);
            if (!value && !isMissing) failed_.push_back(attribute);
        }
        // Comes after the file was judged missing or failed, so an empty file counts as neither:
        // it has no value now and is opened again at the next look.
        if (value && value->isEmpty()) value.reset();
        // The pointer itself is stored, here and in `KnownAbsences`, so `attribute` must outlive
        // both; string literals do.
        attributes_.emplace_back(attribute, value);
        return value;
    }
    std::optional<qint64> integer(const char* attribute) const {
        return SysfsText::parseInteger(text(attribute));
    }

    // An empty optional equals no string, so a supply without a scope file counts as the machine's
    // own.
    bool isDeviceScoped() const { return text("scope") == QStringLiteral("Device"); }
    // Whether the attribute's file was there but could not be read.
    bool failed(const char* attribute) const { return listsAttribute(failed_, attribute); }

private:
    QString name_;
    QString path_;
    KnownAbsences* absences_;
    // Mutable because reading through a const `Supply` fills both lists, so one supply must not be
    // read from two threads at once.
    mutable std::vector<const char*> failed_;
    // Few attributes per supply: a short list beats a map.
    mutable std::vector<std::pair<const char*, std::optional<QString>>> attributes_;
};

// The supplies' names in order, listed with one pass over the folder: entries are links to the
// devices' folders, and nothing needs a look at each entry's kind beyond what the listing says.
// `isListed` is false when the folder is there but could not be listed.
QStringList listSupplies(const QString& folder, bool& isListed) {
    QStringList names;
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    // A machine with no supplies at all may have no folder either.
    isListed = listing || errno == ENOENT;
    // No names with `isListed` true means no supplies; with false the folder could not be opened,
    // and `readSupplies` turns that into an incomplete look.
    if (!listing) return names;
    while (const dirent* entry = ::readdir(listing)) {
        // Drops `.` and `..` along with hidden names. Entries of unknown kind pass, since a file
        // system may leave `d_type` unfilled.
        if (entry->d_name[0] == '.' || entry->d_type == DT_REG) continue;
        names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(listing);
    // readdir promises no order. Sorting lets `follow` compare two lists directly, and settles
    // which battery `firstOf` takes and which adapter wins a tie.
    names.sort();
    return names;
}

// Opens no file yet; the passes over the vector do that when they ask for an attribute.
std::vector<Supply> suppliesNamed(const QStringList& names, const QString& folder, KnownAbsences* absences) {
    std::vector<Supply> supplies;
    supplies.reserve(static_cast<size_t>(names.size()));
    for (const QString& name : names) supplies.emplace_back(name, folder, absences);
    return supplies;
}

QString suppliesFolder(const QString& sysfsRoot) {
    return sysfsRoot + "/class/power_supply";
}

// The type is tested first, so `present` is opened for batteries alone. A supply without a type is
// no battery.
bool isSystemBattery(const Supply& supply) {
    if (supply.text("type") != QStringLiteral("Battery") || supply.isDeviceScoped()) return false;
    // Drivers without the attribute have a battery that cannot be removed.
    const auto present = supply.integer("present");
    // A slot that reports 0 is empty and skipped. An unreadable `present` also counts as a battery
    // here, but makes the look incomplete in `readSupplies`.
    return !present || *present != 0;
}

bool isExternalSupply(const Supply& supply) {
    const auto type = supply.text("type");
    if (!type || supply.isDeviceScoped()) return false;
    // The prefix takes in the kernel's longer USB types, such as "USB_PD", as well as plain "USB".
    return *type == QStringLiteral("Mains") || type->startsWith(QStringLiteral("USB")) ||
           *type == QStringLiteral("Wireless");
}

// Zero is kept: an empty battery has a charge of 0 and a new one may have a cycle count of 0.
std::optional<qint64> nonNegative(std::optional<qint64> value) {
    if (!value || *value < 0) return std::nullopt;
    return value;
}

// For figures where zero tells nothing or would end up as a divisor, such as a voltage.
std::optional<qint64> positive(std::optional<qint64> value) {
    if (!value || *value <= 0) return std::nullopt;
    return value;
}

// Rounds half away from zero; nothing when the value is not a number or too large to be exact.
std::optional<qint64> rounded(double value) {
    // A NaN would slip through the size comparison, which is false for it, so it needs the test of
    // its own.
    if (!std::isfinite(value) || std::abs(value) > kLargestExactInteger) return std::nullopt;
    return static_cast<qint64>(std::llround(value));
}

// 4,567,800 µAh gives 4568 mAh. Negative values pass, so a signed current keeps its direction:
// -1,500,500 µA gives -1501 mA.
std::optional<qint64> microToMilli(std::optional<qint64> micro) {
    if (!micro) return std::nullopt;
    return rounded(static_cast<double>(*micro) / kMicroPerMilli);
}

// µWh over µV gives Ah in millionths; × 1000 gives mAh.
std::optional<qint64> energyToChargemAh(std::optional<qint64> energyMicroWh, qint64 voltageMicroV) {
    // 50,000,000 µWh over 11,400,000 µV is 4.386, and times 1000 that gives 4386 mAh. The voltage
    // must not be zero; `readCapacities` passes only positive ones.
    if (!energyMicroWh) return std::nullopt;
    return rounded(static_cast<double>(*energyMicroWh) / static_cast<double>(voltageMicroV) * kMicroPerMilli);
}

// Matches the kernel's exact words, case included. A missing or other word becomes Unknown, which
// leaves the current's sign alone and implies nothing about external power.
ChargeStatus parseStatus(const std::optional<QString>& text) {
    if (text == QStringLiteral("Charging")) return ChargeStatus::Charging;
    if (text == QStringLiteral("Discharging")) return ChargeStatus::Discharging;
    if (text == QStringLiteral("Not charging")) return ChargeStatus::NotCharging;
    if (text == QStringLiteral("Full")) return ChargeStatus::Full;
    return ChargeStatus::Unknown;
}

// Many drivers report the current's magnitude only; the status says which way it flows.
qint64 signedByStatus(qint64 currentmA, ChargeStatus status) {
    // Taking the magnitude first makes this work for drivers that already sign the value: 1500 and
    // -1500 both become -1500 while discharging.
    if (status == ChargeStatus::Discharging) return -std::abs(currentmA);
    if (status == ChargeStatus::Charging) return std::abs(currentmA);
    return currentmA;
}

// The charge figures are taken as a set: once one of the three is there, the energy files are not
// used, so reported and derived mAh do not mix within a battery. Figures missing from the set stay
// empty.
void readCapacities(const Supply& battery, BatteryReading& reading) {
    const auto chargeDesign = nonNegative(battery.integer("charge_full_design"));
    const auto chargeFull = nonNegative(battery.integer("charge_full"));
    const auto chargeNow = nonNegative(battery.integer("charge_now"));
    if (chargeDesign || chargeFull || chargeNow) {
        reading.designCapacitymAh = microToMilli(chargeDesign);
        reading.fullChargeCapacitymAh = microToMilli(chargeFull);
        reading.remainingCapacitymAh = microToMilli(chargeNow);
        return;
    }
    // Energy-reporting batteries: one divisor for all three figures keeps the health ratio exact.
    auto divisorMicroV = positive(battery.integer("voltage_min_design"));
    // The present voltage moves with the charge, so it serves only when the design voltage is
    // missing or not above zero. With neither, the capacities stay empty.
    if (!divisorMicroV) divisorMicroV = positive(battery.integer("voltage_now"));
    if (!divisorMicroV) return;
    reading.designCapacitymAh =
        energyToChargemAh(nonNegative(battery.integer("energy_full_design")), *divisorMicroV);
    reading.fullChargeCapacitymAh =
        energyToChargemAh(nonNegative(battery.integer("energy_full")), *divisorMicroV);
    reading.remainingCapacitymAh =
        energyToChargemAh(nonNegative(battery.integer("energy_now")), *divisorMicroV);
}

// A `current_now` of 0 is an answer and ends the search. Otherwise power over voltage stands in:
// 15,000,000 µW over 12,000,000 µV gives 1250 mA, or -1250 while discharging.
std::optional<qint64> readCurrentmA(const Supply& battery, ChargeStatus status) {
    if (const auto current = microToMilli(battery.integer("current_now")))
        return signedByStatus(*current, status);
    const auto powerMicroW = battery.integer("power_now");
    const auto voltageMicroV = positive(battery.integer("voltage_now"));
    if (!powerMicroW || !voltageMicroV) return std::nullopt;
    const auto current =
        rounded(static_cast<double>(*powerMicroW) / static_cast<double>(*voltageMicroV) * kMicroPerMilli);
    if (!current) return std::nullopt;
    return signedByStatus(*current, status);
}

// 3000 of 4000 gives 75. A whole of 0 gives nothing instead of a division by zero.
std::optional<qint64> percentOf(std::optional<qint64> partmAh, std::optional<qint64> wholemAh) {
    if (!partmAh || !wholemAh || *wholemAh <= 0) return std::nullopt;
    const auto percent =
        rounded(static_cast<double>(*partmAh) / static_cast<double>(*wholemAh) * kPercentPerWhole);
    if (!percent) return std::nullopt;
    // The charge now can exceed the last full charge the driver knows: 4200 of 4000 would be 105
    // and is capped at 100.
    return std::min(*percent, kPercentPerWhole);
}

BatteryReading readBattery(const Supply& battery) {
    BatteryReading reading;
    reading.batteryCount = 1;
    // Has to come before the current, whose sign depends on it.
    reading.status = parseStatus(battery.text("status"));
    readCapacities(battery, reading);
    reading.currentmA = readCurrentmA(battery, reading.status);
    reading.voltagemV = microToMilli(positive(battery.integer("voltage_now")));
    // Not filtered by sign, since a battery can be below zero: 253 is 25.3 °C and -50 is -5 °C.
    reading.temperatureTenthsC = battery.integer("temp");
    reading.cycleCount = nonNegative(battery.integer("cycle_count"));
    reading.chargePercent = nonNegative(battery.integer("capacity"));
    // Needs the capacities already read; the driver's own percentage wins when it gives one.
    if (!reading.chargePercent)
        reading.chargePercent = percentOf(reading.remainingCapacitymAh, reading.fullChargeCapacitymAh);
    reading.secondsToEmpty = positive(battery.integer("time_to_empty_now"));
    reading.secondsToFull = positive(battery.integer("time_to_full_now"));
    reading.serial = battery.text("serial_number");
    reading.modelName = battery.text("model_name");
    return reading;
}

// The sum when every battery gives the value; a partial sum would skew every ratio built on it.
std::optional<qint64> sumOfAll(const std::vector<BatteryReading>& batteries,
                               std::optional<qint64> BatteryReading::*field) {
    qint64 total = 0;
    for (const BatteryReading& battery : batteries) {
        // With 4000 from one battery and nothing from the other the result is nothing, not 4000.
        if (!(battery.*field)) return std::nullopt;
        total += *(battery.*field);
    }
    return total;
}

// Unlike `sumOfAll` this passes over batteries that do not tell, as the highest known value is
// still a true reading of one of them.
std::optional<qint64> highest(const std::vector<BatteryReading>& batteries,
                              std::optional<qint64> BatteryReading::*field) {
    std::optional<qint64> result;
    for (const BatteryReading& battery : batteries) {
        if (battery.*field && (!result || *(battery.*field) > *result)) result = battery.*field;
    }
    return result;
}

// A template because it serves both numbers and texts. First means first in name order, and each
// field is looked up by itself.
template <typename Value>
std::optional<Value> firstOf(const std::vector<BatteryReading>& batteries,
                             std::optional<Value> BatteryReading::*field) {
    for (const BatteryReading& battery : batteries) {
        if (battery.*field) return battery.*field;
    }
    return std::nullopt;
}

// Charging wins over discharging, discharging over a pause; full only when every battery that
// tells is full.
ChargeStatus combinedStatus(const std::vector<BatteryReading>& batteries) {
    const auto any = [&](ChargeStatus wanted) {
        return std::any_of(batteries.begin(), batteries.end(),
                           [&](const BatteryReading& battery) { return battery.status == wanted; });
    };
    // The list's order is the priority: Full with Discharging gives Discharging, Full with
    // NotCharging gives NotCharging, and Full with Unknown gives Full.
    for (ChargeStatus status :
         {ChargeStatus::Charging, ChargeStatus::Discharging, ChargeStatus::NotCharging, ChargeStatus::Full}) {
        if (any(status)) return status;
    }
    return ChargeStatus::Unknown;
}

BatteryReading combine(const std::vector<BatteryReading>& batteries) {
    // A single battery is passed on whole, which keeps its time estimates and the driver's own
    // percentage. The list must not be empty; `readBatteries` returns before that.
    if (batteries.size() == 1) return batteries.front();
    BatteryReading pack;
    pack.batteryCount = static_cast<int>(batteries.size());
    pack.status = combinedStatus(batteries);
    pack.designCapacitymAh = sumOfAll(batteries, &BatteryReading::designCapacitymAh);
    pack.fullChargeCapacitymAh = sumOfAll(batteries, &BatteryReading::fullChargeCapacitymAh);
    pack.remainingCapacitymAh = sumOfAll(batteries, &BatteryReading::remainingCapacitymAh);
    pack.currentmA = sumOfAll(batteries, &BatteryReading::currentmA);
    pack.voltagemV = firstOf(batteries, &BatteryReading::voltagemV);
    pack.temperatureTenthsC = highest(batteries, &BatteryReading::temperatureTenthsC);
    pack.cycleCount = highest(batteries, &BatteryReading::cycleCount);
    // Built from the sums so that larger batteries weigh more: 2000 of 2500 and 1000 of 5000 make
    // 3000 of 7500, which is 40, where the mean of 80 and 20 would say 50.
    pack.chargePercent = percentOf(pack.remainingCapacitymAh, pack.fullChargeCapacitymAh);
    pack.serial = firstOf(batteries, &BatteryReading::serial);
    pack.modelName = firstOf(batteries, &BatteryReading::modelName);
    // Each battery's own time estimate assumes it alone carries the load, so none is given.
    return pack;
}

// 20,000,000 µV times 3,250,000 µA is 6.5e13, which gives 65 W. The product is formed in doubles
// so that large figures cannot overflow an integer, and a result that rounds to 0 W counts as
// none.
std::optional<qint64> wattsFromMicro(std::optional<qint64> voltageMicroV, std::optional<qint64> currentMicroA) {
    if (!voltageMicroV || !currentMicroA) return std::nullopt;
    return positive(
        rounded(static_cast<double>(*voltageMicroV) * static_cast<double>(*currentMicroA) / kMicroWattsSquaredPerWatt));
}

// The rating the supply offers (a USB Power Delivery contract's maximum) comes first; drivers
// that report no maximum may report the power, or the voltage and current, flowing now.
std::optional<qint64> adapterWatts(const Supply& supply) {
    // A maximum of zero, as well as a missing one, lets the search go on to the figures flowing
    // now.
    if (auto offered = wattsFromMicro(positive(supply.integer("voltage_max")),
                                      positive(supply.integer("current_max"))))
        return offered;
    if (const auto powerMicroW = positive(supply.integer("power_now")))
        return positive(rounded(static_cast<double>(*powerMicroW) / kMicroPerUnit));
    return wattsFromMicro(positive(supply.integer("voltage_now")), positive(supply.integer("current_now")));
}

Adapter readAdapter(const Supply& supply) {
    Adapter adapter;
    adapter.watts = adapterWatts(supply);
    QStringList nameParts;
    if (const auto maker = supply.text("manufacturer")) nameParts.append(*maker);
    if (const auto model = supply.text("model_name")) nameParts.append(*model);
    if (!nameParts.isEmpty()) adapter.name = nameParts.join(' ');
    adapter.description = supply.name();
    return adapter;
}

std::optional<BatteryReading> readBatteries(const std::vector<Supply>& supplies) {
    std::vector<BatteryReading> batteries;
    for (const Supply& supply : supplies) {
        if (isSystemBattery(supply)) batteries.push_back(readBattery(supply));
    }
    if (batteries.empty()) return std::nullopt;
    return combine(batteries);
}

ExternalPower readExternalPower(const std::vector<Supply>& supplies) {
    ExternalPower external;
    for (const Supply& supply : supplies) {
        if (!isExternalSupply(supply)) continue;
        // Set before the online test: an unplugged mains supply must count as listed, so that
        // `isExternalPowerConnected` answers false from it instead of turning to the battery's
        // status.
        external.isAnySupplyListed = true;
        const auto online = supply.integer("online");
        // The kernel reports 1 for a fixed and 2 for a programmable supply, so anything above zero
        // is online; no readable value counts as offline.
        if (!online || *online <= 0) continue;
        external.isOnline = true;
        // Unknown watts compare as 0 and the comparison is strict, so among equals the first in
        // name order stays.
        Adapter adapter = readAdapter(supply);
        // The strongest one feeds the machine; a supply that tells its watts beats one that does not.
        if (!external.adapter || adapter.watts.value_or(0) > external.adapter->watts.value_or(0))
            external.adapter = std::move(adapter);
    }
    return external;
}

Supplies readSupplies(const std::vector<Supply>& supplies, bool isListed) {
    Supplies result{readBatteries(supplies), readExternalPower(supplies)};
    // Has to follow the two passes above, because `failed` knows only of attributes they tried to
    // read. Other failures, such as an unreadable voltage, leave the look complete: they do not
    // decide whether a battery exists.
    result.isComplete = isListed && std::none_of(supplies.begin(), supplies.end(), [](const Supply& supply) {
        return supply.failed("type") || supply.failed("scope") || supply.failed("present");
    });
    return result;
}

}  // namespace

bool KnownAbsences::isAbsent(const QString& supply, const char* attribute) const {
    const auto found = absent_.find(supply);
    return found != absent_.end() && listsAttribute(found->second, attribute);
}

void KnownAbsences::noteAbsent(const QString& supply, const char* attribute) {
    // No test for duplicates is needed: a `Supply` notes an attribute only after `isAbsent` denied
    // it, and its cache keeps it from asking twice.
    absent_[supply].push_back(attribute);
}

void KnownAbsences::follow(const QStringList& supplies) {
    // Order counts here. If BAT1 goes from AC, BAT0, BAT1, the lists differ and the records of AC
    // and BAT0 go as well.
    if (supplies == supplies_) return;
    supplies_ = supplies;
    absent_.clear();
}

Supplies read(const QString& sysfsRoot) {
    const QString folder = suppliesFolder(sysfsRoot);
    bool isListed = false;
    const QStringList names = listSupplies(folder, isListed);
    // Without a record, each look tries the missing files again.
    return readSupplies(suppliesNamed(names, folder, nullptr), isListed);
}

Supplies read(const QString& sysfsRoot, KnownAbsences& absences) {
    const QString folder = suppliesFolder(sysfsRoot);
    bool isListed = false;
    const QStringList names = listSupplies(folder, isListed);
    // A failed listing gives an empty list, which clears whatever was known; the next good look
    // then probes afresh.
    absences.follow(names);
    return readSupplies(suppliesNamed(names, folder, &absences), isListed);
}

std::optional<bool> isExternalPowerConnected(const ExternalPower& external, ChargeStatus status) {
    // A listed but offline supply gives false even when the battery says it is charging.
    if (external.isAnySupplyListed) return external.isOnline;
    switch (status) {
        // A battery that is held or full without discharging implies that something else carries
        // the load.
        case ChargeStatus::Charging:
        case ChargeStatus::NotCharging:
        case ChargeStatus::Full:
            return true;
        case ChargeStatus::Discharging:
            return false;
        case ChargeStatus::Unknown:
            break;
    }
    return std::nullopt;
}

}  // namespace SysfsPowerSupplies
