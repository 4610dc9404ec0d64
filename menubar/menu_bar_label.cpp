/*
 * Turns a battery snapshot and the menu bar settings into a drawn label. The segments, tint and
 * icon are chosen first, makeLayout measures them, and paint places them; idealSize, paint and
 * render all go through makeLayout, so measuring and drawing follow the same rules. In smart mode
 * text and tint both come from smartSegments, which keeps wording and colour in step. Gauge
 * pictures pass through one process-wide cache, so a key has to name whatever changes the pixels.
 * The settings pointer must be set before any layout, because the icon style is read even without
 * a snapshot.
 */
#include "menubar/menu_bar_label.h"

#include "battery/rounding.h"
#include "platform/defaults.h"
#include "platform/localization.h"
#include "settings/alert_settings.h"
#include "ui/interface_font.h"
#include "ui/symbols.h"
#include "ui/palette.h"
#include "ui/system_colors.h"

#include <QFontMetricsF>
#include <QHash>

#include <cmath>

namespace {

// Compared with >=, so 40.0 itself counts as warm. A heat threshold below this does not widen the
// range, since smartSegments looks at the threshold only once this limit is reached.
constexpr double kWarmFromC = 40.0;
// Serves only to give the dot without a reading its own cache key; dotImage picks the neutral
// colour in that case and never asks for a level colour.
constexpr qint64 kNoSnapshotDotPercent = -1;

const QString kSeparator = QString::fromUtf8(" · ");
const QString kDash = QString::fromUtf8("—");

// The user's heat alert threshold, read afresh for every smart label.
double heatAlertThresholdC() {
    return AlertSettings::readHeatThresholdC();
}

QString percentText(const BatterySnapshot& snapshot) {
    return QString::number(snapshot.percent) + "%";
}

// Entries are never evicted, so the cache grows with each new mix of style, percent, flags, scheme
// and scale. Nothing locks it.
QHash<QString, GaugeImage>& imageCache() {
    static QHash<QString, GaugeImage> cache;
    return cache;
}

QString flag(bool value) {
    return value ? "true" : "false";
}

// A gauge without a reading has a key of its own: it is drawn empty, not at 0 %.
QString percentKey(std::optional<qint64> percent) {
    return percent ? QString::number(*percent) : QString("none");
}

QString schemeLetter(Appearance appearance) {
    return appearance == Appearance::Dark ? "d" : "l";
}

// Keys carry the pixel scale, so a picture is never drawn blurred at another scale.
QString scaled(const QString& key, double scale) {
    // A finished key looks like "g-80-true-true-d@2". The number is written with QString's default
    // six significant digits, so scales equal to that precision share a picture.
    return key + "@" + QString::number(scale);
}

// Calls `render` only on a miss, and at once, so its lambda may capture the caller's locals by
// reference. The result is a copy, but QImage shares its pixels until one side writes, so a hit
// stays cheap.
template <typename Render>
std::optional<GaugeImage> cached(const QString& key, Render render) {
    auto& cache = imageCache();
    auto found = cache.constFind(key);
    if (found != cache.constEnd()) return *found;
    std::optional<GaugeImage> image = render();
    // A failed drawing is not stored, so the next redraw tries again instead of staying without a
    // picture.
    if (image) cache.insert(key, *image);
    return image;
}

}  // namespace

// Smart mode replaces the chosen metrics altogether. Otherwise the metrics keep the order of the
// settings, and one that yields no segment for this snapshot is left out without a gap.
QList<MenuBarSegment> MenuBarLabel::segments() const {
    if (!snapshot) return {MenuBarSegment{std::nullopt, kDash}};
    if (settings->smart()) return smartSegments(*snapshot, lowThreshold, settings->lowColor()).segments;
    QList<MenuBarSegment> list;
    for (Metric metric : textMetrics(settings->iconStyle(), settings->metrics())) {
        if (auto segment = MenuBarSettings::segment(metric, *snapshot)) list.append(*segment);
    }
    // With no icon and no text the item would show nothing, so the percent steps in. Any other
    // icon style may leave the list empty.
    if (list.isEmpty() && settings->iconStyle() == IconStyle::None) {
        list.append(MenuBarSegment{std::nullopt, percentText(*snapshot)});
    }
    return list;
}

