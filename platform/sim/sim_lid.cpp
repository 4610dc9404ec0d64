/*
 * Reads the lid's state from its fixture file at each question and forwards edits of that file as
 * the lid's change signal. The first watch() call makes the watcher, so no edit is signalled
 * before it.
 */
#include "platform/sim/sim_lid.h"

#include "platform/sim/sim_fixture.h"
#include "platform/sim/sim_fixture_watcher.h"
#include "platform/sim/sim_property_json.h"

SimLid::SimLid(QString folder, QObject* parent) : Lid(parent), folder_(std::move(folder)) {}

SimLid::~SimLid() = default;

std::optional<PropertyValue> SimLid::clamshellState() {
    const auto file = SimFixture::readObject(folder_, kLidFile);
    if (!file || !file->contains("AppleClamshellState")) return std::nullopt;
    return SimPropertyJson::toProperty(file->value("AppleClamshellState"));
}

bool SimLid::watch() {
    // Later calls keep the one watcher, so an edit is not signalled twice.
    if (!watcher_) {
        watcher_ = std::make_unique<SimFixtureWatcher>(folder_, QStringList{kLidFile});
        connect(watcher_.get(), &SimFixtureWatcher::fileChanged, this, &Lid::changed);
    }
    return watcher_->isWatching();
}
