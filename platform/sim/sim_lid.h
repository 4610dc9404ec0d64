#pragma once

#include "platform/lid.h"

#include <memory>

class SimFixtureWatcher;

// The simulated machine's lid, from "lid.json": { "AppleClamshellState": <property value> }
// (true or false, or a number where non-zero means closed). Without the file, or without the
// member, the state cannot be read. Editing the file is the change signal.
class SimLid final : public Lid {
    Q_OBJECT

public:
    static constexpr const char* kLidFile = "lid.json";

    explicit SimLid(QString folder, QObject* parent = nullptr);
    ~SimLid() override;

    std::optional<PropertyValue> clamshellState() override;
    bool watch() override;

private:
    QString folder_;
    std::unique_ptr<SimFixtureWatcher> watcher_;
};