QString MenuBarLabel::text() const {
    QStringList texts;
    for (const MenuBarSegment& segment : segments()) texts.append(segment.text);
    return texts.join(kSeparator);
}

QString MenuBarLabel::plainText() const {
    const QString shown = text();
    // An empty text stays empty while charging: the mark only leads a text and never stands alone.
    if (!snapshot || !snapshot->isCharging || shown.isEmpty()) return shown;
    return kChargingMark + shown;
}

QString MenuBarLabel::accessibleDescription() const {
    if (!snapshot) return localized("Battery");
    const long long percent = snapshot->percent;
    // Tested before the plugged-in flag, so a snapshot with both set reads as charging.
    if (snapshot->isCharging) return localized("Battery %lld%%, charging", {percent});
    if (snapshot->isPluggedIn) return localized("Battery %lld%%, plugged in", {percent});
    return localized("Battery %lld%%", {percent});
}

std::optional<DynamicColor> MenuBarLabel::tint() const {
    if (!snapshot) return std::nullopt;
    if (settings->smart()) return smartSegments(*snapshot, lowThreshold, settings->lowColor()).tint;
    // The threshold itself is low: with 20, a reading of 20 turns red and 21 does not. Being
    // plugged in suppresses the red even when no charge flows.
    const bool low = snapshot->percent <= lowThreshold && !snapshot->isPluggedIn;
    if (settings->lowColor() && low) return SystemColors::red;
    return std::nullopt;
}

MenuBarLabel::Smart MenuBarLabel::smartSegments(const BatterySnapshot& snapshot, qint64 lowThreshold,
                                                bool lowColor) {
    return smartSegments(snapshot, lowThreshold, lowColor, heatAlertThresholdC());
}

MenuBarLabel::Smart MenuBarLabel::smartSegments(const BatterySnapshot& snapshot, qint64 lowThreshold,
                                                bool lowColor, double heatThresholdC) {
    // Low charge outranks heat: at 15 % unplugged and 45 °C, with a threshold of 20, the label
    // shows 15% and no temperature. Turning the low colour off removes the red but not the rule's
    // precedence.
    if (snapshot.percent <= lowThreshold && !snapshot.isPluggedIn) {
        return {{MenuBarSegment{std::nullopt, percentText(snapshot)}},
                lowColor ? std::optional<DynamicColor>(SystemColors::red) : std::nullopt};
    }
    if (snapshot.temperatureC && *snapshot.temperatureC >= kWarmFromC) {
        auto temperature = MenuBarSettings::segment(Metric::Temperature, snapshot);
        // With a threshold of 45, 42 °C is orange and 45 °C red; with a threshold of 40 or less
        // this branch is red throughout.
        const bool hot = *snapshot.temperatureC >= heatThresholdC;
        // The segment is kept with an empty text if no temperature text comes back, so the heat
        // colour still applies.
        return {{MenuBarSegment{QString("thermometer.high"), temperature ? temperature->text : QString()}},
                hot ? SystemColors::red : SystemColors::orange};
    }
    if (snapshot.isCharging) {
        QList<MenuBarSegment> list;
        // No lower limit here: a trickle shows as 0W, which still says "charging".
        if (auto watts = snapshot.powerW()) {
            // The sign is dropped and halves round up in size, so 12.5 and -12.5 both show as 13W.
            list.append(
                {QString("bolt.fill"), QString::number(roundHalfAwayFromZero(std::fabs(*watts))) + "W"});
        }
        // A missing, zero or negative time is left out, so the watts then stand alone.
        if (snapshot.timeToFullMinutes && *snapshot.timeToFullMinutes > 0) {
            list.append({std::nullopt, MenuBarSettings::compactDuration(*snapshot.timeToFullMinutes)});
        }
        // Neither watts nor a time is known, so the percent keeps the green label from being
        // blank.
        if (list.isEmpty()) list.append({std::nullopt, percentText(snapshot)});
        return {list, SystemColors::green};
    }
    // Reached whenever the battery is not charging, plugged in or not. Under one minute the
    // percent is shown instead.
    if (snapshot.timeToEmptyMinutes && *snapshot.timeToEmptyMinutes >= 1) {
        return {
            {MenuBarSegment{std::nullopt, MenuBarSettings::compactDuration(*snapshot.timeToEmptyMinutes)}},
            std::nullopt};
    }
    return {{MenuBarSegment{std::nullopt, percentText(snapshot)}}, std::nullopt};
}

