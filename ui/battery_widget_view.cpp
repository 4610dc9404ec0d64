/*
 * Draws the battery widget's content from one `Inputs` value and describes the same content to
 * assistive technology. The widget only stores the inputs; its paint event hands them to the
 * static `paint`, which any other painter can use as well. `paint` chooses between an empty state,
 * a single column and two columns, and the column helpers measure their fonts before they place
 * anything, from the top down. The static text, colour and age functions hold the rules, and the
 * description reuses the text and age ones, so a changed rule reaches both. Ages count from the
 * inputs' date, not from the clock, so they move on only when new inputs are set.
 */
#include "ui/battery_widget_view.h"

#include "platform/localization.h"
#include "ui/battery_ring.h"
#include "ui/blur_layer.h"
#include "ui/interface_font.h"
#include "ui/level_bar.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using Mac = WidgetSnapshot::Mac;
using Device = WidgetSnapshot::Device;
using Metrics = BatteryWidgetView::Metrics;

constexpr qint64 kMinutesPerHour = 60;
// For whole percents "above 20" and "from 21" are the same border, so the Mac's figure and its bar
// turn amber at the same level. Change the two together.
constexpr qint64 kPrimaryAbovePercent = 20;
constexpr qint64 kRedAtOrBelowPercent = 10;
constexpr qint64 kGreenBarFromPercent = 21;
constexpr double kSecondsPerMinute = 60;

// The colours a drawing resolves once for its appearance.
struct Styles {
    QColor primary;
    QColor secondary;
    QColor tertiary;
    Appearance appearance;
};

Styles stylesFor(Appearance appearance) {
    return {SystemColors::label.resolve(appearance), SystemColors::secondaryLabel.resolve(appearance),
            SystemColors::tertiaryLabel.resolve(appearance), appearance};
}

// Ascent plus descent, without the font's leading; the layouts below add their own gaps between
// lines.
double lineHeight(const QFont& font) {
    return QFontMetricsF(font).height();
}

// `base` made smaller, down to `minimumScale` of its size, until `text` fits `width`.
QFont shrunkToFit(const QFont& base, const QString& text, double width, double minimumScale) {
    // `base` needs a size in pixels: Qt reports -1 for a font sized in points, which would end up
    // as 1 pixel here.
    const double natural = TabularText::width(base, text);
    // An empty text has no width to divide by, so it keeps the base font.
    if (natural <= width || natural <= 0) return base;
    const double scale = std::max(minimumScale, width / natural);
    QFont font = base;
    // Qt takes whole pixels only, and rounding down keeps the text from growing past `width`. Text
    // of 40 pixels that is 160 wide shrinks to 30 pixels for a width of 120. For a width of 80 a
    // minimum scale of 0.7 stops it at 28 pixels, still too wide, and the caller has to cut it.
    font.setPixelSize(std::max(1, static_cast<int>(std::floor(base.pixelSize() * scale))));
    return font;
}

// One line of text with its top-left corner at `topLeft`, no wider than `width`: shrunk as far as
// allowed, then cut with an ellipsis. Digits keep equal widths when `tabular`.
void drawLine(QPainter& painter, const QFont& base, const QString& text, const QPointF& topLeft, double width,
              double minimumScale, const QColor& color, bool tabular = false) {
    // A minimum scale of 1 rules out shrinking, so such a line goes straight to the ellipsis.
    const QFont font = shrunkToFit(base, text, width, minimumScale);
    const QFontMetricsF metrics(font);
    // A shrunk line keeps the middle of the line it stands in.
    const QPointF origin(topLeft.x(),
                         topLeft.y() + (lineHeight(base) - metrics.height()) / 2 + metrics.ascent());
    painter.setPen(color);
    painter.setFont(font);
    // Equal digit widths are kept only for text that fits whole; a line that must be cut takes the
    // plain path below, which can add the ellipsis.
    if (tabular && TabularText::width(font, text) <= width) {
        TabularText::draw(painter, font, origin, text);
        return;
    }
    painter.drawText(origin, metrics.elidedText(text, Qt::ElideRight, width));
}

