#include "platform/platform.h"
#include "power/charge_limit_controller.h"
#include "power/helper_connection.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

namespace SelfTest {

namespace {

constexpr qint64 kLimitPercent = 70;

}  // namespace

// The dormant charge limit on the user's standard settings: switched on in sailing mode, nothing is
// applied; the helper is not installed; the controller connection opens. The values read at the
// start are written back at the end. Without a controller at all, its check is left out.
void testChargeLimitWithoutHelper() {
    ChargeLimitController controller;
    const bool enabled = controller.enabled();
    const qint64 limitPercent = controller.limitPercent();
    const ChargeLimitController::Mode mode = controller.mode();

    controller.setEnabled(true);
    controller.setLimitPercent(kLimitPercent);
    controller.setMode(ChargeLimitController::Mode::sailing);
    check("charge limit never auto-applies (no helper)",
          controller.status() == ChargeLimitController::Status::preview);
    check("helper reports not installed",
          HelperConnection().status() == HelperConnection::Status::notRegistered());
    if (Platform::facilities().smcController)
        check("SMC reachable for charge engine", controller.smcAvailable());
    else
        skip("SMC reachable for charge engine", "no applesmc driver");

    controller.setEnabled(enabled);
    controller.setLimitPercent(limitPercent);
    controller.setMode(mode);
}

}  // namespace SelfTest