QList<MenuBarLabel::Metric> MenuBarLabel::textMetrics(IconStyle style, const QList<Metric>& metrics) {
    // This can empty the list, and segments does not refill it for this style, so the label is
    // then the icon alone.
    if (style != IconStyle::Inside) return metrics;
    QList<Metric> shown = metrics;
    shown.removeAll(Metric::Percentage);
    return shown;
}

QString MenuBarLabel::systemSymbol(const std::optional<BatterySnapshot>& snapshot) {
    if (!snapshot) return "battery.50";
    if (snapshot->isCharging) return "battery.100.bolt";
    const qint64 percent = snapshot->percent;
    // The limits sit halfway between the pictures, so each reading gets the nearest quarter: 62
    // gives battery.50 and 63 gives battery.75.
    if (percent >= 88) return "battery.100";
    if (percent >= 63) return "battery.75";
    if (percent >= 38) return "battery.50";
    if (percent >= 13) return "battery.25";
    return "battery.0";
}

std::optional<GaugeImage> MenuBarLabel::miniGaugeImage(std::optional<qint64> percent, bool charging,
                                                       bool plugged, Appearance appearance, double scale) {
    const QString key = QString("g-%1-%2-%3-%4")
                            .arg(percentKey(percent))
                            .arg(flag(charging), flag(plugged), schemeLetter(appearance));
    return cached(scaled(key, scale), [&]() -> std::optional<GaugeImage> {
        auto image =
            renderMenuBarImage(MiniGauge{percent, charging, plugged}, appearance, kMiniGaugeFrame, scale);
        if (!image) return std::nullopt;
        // Not a template: its colours were already resolved for the appearance, which is why the
        // key carries the scheme.
        return GaugeImage{*image, false};
    });
}

// Takes no percent, so the frame keeps its width as the charge changes and moves only with the two
// flags.
double MenuBarLabel::insideGaugeWidth(bool charging, bool plugged) {
    return InsideGauge{0, charging, plugged, std::nullopt}.size().width();
}

std::optional<GaugeImage> MenuBarLabel::insideGaugeImage(double scale) const {
    const std::optional<qint64> percent = snapshot ? std::optional(snapshot->percent) : std::nullopt;
    const bool charging = snapshot && snapshot->isCharging;
    const bool plugged = snapshot && snapshot->isPluggedIn;
    // No scheme in this key: the renderer is given no appearance, and the uncharged picture gets
    // its colour only when painted.
    const QString key = QString("i-%1-%2-%3").arg(percentKey(percent)).arg(flag(charging), flag(plugged));
    return cached(scaled(key, scale), [&]() -> std::optional<GaugeImage> {
        const QSizeF frame(insideGaugeWidth(charging, plugged), InsideGauge::kBodySize.height());
        if (charging) {
            auto image =
                renderMenuBarImage(InsideGauge{percent, true, plugged, Palette::trayChargingGreen}, frame, scale);
            if (!image) return std::nullopt;
            // Tinting would replace the charging green with the label's colour, so this picture is
            // kept as drawn.
            return GaugeImage{*image, false};
        }
        auto image = renderMenuBarImage(InsideGauge{percent, false, plugged, std::nullopt}, frame, scale);
        if (!image) return std::nullopt;
        return GaugeImage{*image, true};
    });
}

