#pragma once

#include "platform/date.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One reading of a pair of AirPods, decoded from the manufacturer data of their Bluetooth
// proximity advertisement. The listener keeps the latest reading per name.
struct AirPodsReading {
    // Models with one battery (the level goes to `single`) and the Pro models.
    static constexpr quint16 kSingleBatteryModels[] = {0x200A, 0x201F};
    static constexpr quint16 kProModels[] = {0x200E, 0x2014, 0x2024, 0x2027};
    // A case level heard before is carried over for this long.
    static constexpr double kCaseCarrySeconds = 21600;

    QString name;  // trimmed; the key of the listener's readings
    quint16 model = 0;
    std::optional<qint64> left;
    std::optional<qint64> right;
    std::optional<qint64> single;  // the one battery of a single-battery model
    std::optional<qint64> caseLevel;
    bool leftCharging = false;
    bool rightCharging = false;
    bool caseCharging = false;
    std::optional<Date> caseSeen;  // when the case level was last heard
    bool precise = false;          // levels came from the 1 % bytes, not the 10 % fields
    Date seen;

    bool operator==(const AirPodsReading&) const = default;

    // Decodes one advertisement heard from `name` at `seen`; nothing for another maker's data,
    // another message, a nameless (or blank-named) sender or data that carries no level at all.
    static std::optional<AirPodsReading> parse(const QByteArray& data, const std::optional<QString>& name,
                                               Date seen);

    static bool isSingleBatteryModel(quint16 model);
    static bool isProModel(quint16 model);
    bool isSingleBattery() const { return isSingleBatteryModel(model); }
    // The headline percent: `single`, else the lower bud heard, else none.
    std::optional<qint64> level() const;
    // This reading, keeping the case level of `previous` (not charging, with its own time) when this
    // one has none and that one was heard under six hours before; a reading that has a case level
    // stamps it with its own time.
    AirPodsReading carryingCase(const std::optional<AirPodsReading>& previous) const;
};
