#pragma once

#include <QList>
#include <QString>

#include <optional>

// The looks of the drawn application icon, stored and named by their raw names.
enum class IconStyle { Graphite, Ring, Eclipse, Macbook, Premium };

namespace IconStyles {

// "graphite", "ring", "eclipse", "macbook", "premium".
QString rawValue(IconStyle style);
// Exactly one of the five raw names; nothing for any other text (case matters).
std::optional<IconStyle> fromRaw(const QString& raw);
const QList<IconStyle>& all();

}  // namespace IconStyles
