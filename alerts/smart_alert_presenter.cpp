#include "alerts/smart_alert_presenter.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcAlerts, "app.brightwell.alerts")
}

SmartAlertPresenter& SmartAlertPresenter::shared() {
    static SmartAlertPresenter presenter;
    return presenter;
}

void SmartAlertPresenter::present(const SmartAlert& card) {
    qCInfo(lcAlerts).noquote() << "alert card" << AlertKinds::caseName(card.kind) << card.percent
                               << "%:" << card.title << "—" << card.detail;
}
