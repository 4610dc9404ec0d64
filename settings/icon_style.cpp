/*
 * Maps the icon styles to their stored names and back, with one switch holding the spellings and
 * one list holding the order.
 */
#include "settings/icon_style.h"

namespace IconStyles {

QString rawValue(IconStyle style) {
    switch (style) {
        case IconStyle::Graphite:
            return QStringLiteral("graphite");
        case IconStyle::Ring:
            return QStringLiteral("ring");
        case IconStyle::Eclipse:
            return QStringLiteral("eclipse");
        case IconStyle::Macbook:
            return QStringLiteral("macbook");
        case IconStyle::Premium:
            return QStringLiteral("premium");
    }
    return QStringLiteral("graphite");
}

// Searches all() through rawValue, so no second table of names exists. A style left out of all()
// would still be written by name but never be read back.
std::optional<IconStyle> fromRaw(const QString& raw) {
    for (const IconStyle style : all()) {
        if (rawValue(style) == raw) return style;
    }
    return std::nullopt;
}

const QList<IconStyle>& all() {
    static const QList<IconStyle> styles = {IconStyle::Graphite, IconStyle::Ring, IconStyle::Eclipse,
                                            IconStyle::Macbook, IconStyle::Premium};
    return styles;
}

}  // namespace IconStyles