std::optional<GaugeImage> MenuBarLabel::dotImage(double scale) const {
    const qint64 percent = snapshot ? snapshot->percent : kNoSnapshotDotPercent;
    const bool charging = snapshot && snapshot->isCharging;
    // The dot's colours follow the appearance, so its key names the scheme too.
    const QString key = QString("d-%1-%2-%3").arg(percent).arg(flag(charging), schemeLetter(colorScheme));
    return cached(scaled(key, scale), [&]() -> std::optional<GaugeImage> {
        DynamicColor color = SystemColors::secondaryLabel;
        // Charging wins over the level, so 5 % on the charger is green, not red.
        if (snapshot) color = charging ? SystemColors::green : menuBarLevelColor(percent);
        auto image = renderMenuBarDot(color.resolve(colorScheme), kDotFrame, scale);
        if (!image) return std::nullopt;
        return GaugeImage{*image, false};
    });
}

// --- Drawing ---

namespace {

// The label measured in points, for one scale. An icon is either iconImage or iconSymbol, and the
// caption is the mug, the text or both with a space between.
struct LabelLayout {
    std::optional<GaugeImage> iconImage;  // a gauge picture
    QString iconSymbol;                   // or a symbol in the label's colour
    QSizeF iconSize;
    bool showsMug = false;
    QString text;
    QFont font;
    double mugWidth = 0;
    double spaceWidth = 0;
    double captionWidth = 0;
    double lineHeight = 0;
    double ascent = 0;
    double capHeight = 0;

    bool hasIcon() const { return !iconSize.isEmpty(); }
    bool hasCaption() const { return captionWidth > 0; }
    QSizeF size() const {
        // The gap counts only between an icon and a caption; paint applies the same rule when it
        // steps past the icon.
        const double spacing = hasIcon() && hasCaption() ? MenuBarLabel::kItemSpacing : 0.0;
        const double height = std::max(hasIcon() ? iconSize.height() : 0.0, hasCaption() ? lineHeight : 0.0);
        // Whole points, as the status item lays it out.
        return QSizeF(std::ceil(iconSize.width() + spacing + captionWidth), std::ceil(height));
    }
};

void chooseIcon(const MenuBarLabel& label, double scale, LabelLayout& layout) {
    const auto& snapshot = label.snapshot;
    const std::optional<qint64> percent = snapshot ? std::optional(snapshot->percent) : std::nullopt;
    const bool charging = snapshot && snapshot->isCharging;
    const bool plugged = snapshot && snapshot->isPluggedIn;
    // Used by the System style, which has no picture, and by a gauge style whose picture could not
    // be made.
    QString fallback = label.systemSymbol();
    switch (label.settings->iconStyle()) {
        case MenuBarSettings::IconStyle::Gauge:
            layout.iconImage =
                MenuBarLabel::miniGaugeImage(percent, charging, plugged, label.colorScheme, scale);
            break;
        case MenuBarSettings::IconStyle::Inside:
            layout.iconImage = label.insideGaugeImage(scale);
            break;
        case MenuBarSettings::IconStyle::System:
            break;
        case MenuBarSettings::IconStyle::Dot:
            layout.iconImage = label.dotImage(scale);
            fallback = "circle.fill";
            break;
        case MenuBarSettings::IconStyle::None:
            return;
    }
    if (layout.iconImage) {
        layout.iconSize = layout.iconImage->sizePoints();
        return;
    }
    layout.iconSymbol = fallback;
    layout.iconSize = Symbols::size(fallback, MenuBarLabel::kSymbolPointSize);
}

LabelLayout makeLayout(const MenuBarLabel& label, double scale) {
    LabelLayout layout;
    chooseIcon(label, scale, layout);
    layout.font = interfaceFont(MenuBarLabel::kFontPixelSize, QFont::Medium);
    const QFontMetricsF metrics(layout.font);
    layout.lineHeight = metrics.ascent() + metrics.descent();
    layout.ascent = metrics.ascent();
    layout.capHeight = metrics.capHeight();
    layout.text = label.text();
    layout.showsMug = label.keepAwakeActive;
    if (layout.showsMug) {
        layout.mugWidth = Symbols::size("mug.fill", MenuBarLabel::kMugPointSize).width();
        layout.captionWidth = layout.mugWidth;
        if (!layout.text.isEmpty()) {
            // Counted only when text follows the mug; otherwise it stays 0 and paint can add it
            // unconditionally.
            layout.spaceWidth = metrics.horizontalAdvance(' ');
            layout.captionWidth += layout.spaceWidth;
        }
    }
    // Measured with TabularText because paint draws with it; plain font metrics could give another
    // width.
    if (!layout.text.isEmpty()) layout.captionWidth += TabularText::width(layout.font, layout.text);
    return layout;
}

}  // namespace

