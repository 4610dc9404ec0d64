#include "power/sleep_drain_detective.h"

#include <QJsonArray>

QJsonObject SleepDrainDetective::sessionJson(const Session& session,
                                             const std::function<QJsonValue(Date)>& encodeDate) {
    QJsonArray culprits;
    for (const Culprit& culprit : session.culprits) {
        culprits.append(QJsonObject{
            {"name", culprit.name}, {"heldSeconds", culprit.heldSeconds}, {"assertion", culprit.assertion}});
    }
    return QJsonObject{{"id", session.id.toString(QUuid::WithoutBraces).toUpper()},
                       {"sleepAt", encodeDate(session.sleepAt)},
                       {"wakeAt", encodeDate(session.wakeAt)},
                       {"sleepPercent", session.sleepPercent},
                       {"wakePercent", session.wakePercent},
                       {"pluggedAtSleep", session.pluggedAtSleep},
                       {"pluggedAtWake", session.pluggedAtWake},
                       {"darkWakes", session.darkWakes},
                       {"culprits", culprits}};
}
