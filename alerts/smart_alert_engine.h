#pragma once

#include "alerts/sticky_alert.h"
#include "battery/battery_snapshot.h"
#include "devices/device_level.h"
#include "devices/device_watch.h"
#include "platform/clock.h"
#include "platform/power_sources.h"
#include "settings/smart_alert.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class AlertSettings;
class BatteryMonitor;
class MobileDeviceBridge;
class SerialQueue;
class SignificantEnergy;
struct IOSDevice;

// Turns every battery reading and the device levels into at most one alert card per reading, the
// live pill and the low-battery notification copy, against the alert settings. It knows nothing
// of windows: everything it produces leaves through the five callbacks, which by default go to the
// shared presenter, charge animation and notification mirror. One process-wide instance, never
// freed; tests and the self-test build their own, assign the fields and call the rules directly.
class SmartAlertEngine : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kFullPercent = 100;
    // The Mac is critical at this percent or below …
    static constexpr qint64 kCriticalPercent = 5;
    // … and its critical card re-arms at this percent or above.
    static constexpr qint64 kCriticalRearmPercent = 8;
    // The charge-protection card re-arms this far below the target.
    static constexpr qint64 kChargeRearmMargin = 2;
    // The heat card re-arms this far below the threshold.
    static constexpr double kHeatRearmMarginC = 3;
    // A device pill or card is red at this percent or below.
    static constexpr qint64 kDeviceCriticalPercent = 10;
    // A device warns again once it rose this far above its warn level (or charged).
    static constexpr qint64 kDeviceRearmMargin = 5;
    static constexpr double kDefaultHeatSustainSeconds = 120;

    static SmartAlertEngine& shared();
    // With the default callbacks; no settings, so every rule waits for `settings` or `start`.
    explicit SmartAlertEngine(QObject* parent = nullptr);
    ~SmartAlertEngine() override;

    // --- What the rules read and where their results go; assigned directly by tests ---

    std::function<void(const SmartAlert&)> emit;                        // a card to show
    std::function<void()> onPlugIn;                                     // the charger was plugged in
    std::function<void(const std::optional<StickyAlert>&)> emitSticky;  // the pill now, or none
    std::function<void(const StickyAlert&)> postNotification;           // post the desktop copy
    std::function<void()> clearNotification;                            // remove the copy
    QPointer<AlertSettings> settings;     // while none, every rule returns at once
    QPointer<SignificantEnergy> energy;   // names the heaviest application in the texts
    QPointer<MobileDeviceBridge> bridge;  // kept from the start; no rule reads it
    // A device's warn level (0: never); by default the shared device watch's.
    std::function<qint64(const QString& id)> deviceThreshold;
    // How long the temperature must stay at or above the threshold before the heat card.
    double heatSustainSeconds = kDefaultHeatSustainSeconds;
    // Times the heat spell; the system clock unless a test hands in its own.
    const Clock* clock = &Clock::system();
    // What the system does at a critical battery, as the critical texts tell it; read once by
    // `start` from the platform's power service, none until it answers or where it does not say.
    std::optional<PowerSources::CriticalAction> criticalAction;

    bool isStarted() const { return started_; }
    bool isEpisodeOpen() const { return episode_; }
    const std::optional<StickyAlert>& lastSticky() const { return lastSticky_; }
    const QList<DeviceLevel>& lastLevels() const { return lastLevels_; }

    // Once per process: keeps the settings (and the sampler and bridge weakly), then follows the
    // monitor's readings (a missing one is dropped) and `watch`'s levels, each delivered on a later
    // turn of the main loop with the value it had when published, and the settings' changes, one
    // turn after the change. The current reading and levels come on the next turn. `watch` also
    // asks for a re-evaluation when a warn level changes. Later calls do nothing.
    void start(BatteryMonitor* monitor, AlertSettings* alerts, SignificantEnergy* energy,
               MobileDeviceBridge* bridge, DeviceWatch& watch = DeviceWatch::shared());

    // The battery rules for one reading: the plug-in trigger, at most one card, the episode, the
    // notification copy and the pill.
    void evaluate(const BatterySnapshot& snapshot);
    // After any setting changed: the device rules again, the episode and copy by the new values,
    // and the pill at once. The card rules wait for the next reading.
    void settingsChanged();
    // The device rules for the current levels: at most one card for the devices newly low, the
    // device episodes and the pill.
    void evaluateDevices(const QList<DeviceLevel>& levels);
    // Recomputes the pill (the Mac's first, else the lowest device's) and sends it when changed.
    void refreshSticky();
    // The user closed the pill: it stays away for the rest of its episode (the Mac's comes back
    // once when the episode turns critical).
    void stickyDismissed();
    // One card for the devices that went low together (their names joined, the lowest percent).
    void deviceCard(const QList<DeviceLevel>& newlyLow);
    // Forgets the device's episode; takes its pill down, or turns it green with `level` (charging).
    void endDeviceEpisode(const QString& id, const std::optional<DeviceLevel>& level);

    // --- The texts and records, on given values ---

    // "Put them in the case before they run out." for one pair of AirPods, "Charge it before it
    // runs out." for another single device, "Charge them before they run out." for several.
    static QString deviceDetail(DeviceLevel::Kind kind, qsizetype count);
    // A device's pill: red at 10 % or below, else amber; no minutes.
    static StickyAlert devicePill(const DeviceLevel& level);
    // "<name> at <percent>%".
    static QString deviceTitle(const DeviceLevel& level);
    // The glyph of a device-low warning for an iOS device: "applewatch", "ipad", "ipodtouch" or
    // "iphone", without the generations the device rings show.
    static QString deviceSymbol(const IOSDevice& device);
    // Title and detail of the critical and the low card and pill.
    struct Texts {
        QString title;
        QString detail;
    };
    // The critical detail says what the system will do (sleep, hibernate, shut down) where it says
    // so, else that the computer runs out of power.
    static Texts criticalTexts(const BatterySnapshot& snapshot,
                               std::optional<PowerSources::CriticalAction> action = std::nullopt);
    static Texts lowTexts(const BatterySnapshot& snapshot, const std::optional<QString>& heaviestApp);
    // "Running hot · 41.0°": one decimal, in °F when `fahrenheit`, no unit letter.
    static QString heatTitle(double temperatureC, bool fahrenheit);

