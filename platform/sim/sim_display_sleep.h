#pragma once

#include "platform/display_sleep.h"

#include <QString>

// The simulated display: "display.json" of the fixture, `{ "asleep": <Boolean> }`, read at each
// question. No file or no member: awake.
class SimDisplaySleep final : public DisplaySleep {
public:
    explicit SimDisplaySleep(QString folder) : folder_(std::move(folder)) {}
    bool isAsleep() override;

private:
    QString folder_;
};