// A symbol in one colour. A two-colour drawing (the laptop) shows as an outline: its secondary
// group (the screen) is cut out of the primary one.
void drawSymbol(QPainter& painter, const QString& name, const QRectF& box, const QColor& color) {
    // The cut-out needs a layer of its own: erasing directly on `painter` would also remove the
    // background behind the symbol.
    BlurLayer layer(painter, box);
    Symbols::draw(layer.painter(), name, box, color);
    // In this mode the source's opacity decides how much is erased and its colour does not matter.
    // The transparent brush leaves the primary group alone, and the opaque black one removes the
    // secondary group completely.
    layer.painter().setCompositionMode(QPainter::CompositionMode_DestinationOut);
    Symbols::drawPalette(layer.painter(), name, box, QBrush(Qt::transparent), QBrush(Palette::black));
    layer.drawInto(painter);
}

// A symbol standing beside text of `textHeight` at `pointSize`, its left edge at `x`, centred on
// the line that starts at `top`; its width.
double drawSymbolInLine(QPainter& painter, const QString& name, double pointSize, double x, double top,
                        double textHeight, const QColor& color, const Metrics& m) {
    // At a point size of 12 and a share of 0.85 the symbol is asked for at 10.2.
    const QSizeF size = Symbols::size(name, pointSize * m.symbolHeightPerPoint);
    drawSymbol(painter, name, QRectF(QPointF(x, top + (textHeight - size.height()) / 2), size), color);
    return size.width();
}

// Symbol at the top, text at the bottom, as tall as `area`.
void paintEmptyState(QPainter& painter, const QRectF& area, const QString& symbol, const QString& text,
                     const Styles& s, const Metrics& m) {
    const QSizeF glyph = Symbols::size(symbol, m.emptySymbolSize * m.symbolHeightPerPoint);
    Symbols::draw(painter, symbol, QRectF(area.topLeft(), glyph), s.secondary);
    const QFont font = interfaceFont(m.emptyTextSize, QFont::Medium);
    const double textHeight = WrappedText::height(font, text, area.width());
    // The text keeps its whole height; the space between it and the symbol gives way first.
    const double textTop = std::max(area.top() + glyph.height() + m.emptySpacing, area.bottom() - textHeight);
    painter.setPen(s.secondary);
    WrappedText::draw(painter, font, QPointF(area.left(), textTop), area.width(), text);
}

// The two stretches of a column split what is left over equally, each at least its minimum.
std::pair<double, double> splitStretches(double free, double firstMinimum, double secondMinimum) {
    // With minimums of 4 and 6, 20 left over gives 10 and 10, and 11 gives 5 and 6.
    double first = free / 2;
    double second = free / 2;
    if (second < secondMinimum) {
        second = secondMinimum;
        first = free - second;
    }
    // Checked last because taking from the first stretch may have pushed it below its own minimum.
    // With 9 left over the result is 4 and 6, one more than there is; a negative rest also gives 4
    // and 6. The column then overflows downwards instead of letting its lines overlap.
    if (first < firstMinimum) {
        first = firstMinimum;
        second = std::max(secondMinimum, free - first);
    }
    return {first, second};
}

