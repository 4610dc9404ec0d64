#include "alerts/smart_alert_presenter.h"

#include "platform/outside_text.h"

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
                               << "%:" << OutsideText::oneLine(card.title) << "—"
                               << OutsideText::oneLine(card.detail);
}

void SmartAlertPresenter::updateSticky(const std::optional<StickyAlert>& pill) {
    if (!pill) {
        qCInfo(lcAlerts) << "alert pill: none";
        return;
    }
    qCInfo(lcAlerts).noquote() << "alert pill" << StickyAlert::toneName(pill->tone) << pill->percent
                               << "%:" << OutsideText::oneLine(pill->title);
}
