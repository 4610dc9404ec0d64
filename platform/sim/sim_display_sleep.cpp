/*
 * Tells whether the display sleeps from one fixture flag; an "asleep" that is not a Boolean counts
 * as awake.
 */
#include "platform/sim/sim_display_sleep.h"

#include "platform/sim/sim_fixture.h"

bool SimDisplaySleep::isAsleep() {
    const auto file = SimFixture::readObject(folder_, QStringLiteral("display.json"));
    return file && file->value(QStringLiteral("asleep")).toBool(false);
}