void paintMacColumn(QPainter& painter, const QRectF& area, const BatteryWidgetView::Inputs& inputs,
                    const Styles& s, const Metrics& m) {
    if (!inputs.mac) {
        paintEmptyState(painter, area, QStringLiteral("desktopcomputer"),
                        localized("This computer has no battery."), s, m);
        return;
    }
    const Mac& mac = *inputs.mac;
    const QFont headerFont = interfaceFont(m.headerSize, QFont::DemiBold);
    const QFont percentFont = interfaceFont(m.percentSize, QFont::Bold);
    const QFont statusFont = interfaceFont(m.statusSize, QFont::Medium);
    // Health comes from the snapshot, while the other figures come from `inputs.mac`, which may be
    // a fresher reading.
    const std::optional<QString> health = BatteryWidgetView::healthText(inputs.snapshot);

    const double headerHeight = lineHeight(headerFont);
    const double percentHeight = lineHeight(percentFont);
    const double statusHeight = lineHeight(statusFont);
    // Everything of fixed height, summed before drawing because the two gaps depend on what
    // remains. The health line counts only when it will be drawn; it uses the status font, hence
    // the same height.
    const double fixed = headerHeight + percentHeight + m.barTopPadding + m.barHeight + statusHeight +
                         (health ? m.healthTopPadding + statusHeight : 0);
    const auto [headerGap, barGap] = splitStretches(area.height() - fixed, m.headerToPercent, m.barToStatus);

    // Header: the laptop glyph and "Laptop", and the power state's symbol on the trailing edge.
    double y = area.top();
    const double symbolWidth = drawSymbolInLine(painter, QStringLiteral("laptopcomputer"), m.headerSize,
                                                area.left(), y, headerHeight, s.secondary, m);
    const double titleLeft = area.left() + symbolWidth + m.headerSpacing;
    // Charging wins over plugged in: a Mac that is both shows the bolt.
    const std::optional<QString> power = mac.charging ? std::optional<QString>(QStringLiteral("bolt.fill"))
                                         : mac.plugged
                                             ? std::optional<QString>(QStringLiteral("powerplug.fill"))
                                             : std::nullopt;
    double titleRight = area.right();
    if (power) {
        const QSizeF powerSize = Symbols::size(*power, m.powerSymbolSize * m.symbolHeightPerPoint);
        // The title's right limit moves in by the symbol and a gap, so a long translation is cut
        // before it reaches the symbol.
        titleRight -= powerSize.width() + m.headerSpacing;
        Symbols::draw(
            painter, *power,
            QRectF(QPointF(area.right() - powerSize.width(), y + (headerHeight - powerSize.height()) / 2),
                   powerSize),
            Palette::goodGreen.resolve(s.appearance));
    }
    drawLine(painter, headerFont, localized("Laptop"), QPointF(titleLeft, y), titleRight - titleLeft, 1,
             s.secondary);
    y += headerHeight + headerGap;

    // The large figure may shrink to 0.7 of its size before it is cut, so "100%" can still fit a
    // narrow column.
    drawLine(painter, percentFont, localized("%lld%%", {mac.percent}), QPointF(area.left(), y), area.width(),
             m.percentMinimumScale, BatteryWidgetView::macPercentColor(mac).resolve(s.appearance), true);
    y += percentHeight + m.barTopPadding;

    LevelBar{mac.percent, BatteryWidgetView::levelBarTint(mac)}.paint(
        painter, QRectF(area.left(), y, area.width(), m.barHeight), s.appearance);
    y += m.barHeight + barGap;

    drawLine(painter, statusFont, BatteryWidgetView::statusText(mac), QPointF(area.left(), y), area.width(),
             m.statusMinimumScale, s.secondary);
    y += statusHeight;
    if (health) {
        drawLine(painter, statusFont, *health, QPointF(area.left(), y + m.healthTopPadding), area.width(), 1,
                 s.tertiary);
    }
}