QSizeF MenuBarLabel::idealSize() const {
    return makeLayout(*this, mainScreenBackingScale()).size();
}

void MenuBarLabel::paint(QPainter& painter, const QPointF& origin, double scale) const {
    const LabelLayout layout = makeLayout(*this, scale);
    const QSizeF size = layout.size();
    const std::optional<DynamicColor> tintColor = tint();
    // One colour serves the text, the mug, symbol icons and template pictures; other pictures keep
    // their own colours.
    const QColor foreground = (tintColor ? *tintColor : SystemColors::label).resolve(colorScheme);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    double x = origin.x();
    const double middle = origin.y() + size.height() / 2;
    if (layout.hasIcon()) {
        const QRectF box(x, middle - layout.iconSize.height() / 2, layout.iconSize.width(),
                         layout.iconSize.height());
        if (layout.iconImage) {
            const GaugeImage& icon = *layout.iconImage;
            painter.drawImage(box, icon.isTemplate ? tinted(icon.image, foreground) : icon.image);
        } else {
            Symbols::draw(painter, layout.iconSymbol, box, foreground);
        }
        x += layout.iconSize.width() + (layout.hasCaption() ? kItemSpacing : 0.0);
    }
    if (layout.hasCaption()) {
        // Centres the line on the label's middle: with an ascent of 12 and a descent of 4, the
        // baseline lies 4 points below it.
        const double baseline = middle - layout.lineHeight / 2 + layout.ascent;
        if (layout.showsMug) {
            const QSizeF mug = Symbols::size("mug.fill", kMugPointSize);
            // The mug is centred on the height of the capitals rather than on the line, so it
            // lines up with the digits beside it.
            const double mugMiddle = baseline - layout.capHeight / 2;
            Symbols::draw(painter, "mug.fill",
                          QRectF(x, mugMiddle - mug.height() / 2, mug.width(), mug.height()), foreground);
            x += layout.mugWidth + layout.spaceWidth;
        }
        if (!layout.text.isEmpty()) {
            painter.setPen(foreground);
            TabularText::draw(painter, layout.font, QPointF(x, baseline), layout.text);
        }
    }
    painter.restore();
}

QImage MenuBarLabel::render(double scale) const {
    const QSizeF size = makeLayout(*this, scale).size();
    if (size.isEmpty() || scale <= 0) return {};
    // Rounded up so no edge is cut: 25 points at a scale of 1.5 are 37.5, which makes 38 pixels.
    QImage image(QSize(static_cast<int>(std::ceil(size.width() * scale)),
                       static_cast<int>(std::ceil(size.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    // A new QImage has undefined pixels, so it has to be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    // Set before the painter opens, so paint can go on working in points.
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    paint(painter, QPointF(0, 0), scale);
    return image;
}
