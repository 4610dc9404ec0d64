#pragma once

#include <QList>
#include <QString>

#include <optional>

// The two looks of the charge animation, stored by their integer raw values.
enum class ChargeAnimationStyle { comet = 0, singularity = 1 };

namespace ChargeAnimationStyles {

// Every style, in order.
const QList<ChargeAnimationStyle>& all();
// The style of a raw value; nothing for any value but 0 and 1.
std::optional<ChargeAnimationStyle> fromRawValue(qint64 raw);
qint64 rawValue(ChargeAnimationStyle style);
// "comet" or "singularity", for log lines and arguments.
QString caseName(ChargeAnimationStyle style);
// The localized name and description shown in the settings.
QString name(ChargeAnimationStyle style);
QString blurb(ChargeAnimationStyle style);

}  // namespace ChargeAnimationStyles
