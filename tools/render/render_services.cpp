#include "tools/render/render_services.h"

#include "battery/battery_monitor.h"
#include "battery/store_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const kHistoryFile = "history.json";
const char* const kHeatLogFile = "heatlog.json";
const char* const kTimelineFile = "timeline.jsonl";

}  // namespace

RenderServices::RenderServices() : copies_(QDir::tempPath() + "/brightwell-render-XXXXXX") {}

RenderServices::~RenderServices() = default;

QString RenderServices::storeCopy(const QString& fileName) {
    // Without a scratch folder the copies go nowhere: the stores then load empty and their writes
    // fail, but never reach the user's files.
    const QString copy = copies_.isValid() ? copies_.filePath(fileName)
                                           : QDir::tempPath() + "/brightwell-render-unavailable/" + fileName;
    if (!copies_.isValid() || QFileInfo::exists(copy)) return copy;
    const QFileInfo original(StoreFile::userFolder() + "/" + fileName);
    // Only a plain file is the user's store; anything else in its place loads as no store.
    if (original.isFile()) QFile::copy(original.filePath(), copy);
    return copy;
}

BatteryMonitor& RenderServices::monitor() {
    if (monitor_) return *monitor_;
    BatteryMonitor::Dependencies dependencies = BatteryMonitor::Dependencies::standard();
    dependencies.events.reset();
    dependencies.store = std::make_unique<HistoryStore>(storeCopy(kHistoryFile));
    dependencies.heatLog = std::make_unique<HeatEventLog>(storeCopy(kHeatLogFile));
    dependencies.timeline = std::make_unique<TimelineStore>(storeCopy(kTimelineFile));
    monitor_ = std::make_unique<BatteryMonitor>(std::move(dependencies));
    return *monitor_;
}