private:
    // Whether this reading's plug differs from the last one's, and when it last changed before.
    struct PlugChange {
        bool changed = false;
        std::optional<Date> previous;
    };
    // What a reading meets, before latches and settings switches.
    struct Conditions {
        bool onPower = false;
        bool charge = false;
        bool full = false;
        bool low = false;
        bool critical = false;
        bool atHeat = false;
        double temperatureC = 0;
    };

    void subscribe(BatteryMonitor* monitor, AlertSettings* alerts, DeviceWatch& watch);
    // The steps of `evaluate`, in its order.
    PlugChange notePlug(const BatterySnapshot& snapshot, Date now, const AlertSettings& s);
    static Conditions conditionsOf(const BatterySnapshot& snapshot, const AlertSettings& s);
    void rearmLatches(const Conditions& met, qint64 percent, const AlertSettings& s);
    void prime(const Conditions& met, const AlertSettings& s);
    void raiseFirstDue(const Conditions& met, const BatterySnapshot& snapshot, const AlertSettings& s,
                       const PlugChange& plug, Date now);
    void raiseCard(const SmartAlert& card, const PlugChange& plug, Date now);
    void endEpisode(bool charging, qint64 percent);
    void syncNotification(const BatterySnapshot& snapshot);
    // The Mac's pill for a reading of the open episode: critical once the episode was, else by percent.
    StickyAlert macPill(const BatterySnapshot& snapshot) const;
    std::optional<StickyAlert> wantedPill() const;
    std::optional<QString> heaviestApp() const;
    qint64 warnLevel(const QString& id) const;

    SmartAlert criticalCard(const BatterySnapshot& snapshot) const;
    SmartAlert lowCard(const BatterySnapshot& snapshot) const;
    SmartAlert heatCard(const BatterySnapshot& snapshot, double temperatureC) const;
    static SmartAlert chargeProtectCard(const BatterySnapshot& snapshot);
    static SmartAlert fullCard();

    // Asks the power service for its critical action once, off the main thread.
    void readCriticalAction();

    std::unique_ptr<SerialQueue> actionQueue_;  // made by `start`, for the one read

    // State, in the order the rules name it.
    bool started_ = false;
    bool chargeLatch_ = false;
    bool fullLatch_ = false;
    bool lowLatch_ = false;
    bool critLatch_ = false;
    bool heatLatch_ = false;
    QSet<QString> deviceLatch_;
    QSet<QString> knownDevices_;
    std::map<QString, DeviceLevel> deviceEpisodes_;  // by id, so the lowest ties break by id
    QSet<QString> deviceDismissed_;
    QList<DeviceLevel> lastLevels_;
    bool primed_ = false;
    bool wasPlugged_ = false;
    bool glowPrimed_ = false;
    std::optional<Date> lastPlugChange_;
    std::optional<Date> lastPlay_;
    std::map<AlertKind, Date> lastPlugCard_;  // the plug-re-armed kinds' last cards
    std::optional<Date> hotSince_;
    bool episode_ = false;
    bool stickyDismissed_ = false;
    std::optional<StickyAlert> lastSticky_;
    std::optional<StickyAlert::Tone> notifiedTone_;
    bool episodeCritical_ = false;
    std::optional<BatterySnapshot> lastSnapshot_;
};
