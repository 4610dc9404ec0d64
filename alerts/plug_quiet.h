#pragma once

#include "platform/date.h"

#include <optional>

// A loose connector flips the plug state every second or so. Each flip would play the charge
// animation and bring back the cards the plug change re-armed (fully charged, charge target, low,
// critical), one after another for as long as the connector flaps. After a plug change or a play,
// a quiet time passes in which a further plug change starts nothing of the kind again.
namespace PlugQuiet {

// Long enough to span a connector's flapping and the fiddling with a cable, short enough that a
// charger plugged in again a minute later is greeted as usual.
inline constexpr double kQuietSeconds = 45;

// Whether a plug change at `now` may start something (the animation, or a card of one kind):
// not while the plug's previous change or that thing's last start (`lastStart`) lies less than the
// quiet time back. A moment after `now` (the clock was set back) counts as long ago.
bool allows(Date now, std::optional<Date> previousChange, std::optional<Date> lastStart);

}  // namespace PlugQuiet
