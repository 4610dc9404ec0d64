#pragma once

#include "battery/battery_snapshot.h"
#include "devices/bt_device.h"
#include "devices/device_level.h"
#include "platform/date.h"
#include "ui/dynamic_color.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class RenderServices;

// "--rendermac out [awake] [battery] [appearance]": the panel's Mac tab with every service it
// reads, drawn into one PNG. Optional words put a demo battery reading, a stay-awake mode, two demo
// accessories ("--accessories") and three demo devices ("--devices") into the picture.
namespace MacRender {

// The battery word: a whole percent, alone (on battery) or with ":1" (charging) or ":hold"
// (plugged in and held).
struct BatteryWord {
    enum class State { onBattery, charging, held };
    qint64 percent = 0;
    State state = State::onBattery;

    bool operator==(const BatteryWord&) const = default;
};

// Nothing (the live battery is drawn) for no word, an empty one, one whose part before the first
// ":" is not a whole number, or a percent outside 0-100.
std::optional<BatteryWord> parseBatteryWord(const std::optional<QString>& word);
// The demo reading of a battery word at `now`.
BatterySnapshot demoSnapshot(const BatteryWord& word, Date now);
QList<BTDevice> demoAccessories();
QList<DeviceLevel> demoLevels(Date now);

enum class AwakeWord { none, screen, lidClosed };
AwakeWord parseAwakeWord(const std::optional<QString>& word);
// Light only for "light".
Appearance parseAppearanceWord(const std::optional<QString>& word);

struct Options {
    AwakeWord awake = AwakeWord::none;
    std::optional<BatteryWord> battery;
    Appearance appearance = Appearance::Dark;
    bool accessories = false;
    bool devices = false;
};
Options options(const std::optional<QString>& awake, const std::optional<QString>& battery,
                const std::optional<QString>& appearance, const QStringList& commandLine);

// The Mac tab drawn on `services` as the options ask, at scale 2.
QImage macImage(RenderServices& services, const Options& options, Date now);

// The command: draws, writes `path`, prints "rendered (400.0, H) -> path" (or "render failed")
// and ends the process.
[[noreturn]] void renderMacTab(const QString& path, const std::optional<QString>& awake,
                               const std::optional<QString>& battery,
                               const std::optional<QString>& appearance);

}  // namespace MacRender
