#pragma once

#include "platform/linux/sysfs_power_supplies.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>

// The power supplies behind the battery's two Linux backends. Every battery reading asks the
// registry's properties and then the power-source list, and both are built from the same supply
// files; the list takes the look the registry took moments before instead of reading every file
// again. Where sysfs lists no external supply at all, UPower's line-power devices (when it is
// asked and answers) tell whether an adapter is online. The reader remembers which attribute files
// each supply lacks and opens them again only after that supply's driver sent an event or the list
// of supplies changed.
class PowerSupplyReader {
public:
    // How long a look counts as part of the reading that took it.
    static constexpr std::chrono::milliseconds kRecentLook{500};

    explicit PowerSupplyReader(QString sysfsRoot, bool asksUPower = false);

    // A fresh look, kept for one `recent` call that follows within kRecentLook.
    SysfsPowerSupplies::Supplies fresh();
    // The look `fresh` kept, handed out once; else a fresh look.
    SysfsPowerSupplies::Supplies recent();

    // External power from UPower's devices: its line-power devices (kind 1) are the supplies; the
    // first online one is the adapter, described by its native path. Nothing when none is listed.
    static std::optional<SysfsPowerSupplies::ExternalPower> linePower(const QList<QVariantMap>& devices);

    // The kernel told of a change to the supply `name` (a uevent): every reader probes its missing
    // attributes again at its next look.
    static void noteSupplyEvent(const QString& name);

private:
    SysfsPowerSupplies::Supplies look();
    SysfsPowerSupplies::Supplies lookAtFiles();

    QString sysfsRoot_;
    bool asksUPower_;
    // The shortcuts read the battery on their own threads while the monitor reads on the main one;
    // the kept look is the one thing they share.
    std::mutex mutex_;
    std::optional<SysfsPowerSupplies::Supplies> kept_;
    std::chrono::steady_clock::time_point keptAt_;
    // What the looks learned of missing files, and the supply events seen when they learned it.
    // One look at the files at a time, so what one learns the next one uses.
    std::mutex filesMutex_;
    SysfsPowerSupplies::KnownAbsences absences_;
    std::map<QString, quint64> eventsSeen_;
};
