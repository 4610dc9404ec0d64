/*
 * Maps a level's kind to its stored text and back, with the reverse search built on the forward
 * mapping so that the two can't disagree.
 */
#include "devices/device_level.h"

#include <array>

namespace {

// A kind left out here could still be written but never read back.
constexpr std::array kKinds = {DeviceLevel::Kind::airPods, DeviceLevel::Kind::iPhone, DeviceLevel::Kind::iPad,
                               DeviceLevel::Kind::watch};

}  // namespace

QString DeviceLevel::rawValue(Kind kind) {
    switch (kind) {
        case Kind::airPods:
            return QStringLiteral("airPods");
        case Kind::iPhone:
            return QStringLiteral("iPhone");
        case Kind::iPad:
            return QStringLiteral("iPad");
        case Kind::watch:
            break;
    }
    return QStringLiteral("watch");
}

std::optional<DeviceLevel::Kind> DeviceLevel::kindFromRawValue(const QString& raw) {
    for (const Kind kind : kKinds) {
        // The comparison is exact and case-sensitive, so "airpods" gives none.
        if (rawValue(kind) == raw) return kind;
    }
    return std::nullopt;
}
