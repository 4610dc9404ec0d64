#pragma once

#include "devices/airpods_reading.h"
#include "devices/bt_device.h"
#include "devices/ios_device.h"
#include "devices/usb_device.h"
#include "platform/date.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

// The rules of the panel's Devices tab: what its column holds and every text, symbol and colour
// role its rows show, as functions of values. The tab's view draws them; the Mac tab's devices card
// and the self-test share the texts.
class DevicesView {
public:
    // The Devices tab shows a reading's age only from this age on.
    static constexpr double kAgeLineSeconds = 120;
    // An iOS reading or an AirPods reading this old or older is drawn faded …
    static constexpr double kStaleSeconds = 1800;
    // … at this opacity.
    static constexpr double kStaleOpacity = 0.55;
    // A case level heard this long ago or longer is dimmed.
    static constexpr double kCaseDimSeconds = 120;
    // Below this magnitude the battery's power reads "Idle".
    static constexpr double kIdleWatts = 0.05;
    // A level at or below this is red; at or below the next, amber.
    static constexpr qint64 kRedPercent = 10;
    static constexpr qint64 kAmberPercent = 20;
    // The warn levels the control offers, in order; 0 means no warning.
    static constexpr std::array<qint64, 6> kWarnChoices = {0, 10, 15, 20, 30, 50};

    // The colour a level's figure takes: secondary when dimmed; red at 10 or less, amber from 11 to
    // 20, primary above.
    enum class LevelTone { primary, amber, red, secondary };
    static LevelTone levelTone(qint64 percent, bool dimmed = false);

    // --- The column ---

    // "iPhone, iPad & Apple Watch" when the bridge lists a watch (by its model), else "iPhone & iPad".
    static QString deviceHeader(const QList<IOSDevice>& bridgeDevices);
    // What stands under that header: the bridge's cards; else the USB rows with their note; else the
    // empty state.
    enum class DeviceBlock { iosCards, usbRows, empty };
    static DeviceBlock deviceBlock(const QList<IOSDevice>& bridgeDevices, const QList<USBDevice>& usbDevices);
    // The AirPods that get a row of their own: none while listening is off; else the listener's
    // readings whose name no accessory has exactly, sorted by name.
    static QList<AirPodsReading> airPodsRows(bool listening, const QList<BTDevice>& accessories,
                                             const QMap<QString, AirPodsReading>& readings);
    // What the AirPods card shows under its switch.
    enum class AirPodsCardNote { none, accessNotice, listeningNote };
    static AirPodsCardNote airPodsCardNote(bool listening, bool authorized, bool hasAirPodsRows,
                                           const QList<BTDevice>& accessories);
    // The symbol of a device seen on USB, by its name and model.
    static QString mobileSymbol(const QString& name, const std::optional<QString>& model);

    // --- The iOS device card ---

    // The reading's age in seconds; 0 without a read time.
    static double readingAge(const IOSDevice& device, Date now);
    static bool isStale(double ageSeconds) { return ageSeconds >= kStaleSeconds; }
    // "63%": the large percent.
    static QString percentText(qint64 percent);
    // A level as it shows: "63%", or "≈55%" for a figure that stands for a reported level word.
    static QString levelText(qint64 percent, bool approximate);
    // What the device is and how it is connected: "iPhone · iOS 17.2 · Wi-Fi", "watchOS 10.1 · via P".
    static QString deviceSubtitle(const IOSDevice& device);
    // One row of the diagnostics table.
    struct DetailRow {
        QString label;
        QString value;
        bool operator==(const DetailRow&) const = default;
    };
    // Health, cycle count, capacity, temperature and power, each only when known.
    static QList<DetailRow> detailRows(const IOSDevice& device);
    // "Updated 10m ago": the whole minutes of the age, never fewer than one.
    static QString updatedAgoText(double seconds);
    // The age line of a reading: none without a read time or while it is under 120 s old.
    static std::optional<QString> ageLine(std::optional<Date> readAt, Date now);
    // "Idle" below 0.05 W either way; else "Charging 5.3 W" or "Discharging 2.4 W" (power into the
    // battery is positive), one decimal in the current locale.
    static QString powerText(double watts);

    // --- Bluetooth and AirPods rows ---

    // One small labelled level of a row ("L 40%").
    struct LevelChip {
        std::optional<QString> label;
        bool charging = false;
        qint64 percent = 0;
        bool dimmed = false;
        QString help;  // hover help, plain text; empty for none
        bool approximate = false;  // the figure stands for a level word
        bool operator==(const LevelChip&) const = default;
    };
    // The symbol drawn for an accessory, by its kind (headphones also by their name).
    static QString accessorySymbol(const BTDevice& device);
    // The accessory's ring: its battery, else the lower of its buds that are known.
    static std::optional<qint64> accessoryPercent(const BTDevice& device);
    // The accessories of one bus, in the scanner's order: the Devices tab lists Bluetooth, USB and
    // any other bus under headers of their own.
    static QList<BTDevice> accessoriesOn(const QList<BTDevice>& accessories, BTDevice::Bus bus);
    // L, R and Case when known, then the battery unlabelled when there is no left bud (approximate,
    // with a help line saying so, where it stands for a level word).
    static QList<LevelChip> accessoryChips(const BTDevice& device);
    // The id a warn level of AirPods is kept under: "airpods:" and the name.
    static QString airPodsWarnID(const QString& name);
    // Whether an accessory row carries the warn control: headphones while AirPods listening is on.
    static bool accessoryShowsWarnControl(const BTDevice& device, bool listening);
    // The ring's symbol of an AirPods reading: Max, Pro or plain AirPods.
    static QString airPodsSymbol(const AirPodsReading& reading);
    // The single battery, L and R, then the case (dimmed, with its age as help, from 120 s).
    static QList<LevelChip> airPodsChips(const AirPodsReading& reading, Date now);
    // The levels in words, for assistive tools: "L 40%, R 90%, Case 15%" (a bud that charges says so).
    static QString chipsDescription(const QList<LevelChip>& chips);
    // "Seen just now" under a minute, else "Seen 5m ago".
    static QString seenText(double seconds);

    // --- The warning-level control ---

    // How the control shows: not at all unless device warnings are on; as its label alone in a
    // picture drawn by the render modes; else as the label that opens the menu.
    enum class WarnControlForm { hidden, labelOnly, menu };
    static WarnControlForm warnControlForm(bool alertsEnabled, bool deviceLowEnabled, bool renderingImage);
    // "Never" for 0, else "20%".
    static QString warnLevelText(qint64 percent);
    // "bell", or "bell.slash" for a device that never warns.
    static QString warnSymbol(qint64 percent);
    // "Warns at 20%", or "No low-battery warning".
    static QString warnHelpText(qint64 percent);
};
