#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// The machine's power supplies as /sys/class/power_supply lists them, read strictly (an
// unreadable file or a malformed number counts as absent) and converted to the units the
// battery registry speaks: mAh, mA, mV.
namespace SysfsPowerSupplies {

enum class ChargeStatus { Unknown, Charging, Discharging, NotCharging, Full };

// The system's batteries (type "Battery", scope not "Device", present) combined into one pack.
// With several batteries capacities, charges and currents are summed (only when every battery
// gives the value, so ratios stay true), the voltage is the first battery's, the cycle count and
// the temperature are the highest.
struct BatteryReading {
    int batteryCount = 0;
    std::optional<qint64> designCapacitymAh;
    std::optional<qint64> fullChargeCapacitymAh;
    std::optional<qint64> remainingCapacitymAh;
    std::optional<qint64> currentmA;  // negative while discharging
    std::optional<qint64> voltagemV;
    std::optional<qint64> temperatureTenthsC;
    std::optional<qint64> cycleCount;
    std::optional<qint64> chargePercent;
    std::optional<qint64> secondsToEmpty;  // only with a single battery
    std::optional<qint64> secondsToFull;   // only with a single battery
    ChargeStatus status = ChargeStatus::Unknown;
    std::optional<QString> serial;
    std::optional<QString> modelName;

    bool operator==(const BatteryReading&) const = default;
};

// The adapter feeding the machine: an online mains, USB (USB Power Delivery and UCSI sources
// included) or wireless supply.
struct Adapter {
    // From the maximum voltage and current the supply offers, else from the power it reports,
    // else from the present voltage and current; nothing when none is reported.
    std::optional<qint64> watts;
    std::optional<QString> name;         // manufacturer and model, where the driver names them
    std::optional<QString> description;  // the supply's own name ("ADP1", "ucsi-source-psy-USBC000:001")

    bool operator==(const Adapter&) const = default;
};

// Mains, USB and wireless supplies (not peripherals).
struct ExternalPower {
    bool isAnySupplyListed = false;
    bool isOnline = false;
    std::optional<Adapter> adapter;  // the strongest online one

    bool operator==(const ExternalPower&) const = default;
};

// What one look at /sys/class/power_supply gives: the folder is listed once and each supply's
// attributes are read at most once.
struct Supplies {
    std::optional<BatteryReading> battery;  // nothing when the machine has no battery
    ExternalPower external;
    // The folder was listed and every supply's kind and presence read, so no battery means the
    // machine has none (as opposed to a battery that could not be read this time).
    bool isComplete = true;
};

// The attribute files each supply was found to lack, kept from one look to the next so a reading
// does not try to open them again: most drivers leave out a good part of what the reading asks
// for, and every failed open costs as much as a read. When the list of supplies changes, every
// supply is probed again; `forget` makes one supply probed again (its driver told of a change).
class KnownAbsences {
public:
    bool isAbsent(const QString& supply, const char* attribute) const;
    void noteAbsent(const QString& supply, const char* attribute);
    void forget(const QString& supply) { absent_.erase(supply); }
    // Keeps what is known when `supplies` (in name order) is the list of the last look; else
    // forgets it all.
    void follow(const QStringList& supplies);

private:
    QStringList supplies_;
    // Attribute names are the reader's own literals, compared by their text.
    std::map<QString, std::vector<const char*>> absent_;
};

Supplies read(const QString& sysfsRoot);
// A look that skips the attributes `absences` knows to be missing and notes the ones it finds so.
Supplies read(const QString& sysfsRoot, KnownAbsences& absences);

// Whether external power is connected: the supplies' word when any is listed, else what the
// batteries' status implies; nothing when neither tells.
std::optional<bool> isExternalPowerConnected(const ExternalPower& external, ChargeStatus status);

}  // namespace SysfsPowerSupplies
