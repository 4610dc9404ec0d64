/*
 * Draws two sheets as PNGs: the menu bar label in its dark and light looks with keep-awake off and
 * on, and the inside-gauge glyphs at several charges. Both build small cells and join them with
 * stack, which, like blankImage, works in points at one shared scale. The label sheet uses the
 * user's settings and a live reading whose power state a command word may replace; the glyph sheet
 * uses a fixed list. Drawing helpers give back a null image when they cannot allocate one, and the
 * commands pass the final sheet to writeRendered, then finish.
 */
#include "tools/render/menu_bar_renders.h"

#include "battery/battery_monitor.h"
#include "battery/heat_event_log.h"
#include "battery/history_store.h"
#include "battery/timeline_store.h"
#include "menubar/menu_bar_image.h"
#include "menubar/menu_bar_label.h"
#include "platform/defaults.h"
#include "tools/render/render_frame.h"
#include "ui/interface_font.h"
#include "ui/render_flags.h"
#include "ui/palette.h"
#include "ui/system_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace MenuBarRenders {

namespace {

constexpr double kCellPaddingX = 14.0;
constexpr double kCellPaddingY = 7.0;
constexpr double kFailedTextPixelSize = 13.0;

constexpr QSizeF kGlyphFrame{39.0, 13.0};
constexpr double kGlyphSpacing = 18.0;
constexpr double kStripPaddingX = 16.0;
constexpr double kStripHeight = 24.0;
constexpr qint64 kRedGlyphAtOrBelowPercent = 20;

// The reading a freshly built monitor publishes: the reader's snapshot with the system's cached
// capacity figure and the developer overrides applied. The render writes nothing but its picture,
// so the monitor's records go to a scratch folder that is removed again. No battery or no reading
// gives nothing, and the label draws its no-battery form.
std::optional<BatterySnapshot> liveSnapshot() {
    // Declared before the monitor, so it is destroyed after it: the folder must still exist while
    // the monitor and its stores shut down.
    QTemporaryDir scratch;
    BatteryMonitor::Dependencies dependencies = BatteryMonitor::Dependencies::standard();
    dependencies.events.reset();
    dependencies.store = std::make_unique<HistoryStore>(scratch.filePath("history.json"));
    dependencies.heatLog = std::make_unique<HeatEventLog>(scratch.filePath("heatlog.json"));
    dependencies.timeline = std::make_unique<TimelineStore>(scratch.filePath("timeline.jsonl"));
    BatteryMonitor monitor(std::move(dependencies));
    // The monitor is needed for one reading only. It is stopped first, and the snapshot is
    // returned by value because the monitor ends with this function.
    monitor.stop();
    return monitor.snapshot();
}

// Pixel sizes are rounded up so no part of a point is lost: 10.3 points at scale 2 is 20.6 and
// becomes 21 pixels. The fill is needed because a new QImage holds undefined pixels, and the
// device pixel ratio lets painters on the image work in points. An empty size gives a null image.
QImage blankImage(const QSizeF& points, double scale, const QColor& fill = Qt::transparent) {
    QImage image(QSize(static_cast<int>(std::ceil(points.width() * scale)),
                       static_cast<int>(std::ceil(points.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(fill);
    image.setDevicePixelRatio(scale);
    return image;
}

// Stacks images side by side (or one above the other), centred across, without spacing unless
// given; all images share `scale`.
QImage stack(const QList<QImage>& images, Qt::Orientation orientation, double scale, double spacing = 0.0) {
    // The first pass only measures: lengths add up in the stacking direction, while the largest
    // size across sets the other side.
    double along = 0;
    double across = 0;
    for (const QImage& image : images) {
        const QSizeF size = RenderFrame::pointSize(image);
        along += orientation == Qt::Horizontal ? size.width() : size.height();
        across = std::max(across, orientation == Qt::Horizontal ? size.height() : size.width());
    }
    // Gaps fall between images only, so seven images with a spacing of 18 add 108. The lower bound
    // of 0 keeps an empty list from giving a negative length; it ends as a null sheet instead.
    along += spacing * std::max<qsizetype>(images.size() - 1, 0);
    QImage sheet =
        blankImage(orientation == Qt::Horizontal ? QSizeF(along, across) : QSizeF(across, along), scale);
    if (sheet.isNull()) return {};
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    double at = 0;
    for (const QImage& image : images) {
        const QSizeF size = RenderFrame::pointSize(image);
        if (orientation == Qt::Horizontal) {
            // Smaller images are centred across: one 20 points high in a row of 24 starts 2 points
            // down.
            painter.drawImage(QRectF(QPointF(at, (across - size.height()) / 2), size), image);
            at += size.width() + spacing;
        } else {
            painter.drawImage(QRectF(QPointF((across - size.width()) / 2, at), size), image);
            at += size.height() + spacing;
        }
    }
    return sheet;
}

// Stands in for a label that gave no picture, so the sheet keeps its four cells and shows which
// one failed.
QImage failedCell(Appearance appearance) {
    const QFont font = interfaceFont(kFailedTextPixelSize, QFont::Normal);
    const QFontMetricsF metrics(font);
    const QString text = "render failed";
    QImage image = blankImage(QSizeF(metrics.horizontalAdvance(text), metrics.height()), kLabelScale);
    if (image.isNull()) return {};
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(SystemColors::label.resolve(appearance));
    // Drawing text at a point places its baseline there, so the ascent moves the letters down into
    // the image.
    painter.drawText(QPointF(0, metrics.ascent()), text);
    return image;
}

}  // namespace

// Only the two power flags change; the percent and the rest of the reading stay live. An unknown
// word returns the reading as it is, and without a reading the word has no effect, so the label
// still draws its no-battery form.
std::optional<BatterySnapshot> menuBarStateOverride(const std::optional<QString>& stateWord,
                                                    const std::optional<BatterySnapshot>& snapshot) {
    if (!stateWord || !snapshot) return snapshot;
    BatterySnapshot copy = *snapshot;
    if (*stateWord == "battery") {
        copy.isPluggedIn = false;
        copy.isCharging = false;
    } else if (*stateWord == "plugged") {
        copy.isPluggedIn = true;
        copy.isCharging = false;
    } else if (*stateWord == "charging") {
        copy.isPluggedIn = true;
        copy.isCharging = true;
    }
    return copy;
}

QImage menuBarCell(Appearance appearance, bool keepAwakeActive,
                   const std::optional<BatterySnapshot>& snapshot, const MenuBarSettings& settings) {
    MenuBarLabel label;
    label.snapshot = snapshot;
    // The label keeps a pointer, so the settings must outlive it; here the label ends with the
    // function.
    label.settings = &settings;
    label.keepAwakeActive = keepAwakeActive;
    label.lowThreshold = kSheetLowThreshold;
    label.colorScheme = appearance;
    QImage content = label.render(kLabelScale);
    if (content.isNull() || content.width() <= 0) content = failedCell(appearance);

    const QSizeF inner = RenderFrame::pointSize(content);
    const QColor bar = Palette::menuBarRenderBar.resolve(appearance);
    // Padding is added on both sides, so content of 60 × 10 points gives a cell of 88 × 24.
    QImage cell = blankImage(QSizeF(inner.width() + 2 * kCellPaddingX, inner.height() + 2 * kCellPaddingY),
                             kLabelScale, bar);
    if (cell.isNull()) return {};
    QPainter painter(&cell);
    painter.drawImage(QRectF(QPointF(kCellPaddingX, kCellPaddingY), inner), content);
    return cell;
}

QImage menuBarRow(const std::optional<BatterySnapshot>& snapshot, const MenuBarSettings& settings,
                  bool keepAwakeActive) {
    // Dark is on the left and light on the right; the sheet puts the keep-awake row below the
    // plain one.
    return stack({menuBarCell(Appearance::Dark, keepAwakeActive, snapshot, settings),
                  menuBarCell(Appearance::Light, keepAwakeActive, snapshot, settings)},
                 Qt::Horizontal, kLabelScale);
}

QImage menuBarSheet(const std::optional<BatterySnapshot>& snapshot, const MenuBarSettings& settings) {
    return stack({menuBarRow(snapshot, settings, false), menuBarRow(snapshot, settings, true)}, Qt::Vertical,
                 kLabelScale);
}

QString menuBarSuccessLine(const QSizeF& size, const MenuBarSettings& settings, const QString& path) {
    QStringList quoted;
    // Each name is quoted and the list joined with commas, so metrics a and b read metrics=["a",
    // "b"] and an empty list reads metrics=[].
    for (const QString& raw : MenuBarSettings::rawValues(settings.metrics()))
        quoted.append("\"" + raw + "\"");
    return "rendered menubar " + RenderFrame::sizeText(size) +
           " [icon=" + MenuBarSettings::rawValue(settings.iconStyle()) + " metrics=[" + quoted.join(", ") +
           "] smart=" + (settings.smart() ? "true" : "false") + "] -> " + path;
}

void renderMenuBarLabel(const QString& path, const std::optional<QString>& stateWord) {
    const MenuBarSettings settings(Defaults::standard());
    const std::optional<BatterySnapshot> snapshot = menuBarStateOverride(stateWord, liveSnapshot());
    const QImage sheet = menuBarSheet(snapshot, settings);
    RenderFrame::finish(RenderFrame::writeRendered(
        sheet, path, menuBarSuccessLine(RenderFrame::pointSize(sheet), settings, path), "render failed"));
}

// The list is built on the first call and kept until the program ends, so the returned reference
// stays valid. Its 18 and 5 entries, with both flags false, fall under the red limit of 20.
const QList<InsideGlyph>& insideGlyphs() {
    static const QList<InsideGlyph> list = {
        {100, false, false}, {77, false, false}, {45, false, false}, {18, false, false},
        {5, false, false},   {62, true, true},   {100, false, true},
    };
    return list;
}

QImage insideGlyphCell(const InsideGlyph& glyph, Appearance appearance) {
    // A charging glyph carries its own green into the gauge and is returned untinted; tinting it
    // like the others would replace that colour.
    if (glyph.charging) {
        return renderMenuBarImage(
                   InsideGauge{glyph.percent, true, glyph.plugged, Palette::trayChargingGreen}, kGlyphFrame)
            .value_or(QImage());
    }
    const auto image =
        renderMenuBarImage(InsideGauge{glyph.percent, false, glyph.plugged, std::nullopt}, kGlyphFrame);
    if (!image) return {};
    // The limit itself counts as low: 20 on battery is red and 21 is not. A plugged-in glyph keeps
    // the ordinary ink however low it is.
    const bool lowOnBattery = glyph.percent <= kRedGlyphAtOrBelowPercent && !glyph.plugged;
    const QColor ink = lowOnBattery ? SystemColors::red.resolve(appearance)
                                    : Palette::menuBarRenderGlyph.resolve(appearance);
    return tinted(*image, ink);
}

QImage insideGlyphRows(const QList<InsideGlyph>& glyphs) {
    QList<QImage> strips;
    for (Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        QList<QImage> cells;
        for (const InsideGlyph& glyph : glyphs) cells.append(insideGlyphCell(glyph, appearance));
        const QImage row = stack(cells, Qt::Horizontal, kGlyphSheetScale, kGlyphSpacing);
        const QSizeF rowSize = RenderFrame::pointSize(row);
        // The strip has a fixed height and takes its width from the row plus 32 points of padding.
        // A row 13 points high then starts 5.5 points down.
        QImage strip = blankImage(QSizeF(rowSize.width() + 2 * kStripPaddingX, kStripHeight),
                                  kGlyphSheetScale, Palette::menuBarRenderStrip.resolve(appearance));
        if (strip.isNull()) return {};
        QPainter painter(&strip);
        painter.drawImage(QRectF(QPointF(kStripPaddingX, (kStripHeight - rowSize.height()) / 2), rowSize),
                          row);
        // Painting must be finished before the strip is copied into the list, since QImage copies
        // share their pixels and an active painter would still be attached to them.
        painter.end();
        strips.append(strip);
    }
    return stack(strips, Qt::Vertical, kGlyphSheetScale);
}

void renderInsideGlyphSheet(const QString& path) {
    RenderFlags::assetRenderMode = true;
    const QImage sheet = insideGlyphRows(insideGlyphs());
    RenderFrame::finish(RenderFrame::writeRendered(
        sheet, path,
        "rendered inside glyph sheet " + RenderFrame::sizeText(RenderFrame::pointSize(sheet)) + " -> " + path,
        "inside glyph render failed"));
}

}  // namespace MenuBarRenders
