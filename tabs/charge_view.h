#pragma once

#include "insights/charging_coach.h"
#include "settings/smart_alert.h"
#include "ui/dynamic_color.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AlertSettings;
class BatteryMonitor;
class NotificationMirror;
class PanelProminentButton;
class PanelSwitch;
class PowerSymbol;
class ChargerLineView;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class SmartAlertRows;

// The panel's Power tab: the smart alerts' master switch, the card of alert rows (dimmed and
// inert while the master switch is off), a button that sends a test alert to the island, and a
// card that describes the connected charger. Every control writes its setting at once; the tab
// starts no work of its own.
class ChargeView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSpacing = 12;
    static constexpr double kHeaderSpacing = 9;
    static constexpr double kBellPointSize = 15;
    static constexpr double kCardCornerRadius = 12;
    static constexpr double kCardVerticalPadding = 4;
    static constexpr double kChargerPadding = 12;
    static constexpr double kChargerSpacing = 8;
    static constexpr double kPlugPointSize = 13;

    // `alerts`, `notifications` and `monitor` must outlive the view; `active` is whether the panel
    // is open on this tab (changes of the master switch animate only then).
    ChargeView(AlertSettings* alerts, NotificationMirror* notifications, BatteryMonitor* monitor, bool active,
               DynamicColor green, QWidget* parent = nullptr);

    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }

    // The test button's action: one card for the charge target, to the island.
    void sendTestAlert();
    // Where the test card goes (by default the shared island presenter).
    void setPresent(std::function<void(const SmartAlert&)> present) { present_ = std::move(present); }

    // The charger line for the monitor's current reading.
    ChargingSpeed chargerLine() const;

    PanelSwitch* masterSwitch() const { return master_; }
    QWidget* alertCard() const { return alertCard_; }
    SmartAlertRows* rows() const { return rows_; }
    PanelProminentButton* testButton() const { return testButton_; }
    ChargerLineView* chargerLineView() const { return chargerLineView_; }
    PowerSymbol* plug() const { return plug_; }
    // The alert card's opacity as drawn now, and whether a change of it is running.
    double alertCardOpacity() const;
    bool isDimming() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeAlertCard();
    QWidget* makeChargerCard();
    void followSettings();
    void applyDimming(bool animated);
    void updateCharger();

    QPointer<AlertSettings> alerts_;
    QPointer<NotificationMirror> notifications_;
    QPointer<BatteryMonitor> monitor_;
    bool active_ = false;
    DynamicColor green_;
    std::function<void(const SmartAlert&)> present_;

    PanelSwitch* master_ = nullptr;
    QWidget* alertCard_ = nullptr;
    QGraphicsOpacityEffect* dimming_ = nullptr;
    QPointer<QPropertyAnimation> dimmingAnimation_;
    bool dimmed_ = false;
    SmartAlertRows* rows_ = nullptr;
    PanelProminentButton* testButton_ = nullptr;
    PowerSymbol* plug_ = nullptr;
    ChargerLineView* chargerLineView_ = nullptr;
};
