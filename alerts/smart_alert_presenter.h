#pragma once

#include "settings/smart_alert.h"

// Where every producer's alert cards go. Until the island exists, a presented card is written to
// the alerts log; the island will take the cards from here.
class SmartAlertPresenter {
public:
    static SmartAlertPresenter& shared();

    // Queues one card. Never fails.
    void present(const SmartAlert& card);

private:
    SmartAlertPresenter() = default;
};
