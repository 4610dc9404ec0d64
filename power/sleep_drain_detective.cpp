#include "power/sleep_drain_detective.h"

#include "battery/battery_monitor.h"
#include "battery/store_file.h"
#include "settings/alert_settings.h"

#include <QJsonArray>

SleepDrainDetective::SleepDrainDetective(const QString& filePath, Defaults defaults, QObject* parent)
    : QObject(parent),
      filePath_(filePath.isEmpty() ? StoreFile::defaultPath(QString::fromLatin1(kFileName)) : filePath),
      defaults_(std::move(defaults)) {}

void SleepDrainDetective::start(AlertSettings* alerts, BatteryMonitor* monitor) {
    if (started_) return;
    started_ = true;
    alerts_ = alerts;
    monitor_ = monitor;
}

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