// One device: its ring, its name with its age below, and its percent on the trailing edge.
// Returns the row's height.
double paintDeviceRow(QPainter& painter, const QRectF& area, const Device& device, Date date, const Styles& s,
                      const Metrics& m) {
    // Staleness is worked out once and passed on, so ring, percent and opacity agree within a row.
    const bool stale = BatteryWidgetView::isStale(device, date);
    const std::optional<QString> age = BatteryWidgetView::ageLine(device, date);
    const QFont nameFont = interfaceFont(m.nameSize, QFont::Medium);
    const QFont ageFont = interfaceFont(m.ageSize, QFont::Medium);
    const QFont percentFont = interfaceFont(m.devicePercentSize, QFont::DemiBold);
    const BatteryRing ring{device.symbol, device.percent, device.charging, stale,
                           BatteryRing::kWidgetRowSizes};

    const double textHeight = lineHeight(nameFont) + (age ? m.nameToAge + lineHeight(ageFont) : 0);
    // The ring's 29 is the least height of a row; taller text makes the row grow, and both are
    // centred on the same line.
    const double rowHeight = std::max(ring.sizes.size, textHeight);
    const double centre = area.top() + rowHeight / 2;

    painter.save();
    // Qt's opacity is set outright, not multiplied with the painter's earlier one. The restore at
    // the end keeps a stale row from fading the rows after it.
    painter.setOpacity(stale ? m.staleRowOpacity : 1.0);
    ring.paint(painter, QPointF(area.left(), centre - ring.sizes.size / 2), s.appearance);

    const QString percent = localized("%lld%%", {device.percent});
    // The percent is measured first and keeps its full width; the name and the age have to share
    // what is left.
    const double percentWidth = TabularText::width(percentFont, percent);
    const QFontMetricsF percentMetrics(percentFont);
    painter.setPen(BatteryWidgetView::devicePercentColor(device, stale).resolve(s.appearance));
    TabularText::draw(
        painter, percentFont,
        QPointF(area.right() - percentWidth, centre - percentMetrics.height() / 2 + percentMetrics.ascent()),
        percent);

    // Ring, text, the stretch and the percent are spaced apart like a row's items.
    const double textLeft = area.left() + ring.sizes.size + m.rowItemSpacing;
    // Two gaps are taken off on the right, one on each side of the stretch, even when the stretch
    // is empty. In a row 150 wide with a percent of 30, the text starts at 29 + 7 = 36 and gets
    // 150 - 30 - 14 - 36 = 70. A row too narrow for its parts gives 0, not a negative width.
    const double textWidth = std::max(0.0, area.right() - percentWidth - 2 * m.rowItemSpacing - textLeft);
    const double textTop = centre - textHeight / 2;
    drawLine(painter, nameFont, device.name, QPointF(textLeft, textTop), textWidth, m.nameMinimumScale,
             s.primary);
    if (age) {
        drawLine(painter, ageFont, *age, QPointF(textLeft, textTop + lineHeight(nameFont) + m.nameToAge),
                 textWidth, 1, s.tertiary);
    }
    painter.restore();
    return rowHeight;
}

void paintDeviceColumn(QPainter& painter, const QRectF& area, const BatteryWidgetView::Inputs& inputs,
                       const Styles& s, const Metrics& m) {
    const QList<Device> devices = BatteryWidgetView::shownDevices(inputs.snapshot);
    if (!devices.isEmpty()) {
        double y = area.top();
        for (const Device& device : devices) {
            // Each row reports the height it took, which places the next one: after a row of 29
            // and a gap of 8 it starts 37 lower. Rows are not checked against the bottom; the clip
            // set in `paint` cuts off what does not fit.
            y += paintDeviceRow(painter, QRectF(area.left(), y, area.width(), area.bottom() - y), device,
                                inputs.date, s, m) +
                 m.rowSpacing;
        }
        return;
    }
    const QFont titleFont = interfaceFont(m.devicesTitleSize, QFont::DemiBold);
    const QFont hintFont = interfaceFont(m.devicesHintSize, QFont::Normal);
    const QString hint = localized("Connect an iPhone, or turn on AirPods on your iPhone in Brightwell.");
    const double titleHeight = lineHeight(titleFont);
    const double hintHeight = WrappedText::height(hintFont, hint, area.width());
    // The empty column is laid out as title, stretch, hint, stretch, which makes three gaps. With
    // a height of 140, a title of 15 and a hint of 45, 65 is left and each stretch gets 32.5.
    const double free = area.height() - titleHeight - hintHeight - 3 * m.devicesEmptySpacing;
    const double stretch = std::max(0.0, free / 2);

    drawLine(painter, titleFont, localized("Devices"), area.topLeft(), area.width(), 1, s.secondary);
    painter.setPen(s.tertiary);
    // Two of the gaps lie above the hint. In the same example it starts at 15 + 10 + 32.5 = 57.5
    // and ends at 102.5, with the last gap and the second stretch below it.
    WrappedText::draw(painter, hintFont,
                      QPointF(area.left(), area.top() + titleHeight + 2 * m.devicesEmptySpacing + stretch),
                      area.width(), hint);
}

