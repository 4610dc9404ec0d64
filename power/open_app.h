#pragma once

#include "platform/date.h"

#include <QString>

#include <optional>

// One running application as the Apps tab lists it, with the energy it has used.
struct OpenApp {
    qint32 pid = 0;  // the record's identity in lists
    QString name;    // as the system names it; "App" when it has no name
    // The icon theme's name of its icon, or an absolute path to a picture; empty without one.
    QString iconName;
    std::optional<Date> launchDate;
    // Energy used so far, in Wh; nothing when it cannot be measured or reads zero.
    std::optional<double> energyWh;
    bool isSelf = false;    // this program's own process
    bool isFinder = false;  // the desktop's file manager (the default application for folders)

    // The list animates on changes of these: the pid, the energy and the launch time. The name,
    // icon and flags take no part.
    bool operator==(const OpenApp& other) const {
        return pid == other.pid && energyWh == other.energyWh && launchDate == other.launchDate;
    }
};
