/*
 * Gives WideAwake tests a controller whose surroundings they set by hand. The callbacks that
 * make() wires in look at the rig's members each time they are called, so a test can change
 * reading, control or probe halfway through. They hold the rig's address, so it must outlive the
 * controller and stay where it is.
 */
#pragma once

#include "platform/manual_scheduler.h"
#include "power/stay_awake_fakes.h"
#include "power/wide_awake.h"

#include <QUuid>

using Mode = WideAwake::Mode;
using Reason = WideAwake::EndReason;
using Reading = WideAwake::Reading;

// A controller on a scratch store, a mock control, a scripted battery and a fake clock; cards and
// display sleeps are collected.
struct WideAwakeRig {
    ManualClock clock{Date{800000000}};
    ManualUptime uptime;
    ManualScheduler scheduler{clock, uptime};
    Defaults store = Defaults::suite("test.wideawake." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::shared_ptr<MockSleepControl> control = std::make_shared<MockSleepControl>(true, false);
    std::optional<Reading> reading = Reading{30.0, 80};
    QList<SmartAlert> cards;
    int displaySleeps = 0;
    bool probe = true;

    ~WideAwakeRig() { store.removePersistentDomain(); }

    std::unique_ptr<WideAwake> make(WideAwake::ControlProvider provider = {}) {
        // Without a provider of its own, a test gets the same mock for every mode.
        if (!provider) provider = [this](Mode) { return control; };
        auto wideAwake = std::make_unique<WideAwake>(
            store, provider, [this] { return reading; }, scheduler, clock);
        wideAwake->emit = [this](const SmartAlert& card) { cards.append(card); };
        wideAwake->dimDisplay = [this] { ++displaySleeps; };
        wideAwake->canTakeUnattended = [this] { return probe; };
        return wideAwake;
    }
};

// A control that can never disable sleep.
class RefusingControl final : public SleepControl {
public:
    bool clearsUnattended() const override { return true; }
    // Switching sleep off fails and allowing it succeeds, which agrees with a read-back that is
    // always false.
    bool setSleepDisabled(bool disabled) override { return !disabled; }
    bool readSleepDisabled() override { return false; }
};