QString joinedDescription(const BatteryWidgetView::Inputs& inputs) {
    // The cases follow the branches of `paint`, so a new branch there needs its counterpart here.
    if (!inputs.snapshot) return localized("Open Brightwell once to fill this widget.");
    QStringList parts;
    if (inputs.mac) {
        QStringList mac{localized("Laptop"), localized("%lld%%", {inputs.mac->percent}),
                        BatteryWidgetView::statusText(*inputs.mac)};
        if (const auto health = BatteryWidgetView::healthText(inputs.snapshot)) mac.append(*health);
        // Commas join the facts about one battery and full stops separate the batteries, as in
        // "Laptop, 80%, On battery. Phone, 50%".
        parts.append(mac.join(", "));
    } else {
        parts.append(localized("This computer has no battery."));
    }
    if (inputs.family != WidgetFamily::Medium) return parts.join(". ");
    // Taking the list from `shownDevices` keeps the description to the devices that are drawn.
    for (const Device& device : BatteryWidgetView::shownDevices(inputs.snapshot)) {
        QString line = device.name + ", " + localized("%lld%%", {device.percent});
        if (const auto age = BatteryWidgetView::ageLine(device, inputs.date)) line += ", " + *age;
        parts.append(line);
    }
    return parts.join(". ");
}

}  // namespace

BatteryWidgetView::BatteryWidgetView(Inputs inputs, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("batteryWidget"));
    // Going through the setter gives the widget its accessible name and description from the
    // start.
    setInputs(std::move(inputs));
}

// The one place where the inputs change. The accessible texts are built here and not while
// painting, so they keep the language and the ages of this call until the next one.
void BatteryWidgetView::setInputs(Inputs inputs) {
    inputs_ = std::move(inputs);
    if (!inputs_.snapshot) {
        setAccessibleName(localized("Open Brightwell once to fill this widget."));
    } else {
        setAccessibleName(inputs_.mac ? localized("Laptop") : localized("This computer has no battery."));
    }
    setAccessibleDescription(joinedDescription(inputs_));
    update();
}

// Expects minutes of 0 or more. 252 is split into 252 / 60 = 4 hours and a remainder of 12; 120
// leaves no remainder, so its minutes are dropped.
QString BatteryWidgetView::durationText(qint64 minutes) {
    if (minutes < kMinutesPerHour) return localized("%lldm", {minutes % kMinutesPerHour});
    if (minutes % kMinutesPerHour == 0) return localized("%lldh", {minutes / kMinutesPerHour});
    return localized("%lldh %lldm", {minutes / kMinutesPerHour, minutes % kMinutesPerHour});
}

QString BatteryWidgetView::agoText(qint64 minutes) {
    return localized("%@ ago", {durationText(std::max<qint64>(minutes, 1))});
}

QString BatteryWidgetView::statusText(const Mac& mac) {
    // Charging is tested before plugged in, so the time to full is not hidden behind "On power".
    // What counts is whether an estimate is present, not its value: an estimate of 0 reads as "0m
    // to full".
    if (mac.charging) {
        return mac.minutesToFull ? localized("%@ to full", {durationText(*mac.minutesToFull)})
                                 : localized("Charging");
    }
    if (mac.plugged) return localized("On power");
    return mac.minutesToEmpty ? localized("%@ left", {durationText(*mac.minutesToEmpty)})
                              : localized("On battery");
}

std::optional<QString> BatteryWidgetView::healthText(const std::optional<WidgetSnapshot>& snapshot) {
    // The order matters: each test makes the next dereference valid.
    if (!snapshot || !snapshot->mac || !snapshot->mac->healthPercent) return std::nullopt;
    // 0 stands for "no capacity known", not for a dead battery.
    if (*snapshot->mac->healthPercent == 0) return std::nullopt;
    return localized("Health %lld%%", {*snapshot->mac->healthPercent});
}

DynamicColor BatteryWidgetView::macPercentColor(const Mac& mac) {
    // Charging overrides the level, so even 5 % is green. On battery 21 is primary, 20 and 11 are
    // amber, and 10 is red.
    if (mac.charging) return Palette::goodGreen;
    if (mac.percent > kPrimaryAbovePercent) return SystemColors::label;
    if (mac.percent > kRedAtOrBelowPercent) return Palette::warnAmber;
    return Palette::alertRed;
}

