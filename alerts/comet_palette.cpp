/*
 * Keeps the fixed table of named comet palettes and serves them by index. Colour and name lookups
 * both bring an index outside the table to its nearest end, so the same index gives a matching
 * pair.
 */
#include "alerts/comet_palette.h"

#include "platform/localization.h"
#include "settings/alert_settings.h"

#include <algorithm>

namespace {

struct Preset {
    const char* name;
    CometPalette palette;
};

// Names are looked up in the string tables as written here.
const Preset kPresets[] = {
    {QT_TR_NOOP("Green"), {{0.62f, 1.0f, 0.74f}, {0.13f, 0.94f, 0.46f}, {0.0f, 0.72f, 0.40f}}},
    {QT_TR_NOOP("Blue"), {{0.62f, 0.90f, 1.0f}, {0.10f, 0.62f, 1.0f}, {0.05f, 0.36f, 0.98f}}},
    {QT_TR_NOOP("Purple"), {{0.83f, 0.70f, 1.0f}, {0.60f, 0.34f, 1.0f}, {0.42f, 0.16f, 0.98f}}},
    {QT_TR_NOOP("Orange"), {{1.0f, 0.84f, 0.48f}, {1.0f, 0.60f, 0.12f}, {1.0f, 0.36f, 0.06f}}},
    {QT_TR_NOOP("Pink"), {{1.0f, 0.72f, 0.87f}, {1.0f, 0.28f, 0.66f}, {0.98f, 0.09f, 0.48f}}},
    {QT_TR_NOOP("Silver"), {{1.0f, 1.0f, 1.0f}, {0.80f, 0.87f, 1.0f}, {0.52f, 0.62f, 0.82f}}},
};
constexpr qint64 kPresetCount = static_cast<qint64>(std::size(kPresets));
// Adding or removing a preset stops the build until the settings' count changes with it.
static_assert(kPresetCount == AlertSettings::kCometPaletteCount,
              "the settings clamp palette indices to the number of presets");

qint64 clampedIndex(qint64 index) {
    return std::clamp<qint64>(index, 0, kPresetCount - 1);
}

}  // namespace

const QList<CometPalette>& CometPalette::all() {
    // Built once on first use and never modified, so references into the list stay valid between
    // calls.
    static const QList<CometPalette> presets = [] {
        QList<CometPalette> list;
        for (const Preset& preset : kPresets) list.append(preset.palette);
        return list;
    }();
    return presets;
}

const CometPalette& CometPalette::at(qint64 index) {
    return all()[clampedIndex(index)];
}

QString CometPalette::name(qint64 index) {
    // Agrees with `clampedIndex`: of six presets, index 9 gives 5 (Silver) and -3 gives 0 (Green).
    const qint64 top = std::min(index, kPresetCount - 1);
    const qint64 named = top >= 1 ? top : 0;
    // The table holds the untranslated key, which is looked up anew on each call.
    return localized(QString::fromUtf8(kPresets[named].name));
}
