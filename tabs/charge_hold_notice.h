#pragma once

#include "battery/battery_snapshot.h"
#include "platform/date.h"
#include "platform/settings_link.h"
#include "ui/card_background.h"

#include <functional>
#include <optional>

// The notice that the machine is plugged in but the system holds the charge where it is, with a
// "Battery Settings…" link into the system's battery settings (left out where the desktop has no
// such pane). It shows nothing of its own: the Mac tab decides when it is there.
class ChargeHoldNotice : public CardBackground {
    Q_OBJECT

public:
    static constexpr double kCornerRadius = 12;
    static constexpr double kPadding = 10;
    static constexpr double kSpacing = 9;
    static constexpr double kTextSpacing = 2;
    static constexpr double kSymbolPixelSize = 15;
    static constexpr double kButtonTopPadding = 1;

    // `link`: where "Battery Settings…" leads; `open` opens it (by default through the desktop).
    explicit ChargeHoldNotice(std::optional<SettingsLink> link, QWidget* parent = nullptr);

    // Whether the notice shows: a reading held at its limit, plugged in since a known time at
    // least 20 s ago.
    static bool shows(const std::optional<BatterySnapshot>& snapshot, std::optional<Date> pluggedInSince,
                      Date now);
    // Opens a settings link: a link through the desktop, a program started on its own.
    static void openThroughDesktop(const SettingsLink& link);

    // Opens the link; by default through the desktop.
    std::function<void(const SettingsLink&)> open;
    // The button's action: opens the link, when there is one.
    void activateLink();

private:
    std::optional<SettingsLink> link_;
};
