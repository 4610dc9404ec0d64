#pragma once

#include "devices/devices_view.h"
#include "platform/clock.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class AirPodsBroadcastListener;
class AlertSettings;
class BluetoothScanner;
class DeviceScanner;
class DeviceWatch;
class MobileDeviceBridge;
class QVBoxLayout;
class IOSDeviceCard;

// The panel's Devices tab: one column of the iPhones, iPads and watches the bridge reads (else the
// devices seen on USB, else a hint to connect one), the Bluetooth accessories and the AirPods heard
// over the air, and the card that switches AirPods listening. It starts no work of its own: it
// redraws whenever a source publishes. It changes state in two places only: the listening switch
// and each device's warn level. While it is not active (not on screen in the open panel) it draws
// no spinner and runs no timer; while active its cards' age lines are redrawn every 30 s.
class DevicesTabView : public QWidget {
    Q_OBJECT

public:
    // How often the age lines are redrawn while the tab is active.
    static constexpr int kAgeRedrawMs = 30000;

    // What the tab reads. Any of them may be missing: its part then shows as empty. The listener is
    // always the watch's own.
    struct Sources {
        QPointer<MobileDeviceBridge> bridge;
        QPointer<DeviceScanner> scanner;
        QPointer<BluetoothScanner> bluetooth;
        QPointer<DeviceWatch> watch;
        QPointer<AirPodsBroadcastListener> listener;
        QPointer<AlertSettings> alerts;
    };

    DevicesTabView(const Sources& sources, bool active, const Clock& clock = Clock::system(),
                   QWidget* parent = nullptr);
    ~DevicesTabView() override;

    const Sources& sources() const { return sources_; }
    bool isActive() const { return active_; }
    void setActive(bool active);
    // Whether the age lines' redraw runs (only while active and a card has a read time).
    bool isAgeTimerRunning() const { return ageTimer_.isActive(); }

    // Builds the column afresh from the sources now (a publish schedules it for the next turn of
    // the main loop, so a control is never deleted while it runs).
    void rebuild();
    // Redraws the cards' age lines for the current time.
    void refreshAges();

    // Opens the desktop's Bluetooth settings; nothing where there are none.
    static void openBluetoothSettings();

private:
    void scheduleRebuild();
    void clearColumn();
    void updateAgeTimer();
    QWidget* header(const QString& text);
    void addDeviceBlock();
    void addAccessorySections();
    void addBluetoothRows();
    QWidget* usbRow(const QString& name);
    QWidget* emptyState();
    QWidget* accessoryRow(const BTDevice& device);
    QWidget* airPodsRow(const AirPodsReading& reading);
    QWidget* airPodsCard(bool hasAirPodsRows);
    QWidget* accessNotice();
    // The warn control for a device id, or nothing while device warnings are off.
    QWidget* warnControl(const QString& id);
    QWidget* chipsRow(const QList<DevicesView::LevelChip>& chips);

    Sources sources_;
    bool active_;
    const Clock& clock_;
    QVBoxLayout* column_ = nullptr;
    QList<IOSDeviceCard*> cards_;
    QTimer ageTimer_;
    bool rebuildQueued_ = false;

    friend class IOSDeviceCard;
};
