#include "alerts/charge_glow_presenter.h"

#include "settings/alert_settings.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcGlow, "app.brightwell.alerts")
}

ChargeGlowPresenter& ChargeGlowPresenter::shared() {
    static ChargeGlowPresenter* presenter = new ChargeGlowPresenter;
    return *presenter;
}

void ChargeGlowPresenter::present(std::optional<ChargeAnimationStyle> style, bool force) {
    const ChargeAnimationStyle shown =
        style.value_or(AlertSettings::readAnimationStyle(Defaults::standard()));
    plays_ += 1;
    qCInfo(lcGlow, "charge animation %s%s (not drawn on this platform yet)",
           qUtf8Printable(ChargeAnimationStyles::caseName(shown)), force ? " (forced)" : "");
}
