#pragma once

#include "battery/battery_snapshot.h"
#include "settings/charge_animation_style.h"

#include <functional>
#include <optional>

// Plays the charge animation around the screen when the charger is plugged in. One process-wide
// instance, never freed. Until the animation is drawn on this platform, a play is written to the
// alerts log instead.
class ChargeGlowPresenter {
public:
    static ChargeGlowPresenter& shared();

    // The current battery reading, read when it draws; empty until the service container sets it.
    std::function<std::optional<BatterySnapshot>()> snapshot;
    // Plays written so far (for tests and the self-test).
    qint64 plays() const { return plays_; }

    // Shows the animation once; no style takes the one of the alert settings; `force` plays it also
    // where its own conditions would hold it back.
    void present(std::optional<ChargeAnimationStyle> style, bool force);

private:
    ChargeGlowPresenter() = default;
    qint64 plays_ = 0;
};