DynamicColor BatteryWidgetView::levelBarTint(const Mac& mac) {
    // Unlike the figure, which turns to the primary colour above 20 %, the bar stays green there.
    if (mac.charging || mac.percent >= kGreenBarFromPercent) return Palette::goodGreen;
    return mac.percent > kRedAtOrBelowPercent ? Palette::warnAmber : Palette::alertRed;
}

DynamicColor BatteryWidgetView::devicePercentColor(const Device& device, bool stale) {
    // Staleness comes first so that an old reading taken while charging does not look current; the
    // ring drops its badge by the same rule.
    if (stale) return SystemColors::secondaryLabel;
    if (device.charging) return Palette::goodGreen;
    if (device.percent <= kRedAtOrBelowPercent) return Palette::alertRed;
    if (device.percent > kPrimaryAbovePercent) return SystemColors::label;
    return Palette::warnAmber;
}

QList<Device> BatteryWidgetView::shownDevices(const std::optional<WidgetSnapshot>& snapshot) {
    if (!snapshot) return {};
    // Qt requires the count passed to `first` to be no larger than the list, hence the minimum.
    return snapshot->devices.first(std::min(snapshot->devices.size(), kMaximumDevices));
}

double BatteryWidgetView::ageSeconds(const Device& device, Date date) {
    return date.secondsSince(device.seen);
}

bool BatteryWidgetView::isStale(const Device& device, Date date) {
    // The limit itself counts: at exactly 1800 seconds a reading is stale. Since age lines begin
    // at 120 seconds, a stale row also has one. A negative age stays below both limits and counts
    // as fresh.
    return ageSeconds(device, date) >= kStaleSeconds;
}

std::optional<QString> BatteryWidgetView::ageLine(const Device& device, Date date) {
    const double age = ageSeconds(device, date);
    if (age < kAgeLineSeconds) return std::nullopt;
    // 179 seconds is 2.98 minutes and reads "2m ago". From 120 seconds on the result is at least
    // 2, so the minimum in `agoText` does not come into play here.
    return agoText(static_cast<qint64>(std::floor(age / kSecondsPerMinute)));
}

void BatteryWidgetView::paint(QPainter& painter, const QRectF& content, const Inputs& inputs,
                              Appearance appearance, const Metrics& m) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Intersecting keeps a clip the caller has already set; replacing it could let the content
    // draw outside the caller's area.
    painter.setClipRect(content, Qt::IntersectClip);
    const Styles s = stylesFor(appearance);
    // Tested before the family and without regard to `inputs.mac`: a Mac reading alone does not
    // replace the empty state.
    if (!inputs.snapshot) {
        paintEmptyState(painter, content, QStringLiteral("bolt.batteryblock"),
                        localized("Open Brightwell once to fill this widget."), s, m);
    } else if (inputs.family == WidgetFamily::Medium) {
        // Both columns are equally wide. For a content width of 300 each gets (300 - 28 - 1) / 2 =
        // 135.5, the divider starts at 149.5, and the devices run from 164.5 to 300.
        const double columnWidth = (content.width() - 2 * m.columnSpacing - m.dividerWidth) / 2;
        paintMacColumn(painter, QRectF(content.left(), content.top(), columnWidth, content.height()), inputs,
                       s, m);
        const double dividerLeft = content.left() + columnWidth + m.columnSpacing;
        painter.fillRect(QRectF(dividerLeft, content.top(), m.dividerWidth, content.height()),
                         withOpacity(s.primary, m.dividerOpacity));
        const double devicesLeft = dividerLeft + m.dividerWidth + m.columnSpacing;
        paintDeviceColumn(painter, QRectF(devicesLeft, content.top(), columnWidth, content.height()), inputs,
                          s, m);
    } else {
        // The large family ends up here as well and gets the single column across the full width.
        paintMacColumn(painter, content, inputs, s, m);
    }
    painter.restore();
}

void BatteryWidgetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole widget is the content area: no padding is added here.
    paint(painter, rect(), inputs_, ViewAppearance::of(this));
}
