#pragma once

#include "alerts/sticky_alert.h"
#include "settings/smart_alert.h"

#include <optional>

// Where every producer's alert cards and the alert engine's live pill go. Until the island exists,
// a presented card or pill is written to the alerts log; the island will take them from here.
class SmartAlertPresenter {
public:
    static SmartAlertPresenter& shared();

    // Queues one card. Never fails.
    void present(const SmartAlert& card);
    // The live pill to show now, or none to take it down. Never fails.
    void updateSticky(const std::optional<StickyAlert>& pill);

private:
    SmartAlertPresenter() = default;
};
