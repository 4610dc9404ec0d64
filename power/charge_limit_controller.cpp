/*
 * Loads the charge-limit settings when constructed and stores each again as its setter runs. A
 * setter updates the member first, then the store, then calls updateStatus, so a slot connected to
 * changed already reads the new value. The mode is stored as text, so modeName and modeNamed must
 * stay inverses.
 */
#include "power/charge_limit_controller.h"

#include "platform/platform.h"

namespace {

// These spellings are what gets stored: with kSailingName altered, a saved "Sailing" would load as
// limit.
constexpr const char* kOffName = "Off";
constexpr const char* kLimitName = "Limit";
constexpr const char* kSailingName = "Sailing";

}  // namespace

ChargeLimitController::ChargeLimitController(QObject* parent)
    : ChargeLimitController(Defaults::standard(), Platform::smcClient(), parent) {}

ChargeLimitController::ChargeLimitController(Defaults defaults, SmcClient& smc, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)), smc_(std::make_unique<SMCService>(smc)) {
    enabled_ = defaults_.boolean(kEnabledKey).value_or(false);
    limitPercent_ = defaults_.integer(kPercentKey).value_or(kDefaultLimitPercent);
    mode_ = modeNamed(defaults_.text(kModeKey));
    smcAvailable_ = smc_->isAvailable();
    // The signal fires before a caller has the object to connect to, so the initial state must be
    // read through the getters.
    updateStatus();
}

ChargeLimitController::~ChargeLimitController() = default;

void ChargeLimitController::setEnabled(bool enabled) {
    enabled_ = enabled;
    defaults_.setBoolean(kEnabledKey, enabled);
    updateStatus();
}

void ChargeLimitController::setLimitPercent(qint64 percent) {
    limitPercent_ = percent;
    defaults_.setInteger(kPercentKey, percent);
    updateStatus();
}

void ChargeLimitController::setMode(Mode mode) {
    mode_ = mode;
    persistMode();
}

void ChargeLimitController::persistMode() {
    defaults_.setText(kModeKey, modeName(mode_));
    updateStatus();
}

// There is no charging control: whatever the settings and the connection, nothing is applied.
void ChargeLimitController::updateStatus() {
    status_ = Status::preview;
    Q_EMIT changed();
}

QString ChargeLimitController::modeName(Mode mode) {
    switch (mode) {
        case Mode::off:
            return QString::fromLatin1(kOffName);
        case Mode::sailing:
            return QString::fromLatin1(kSailingName);
        case Mode::limit:
            // Leaves the switch for the shared return, which also covers a value outside the enum.
            break;
    }
    return QString::fromLatin1(kLimitName);
}

ChargeLimitController::Mode ChargeLimitController::modeNamed(const std::optional<QString>& name) {
    // An empty optional equals neither name, so a missing setting falls through to limit.
    if (name == QLatin1String(kOffName)) return Mode::off;
    if (name == QLatin1String(kSailingName)) return Mode::sailing;
    return Mode::limit;
}
