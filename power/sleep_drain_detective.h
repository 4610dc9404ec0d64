#pragma once

#include "platform/date.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

// Records what every system sleep cost the battery. For now it holds the records that the
// Mac tab, the Insights tab and the data export read.
class SleepDrainDetective {
public:
    // Who held the machine awake during a sleep.
    struct Culprit {
        QString name;            // the process's display name
        double heldSeconds = 0;  // never more than the sleep's length
        QString assertion;       // the name the process gave its power assertion

        bool operator==(const Culprit&) const = default;
    };

    // One recorded sleep.
    struct Session {
        QUuid id;
        Date sleepAt;
        Date wakeAt;
        qint64 sleepPercent = 0;
        qint64 wakePercent = 0;
        bool pluggedAtSleep = false;
        bool pluggedAtWake = false;
        qint64 darkWakes = 0;
        QList<Culprit> culprits;  // at most three, longest held first

        bool operator==(const Session&) const = default;
    };

    // A session as a JSON object with its stored keys; dates as `encodeDate` writes them (seconds
    // since 2001 in the store, ISO 8601 text in the data export).
    static QJsonObject sessionJson(const Session& session, const std::function<QJsonValue(Date)>& encodeDate);
};
