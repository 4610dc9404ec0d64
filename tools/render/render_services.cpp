/*
 * Builds the services of one render on demand and keeps each for the object's lifetime, so
 * repeated calls return the same instance. The file-backed ones open paths from storeCopy, which
 * copies a user's file into the scratch folder at the first request. The arguments of monitor and
 * wideAwake count only at the first call, because later calls return what exists. The references
 * handed out must not outlive this object.
 */
#include "tools/render/render_services.h"

#include "battery/battery_monitor.h"
#include "battery/store_file.h"
#include "devices/bluetooth_scanner.h"
#include "platform/defaults.h"
#include "power/keep_awake.h"
#include "power/significant_energy.h"
#include "power/sleep_control.h"
#include "power/sleep_drain_detective.h"
#include "power/wide_awake.h"
#include "tools/render/film_scenes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const kHistoryFile = "history.json";
const char* const kHeatLogFile = "heatlog.json";
const char* const kTimelineFile = "timeline.jsonl";

// The lid-closed settings a render shows as the user chose them; the armed flag stays behind, so
// no launch recovery starts.
void copyWideAwakeSettings(const Defaults& from, Defaults& to) {
    // Each key is copied only when it has a value, so a setting the user never made stays absent
    // in the suite instead of being stored as a fixed value.
    if (auto mode = from.text(WideAwake::kModeKey)) to.setText(WideAwake::kModeKey, *mode);
    if (auto thermal = from.integer(WideAwake::kThermalKey)) to.setInteger(WideAwake::kThermalKey, *thermal);
    if (auto floor = from.integer(WideAwake::kFloorKey)) to.setInteger(WideAwake::kFloorKey, *floor);
    if (auto backup = from.boolean(WideAwake::kDuringBackupKey))
        to.setBoolean(WideAwake::kDuringBackupKey, *backup);
    if (auto configured = from.boolean(WideAwake::kConfiguredKey))
        to.setBoolean(WideAwake::kConfiguredKey, *configured);
}

}  // namespace

// QTemporaryDir replaces the XXXXXX with random characters, so renders running side by side get
// separate folders.
RenderServices::RenderServices() : copies_(QDir::tempPath() + "/brightwell-render-XXXXXX") {}

RenderServices::~RenderServices() = default;

QString RenderServices::storeCopy(const QString& fileName) {
    // Without a scratch folder the copies go nowhere: the stores then load empty and their writes
    // fail, but never reach the user's files.
    const QString copy = copies_.isValid() ? copies_.filePath(fileName)
                                           : QDir::tempPath() + "/brightwell-render-unavailable/" + fileName;
    // An existing copy is returned as it is: copying again would discard what a store has since
    // written to it.
    if (!copies_.isValid() || QFileInfo::exists(copy)) return copy;
    const QFileInfo original(StoreFile::userFolder() + "/" + fileName);
    // Only a plain file is the user's store; anything else in its place loads as no store.
    if (original.isFile()) QFile::copy(original.filePath(), copy);
    return copy;
}

BatteryMonitor& RenderServices::monitor(const std::optional<BatterySnapshot>& demo) {
    if (monitor_) return *monitor_;
    if (demo) {
        monitor_ = FilmScenes::demoMonitor(*demo, std::make_unique<HistoryStore>(storeCopy(kHistoryFile)),
                                           std::make_unique<HeatEventLog>(storeCopy(kHeatLogFile)),
                                           std::make_unique<TimelineStore>(storeCopy(kTimelineFile)));
        return *monitor_;
    }
    BatteryMonitor::Dependencies dependencies = BatteryMonitor::Dependencies::standard();
    // The replacements go in before construction, because the monitor reads the battery as it is
    // built and would otherwise do so with the standard events and stores.
    dependencies.events.reset();
    dependencies.store = std::make_unique<HistoryStore>(storeCopy(kHistoryFile));
    dependencies.heatLog = std::make_unique<HeatEventLog>(storeCopy(kHeatLogFile));
    dependencies.timeline = std::make_unique<TimelineStore>(storeCopy(kTimelineFile));
    monitor_ = std::make_unique<BatteryMonitor>(std::move(dependencies));
    return *monitor_;
}

KeepAwake& RenderServices::keepAwake() {
    if (!keepAwake_) keepAwake_ = std::make_unique<KeepAwake>();
    return *keepAwake_;
}

WideAwake& RenderServices::wideAwake(bool running) {
    if (wideAwake_) return *wideAwake_;
    // The suite persists between processes, so it is emptied first; otherwise settings left by an
    // earlier render would mix with the ones copied now.
    Defaults::removePersistentDomain(QString::fromLatin1(kWideAwakeSuite));
    Defaults suite = Defaults::suite(QString::fromLatin1(kWideAwakeSuite));
    if (!running) copyWideAwakeSettings(Defaults::standard(), suite);
    // An absent mode compares unequal to the text and so counts as automatic.
    const bool automatic = suite.text(WideAwake::kModeKey) != QStringLiteral("interactive");
    sleepSwitch_ = std::make_shared<MockSleepControl>(running || automatic, false);
    // The local pointer lets the callback share ownership of the switch without capturing `this`.
    std::shared_ptr<MockSleepControl> sleepSwitch = sleepSwitch_;
    wideAwake_ = std::make_unique<WideAwake>(
        suite, [sleepSwitch](WideAwake::Mode) { return sleepSwitch; },
        [] {
            return std::optional<WideAwake::Reading>(
                WideAwake::Reading{kWideAwakeTemperatureC, kWideAwakePercent});
        });
    // No one is asked, and the display is left as it is.
    wideAwake_->canTakeUnattended = [] { return true; };
    wideAwake_->dimDisplay = [] {};
    // Started only once configure has accepted the mode; if it refuses, the service is still
    // returned, but without this start.
    if (running && wideAwake_->configure(WideAwake::Mode::interactive)) wideAwake_->start(0);
    return *wideAwake_;
}

SleepDrainDetective& RenderServices::sleepDrain() {
    if (!sleepDrain_) {
        sleepDrain_ = std::make_unique<SleepDrainDetective>(
            storeCopy(QString::fromLatin1(SleepDrainDetective::kFileName)), Defaults::standard());
    }
    return *sleepDrain_;
}

SignificantEnergy& RenderServices::energy() {
    if (!energy_) energy_ = std::make_unique<SignificantEnergy>();
    return *energy_;
}

BluetoothScanner& RenderServices::bluetooth() {
    if (!bluetooth_) bluetooth_ = std::make_unique<BluetoothScanner>();
    return *bluetooth_;
}
