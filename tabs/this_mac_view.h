#pragma once

#include "devices/devices_overview_card.h"
#include "platform/clock.h"
#include "platform/defaults.h"
#include "platform/settings_link.h"
#include "power/sleep_drain_detective.h"
#include "tabs/hero_glow_rules.h"
#include "tabs/keep_awake_card.h"
#include "tabs/mac_hero_card.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class BatteryDetailsCard;
class BatteryMonitor;
class BluetoothScanner;
class ChargeHoldNotice;
class DeviceWatch;
class DevicesOverviewCardView;
class KeepAwake;
class MacHeaderRow;
class MotionPreference;
class SignificantEnergy;
class SignificantEnergyCard;
class SystemFactsCard;
class WhileAwayCard;
class WideAwake;

// The panel's Mac tab. On a machine with a battery: the status header, the hero with the live
// power lines, the charging-on-hold notice when it applies, the Keep Awake card, the devices card
// or else the energy card, the "While you were away" card when it applies, and the battery
// details. Without a battery: a short explanation, the Keep Awake card and the machine's facts.
// It owns no timers; it redraws when what it reads publishes.
class ThisMacView : public QWidget {
    Q_OBJECT

public:
    // What the tab reads. Any service may be missing: its sections then show as empty.
    struct Services {
        QPointer<BatteryMonitor> monitor;
        QPointer<SignificantEnergy> energy;
        QPointer<KeepAwake> keepAwake;
        QPointer<WideAwake> wideAwake;
        QPointer<SleepDrainDetective> sleep;
        QPointer<BluetoothScanner> bluetooth;
        QPointer<DeviceWatch> watch;         // the application's device watch
        MotionPreference* motion = nullptr;  // none: motion allowed
        std::optional<SettingsLink> batterySettings;
        Defaults defaults = Defaults::standard();  // keeps "batteryDetailsExpanded"
        const Clock* clock = nullptr;              // none: the system's
    };

    static constexpr double kSpacing = 10;
    static constexpr double kNoBatterySpacing = 14;
    static constexpr double kNoBatteryPadding = 12;
    // A reading younger than this is still current when the page is shown.
    static constexpr double kCurrentReadingSeconds = 0.25;
    static constexpr const char* kOpenDevicesTabNotification = "app.brightwell.openDevicesTab";
    // What a computer without a battery is told, here and wherever else it meets its battery.
    static QString noBatteryTitle();
    static QString noBatteryText();

    ThisMacView(Services services, bool popoverOpen, QWidget* parent = nullptr);
    ~ThisMacView() override;

    bool popoverOpen() const { return popoverOpen_; }
    // The panel opens (true) or closes (false) on this page.
    void setPopoverOpen(bool open);
    bool showDetails() const { return showDetails_; }
    // Flips the details open or closed, keeps the choice and, on opening, brings the card's end
    // into view.
    void toggleDetails();
    bool breathe() const { return breathe_; }
    void updateBreathing();
    bool hasBatteryLayout() const { return hasBattery_; }

    // --- The rules, on given values ---
    // The details start open when left open, and always in the render modes that ask for them.
    static bool initialShowDetails(std::optional<bool> stored, bool renderDetailsOpen);
    // The slot shows the devices card for these items, the energy card for none.
    static bool slotShowsDevices(const QList<DevicesOverviewCard::Item>& items) { return !items.isEmpty(); }

    // The sections, for tests and the self-test (null where a layout has none).
    MacHeaderRow* header() const { return header_; }
    MacHeroCard* hero() const { return hero_; }
    ChargeHoldNotice* holdNotice() const { return notice_; }
    KeepAwakeCard* keepAwakeCard() const { return keepAwakeCard_; }
    SignificantEnergyCard* energyCard() const { return energyCard_; }
    DevicesOverviewCardView* devicesCard() const { return devicesCard_; }
    WhileAwayCard* whileAwayCard() const { return whileAway_; }
    BatteryDetailsCard* detailsCard() const { return details_; }
    SystemFactsCard* factsCard() const { return facts_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildBatteryLayout();
    void buildNoBatteryLayout();
    void rebuild();
    void refresh();
    void refreshSlot();
    void setShowDetails(bool show, bool store);
    // The hero's edge line for the reading, Reduce Motion and `breathe`.
    void updateEdge();
    HeroGlow::Conditions glowConditions() const;
    // Asks the preference (a file read on the simulated laptop); reduceMotion_ keeps the answer.
    bool readReduceMotion() const;
    Date now() const;

    Services services_;
    bool popoverOpen_;
    bool hasBattery_;
    bool showDetails_ = false;
    bool breathe_ = false;
    std::optional<bool> lastCharging_;
    // Reduce Motion as last read: at construction, and again each time the preference changes.
    bool reduceMotion_;
    // When the page last read everything it shows.
    std::optional<Date> readAt_;

    MacHeaderRow* header_ = nullptr;
    MacHeroCard* hero_ = nullptr;
    ChargeHoldNotice* notice_ = nullptr;
    KeepAwakeCard* keepAwakeCard_ = nullptr;
    SignificantEnergyCard* energyCard_ = nullptr;
    DevicesOverviewCardView* devicesCard_ = nullptr;
    QWidget* slot_ = nullptr;
    WhileAwayCard* whileAway_ = nullptr;
    BatteryDetailsCard* details_ = nullptr;
    SystemFactsCard* facts_ = nullptr;
};
