#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AlertSettings;
class BatteryMonitor;
class MobileDeviceBridge;
class SignificantEnergy;
struct IOSDevice;

// Evaluates every battery reading and the device levels against the alert settings and hands at
// most one card to the presenter. One process-wide instance, never freed. The rules come with the
// alerts work; for now starting only records what it will follow.
class SmartAlertEngine : public QObject {
    Q_OBJECT

public:
    static SmartAlertEngine& shared();
    using QObject::QObject;

    bool isStarted() const { return started_; }

    // Once per process follows the monitor's readings, the device levels and the settings; later
    // calls do nothing.
    void start(BatteryMonitor* monitor, AlertSettings* alerts, SignificantEnergy* energy,
               MobileDeviceBridge* bridge);

    // The glyph of a device-low warning for an iOS device: "applewatch", "ipad", "ipodtouch" or
    // "iphone", without the generations the device rings show.
    static QString deviceSymbol(const IOSDevice& device);

private:
    QPointer<BatteryMonitor> monitor_;
    QPointer<AlertSettings> alerts_;
    QPointer<SignificantEnergy> energy_;
    QPointer<MobileDeviceBridge> bridge_;
    bool started_ = false;
};
