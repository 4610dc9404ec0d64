/*
 * Finds an accessory's kind by searching its lower-cased minor type and name for known words, and
 * turns a kind back into text. The word table is searched from the top, so a row's position is its
 * priority.
 */
#include "devices/bt_device.h"

#include <array>
#include <utility>

namespace {

using Kind = BTDevice::Kind;

// The first word the text contains decides; the order matters.
const std::array<std::pair<const char*, Kind>, 12> kKindWords = {{
    {"airpod", Kind::headphones},
    {"headphone", Kind::headphones},
    {"buds", Kind::headphones},
    {"watch", Kind::watch},
    {"keyboard", Kind::keyboard},
    {"trackpad", Kind::trackpad},
    {"mouse", Kind::mouse},
    {"keys", Kind::keyboard},
    {"kbd", Kind::keyboard},
    {"master", Kind::mouse},
    {"anywhere", Kind::mouse},
    {"mx ergo", Kind::mouse},
}};

}  // namespace

BTDevice::Kind BTDevice::classify(const std::optional<QString>& minorType, const QString& name) {
    // The blank keeps the two texts from joining into a word: "Key" and "Board" give "key board",
    // which matches no row.
    const QString text = (minorType.value_or(QString()) + ' ' + name).toLower();
    for (const auto& [word, kind] : kKindWords) {
        // A match anywhere in the text counts: "Magic Keyboard with Trackpad" holds two words and
        // becomes a keyboard, because that row comes first.
        if (text.contains(QLatin1String(word))) return kind;
    }
    return Kind::other;
}

QString BTDevice::kindName(Kind kind) {
    switch (kind) {
        case Kind::headphones:
            return QStringLiteral("headphones");
        case Kind::watch:
            return QStringLiteral("watch");
        case Kind::keyboard:
            return QStringLiteral("keyboard");
        case Kind::mouse:
            return QStringLiteral("mouse");
        case Kind::trackpad:
            return QStringLiteral("trackpad");
        case Kind::other:
            break;
    }
    return QStringLiteral("other");
}
