#pragma once

#include "battery/battery_snapshot.h"
#include "settings/menu_bar_settings.h"
#include "ui/dynamic_color.h"

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// The two pictures of what the status item shows: the live label as a sheet of the dark and light
// menu bars without and with the keep-awake mark, and a fixed set of inside-style glyphs on a
// light and a dark strip.
namespace MenuBarRenders {

constexpr double kLabelScale = 3.0;
constexpr double kGlyphSheetScale = 4.0;
constexpr qint64 kSheetLowThreshold = 20;

// The reading to draw, forced into a power state by "battery", "plugged" or "charging"; any other
// word (or none, or no reading) leaves it as read. Only the two power flags change.
std::optional<BatterySnapshot> menuBarStateOverride(const std::optional<QString>& stateWord,
                                                    const std::optional<BatterySnapshot>& snapshot);

// One cell: the label drawn at scale 3 and padded 14 pt left and right, 7 pt above and below, on
// the menu bar's colour; "render failed" in place of a label that gives no image.
QImage menuBarCell(Appearance appearance, bool keepAwakeActive,
                   const std::optional<BatterySnapshot>& snapshot, const MenuBarSettings& settings);
// The dark cell, then the light one.
QImage menuBarRow(const std::optional<BatterySnapshot>& snapshot, const MenuBarSettings& settings,
                  bool keepAwakeActive);
// The row without the keep-awake mark above the row with it.
QImage menuBarSheet(const std::optional<BatterySnapshot>& snapshot, const MenuBarSettings& settings);
// "rendered menubar (W, H) [icon=gauge metrics=["percentage", "time"] smart=false] -> out.png"
QString menuBarSuccessLine(const QSizeF& size, const MenuBarSettings& settings, const QString& path);

// "--rendermenubar out [state]": draws the sheet for the live battery with the user's settings.
[[noreturn]] void renderMenuBarLabel(const QString& path, const std::optional<QString>& stateWord);

struct InsideGlyph {
    qint64 percent = 0;
    bool charging = false;
    bool plugged = false;
};
// The sheet's glyphs: every level band, a charging and a full plugged-in one.
const QList<InsideGlyph>& insideGlyphs();
// One glyph as it shows on a strip of `appearance`: charging glyphs in their green, others in
// the strip's text colour, or red when low and on battery.
QImage insideGlyphCell(const InsideGlyph& glyph, Appearance appearance);
// The light strip above the dark strip.
QImage insideGlyphRows(const QList<InsideGlyph>& glyphs);

// "--renderinsideglyph out".
[[noreturn]] void renderInsideGlyphSheet(const QString& path);

}  // namespace MenuBarRenders
