/*
 * Paints one row of battery facts: a status title over a subtitle on the left, and the percent,
 * bolt, separator and temperature on the right. `setReading` stores the reading and the user's
 * settings, renews the accessible texts and asks for a repaint. The static functions turn a
 * reading into words, colour and symbol, and both painting and the accessible texts draw on them,
 * so the two say the same. `baseline` ties the sides together: the height and the vertical
 * positions are worked out from it.
 */
#include "tabs/mac_header_row.h"

#include "battery/formatting.h"
#include "platform/localization.h"
#include "tabs/mac_tab_style.h"
#include "ui/kept_text.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using namespace MacTabStyle;

const MacHeaderRowMetrics kMetrics;
constexpr double kSymbolToFont = 0.9;  // a symbol's height for a font of a given pixel size

QFont titleFont() {
    return styleFont(kMetrics.titlePixelSize, QFont::Bold);
}
QFont subtitleFont() {
    return styleFont(kCaption);
}
QFont temperatureFont() {
    return styleFont(kMetrics.temperaturePixelSize, QFont::DemiBold);
}
QFont percentFont() {
    return styleFont(kMetrics.percentPixelSize, QFont::Bold);
}
QFont percentSignFont() {
    return styleFont(kMetrics.percentSignPixelSize, QFont::DemiBold);
}

// The percent text split at its first "%": before, the sign, after.
struct PercentParts {
    QString before, sign, after;
};

// "62%" becomes "62", "%" and nothing; a translation with the sign in front, "%62", becomes
// nothing, "%" and "62". Text without a sign goes whole into `before`. The split lets the sign
// have a smaller font wherever a language puts it.
PercentParts splitPercent(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('%'));
    if (at < 0) return {text, {}, {}};
    return {text.left(at), QStringLiteral("%"), text.mid(at + 1)};
}

// Must use the same fonts as the drawing in `paintEvent`, or the text would not end at the row's
// right edge.
double percentWidth(const PercentParts& parts) {
    return TabularText::width(percentFont(), parts.before) + textWidth(percentSignFont(), parts.sign) +
           TabularText::width(percentFont(), parts.after);
}

}  // namespace

MacHeaderRow::MacHeaderRow(QWidget* parent) : QWidget(parent) {
    setObjectName("mac-header");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Gives the row its "Reading battery…" description before the first reading arrives.
    updateDescription();
}

void MacHeaderRow::setReading(const std::optional<BatterySnapshot>& snapshot, double heatThresholdC,
                              bool fahrenheit) {
    snapshot_ = snapshot;
    heatThresholdC_ = heatThresholdC;
    fahrenheit_ = fahrenheit;
    updateDescription();
    update();
}

QString MacHeaderRow::statusTitle(const std::optional<BatterySnapshot>& s) {
    if (!s) return QString::fromUtf8("—");
    // The order decides: full wins over charging, and charging over merely plugged in. What is
    // left runs on battery and shows the time to empty.
    if (s->isFullyCharged) return localized("Fully Charged");
    if (s->isCharging)
        return s->timeToFullMinutes ? formatDuration(s->timeToFullMinutes) : localized("Calculating…");
    if (s->isPluggedIn) return localized("On Power");
    return s->timeToEmptyMinutes ? formatDuration(s->timeToEmptyMinutes) : localized("Calculating…");
}

QString MacHeaderRow::statusSubtitle(const std::optional<BatterySnapshot>& s) {
    if (!s) return localized("Reading battery…");
    // A full battery has no case of its own here: plugged in and no longer charging, it reads
    // "Fully Charged" over "Plugged in".
    if (!s->isCharging) return s->isPluggedIn ? localized("Plugged in") : localized("Remaining on battery");
    return s->timeToFullMinutes ? localized("Until full") : localized("Estimating time to full…");
}

std::optional<ThermometerState> MacHeaderRow::thermometerState(const std::optional<BatterySnapshot>& s,
                                                               double heatThresholdC) {
    if (!s || !s->temperatureC) return std::nullopt;
    const double t = *s->temperatureC;
    // Both limits count as reached when equal. With a threshold of 45, 45 is red, 40 to just under
    // 45 is amber and 39 is green. The comparison is in Celsius whatever unit is shown.
    if (t >= heatThresholdC) return ThermometerState{Palette::alertRed, QStringLiteral("thermometer.high")};
    if (t >= kWarmC) return ThermometerState{Palette::warnAmber, QStringLiteral("thermometer.medium")};
    return ThermometerState{Palette::goodGreen, QStringLiteral("thermometer.low")};
}

QString MacHeaderRow::percentText(const std::optional<BatterySnapshot>& s) {
    return localized("%lld%%", {s ? s->percent : 0});
}

double MacHeaderRow::baseline() const {
    // The larger ascent wins so that neither font is cut off at the top. With ascents of 23 and 42
    // the baseline is at 42 and the title starts at 19.
    return std::max(QFontMetricsF(titleFont()).ascent(), QFontMetricsF(percentFont()).ascent());
}

// Nothing wraps, so the width plays no part. The row is as high as the deeper side: the two
// stacked lines on the left or the percent's descent on the right.
int MacHeaderRow::heightForWidth(int) const {
    const double b = baseline();
    const double titleTop = b - QFontMetricsF(titleFont()).ascent();
    const double leading =
        titleTop + lineHeight(titleFont()) + kMetrics.titleSpacing + lineHeight(subtitleFont());
    const double trailing = b + QFontMetricsF(percentFont()).descent();
    return static_cast<int>(std::ceil(std::max(leading, trailing)));
}

QSize MacHeaderRow::sizeHint() const {
    // No width is asked for; the expanding policy takes what the parent gives.
    return {0, heightForWidth(0)};
}

void MacHeaderRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Appearance look = ViewAppearance::of(this);
    const double b = baseline();

    // Leading: the title over the subtitle.
    const double titleTop = b - QFontMetricsF(titleFont()).ascent();
    drawLine(painter, titleFont(), 0, titleTop, statusTitle(snapshot_), SystemColors::label.resolve(look));
    // The same sum as in `heightForWidth`; a change to one needs the other, or the subtitle could
    // be cut off.
    drawLine(painter, subtitleFont(), 0, titleTop + lineHeight(titleFont()) + kMetrics.titleSpacing,
             statusSubtitle(snapshot_), SystemColors::secondaryLabel.resolve(look));

    // Trailing, drawn from the right edge leftwards: the percent, the bolt, the separator, the
    // temperature and its thermometer.
    double right = width();
    const PercentParts parts = splitPercent(percentText(snapshot_));
    double x = right - percentWidth(parts);
    const QColor primary = SystemColors::label.resolve(look);
    painter.setPen(primary);
    TabularText::draw(painter, percentFont(), QPointF(x, b), parts.before);
    double at = x + TabularText::width(percentFont(), parts.before);
    painter.setPen(SystemColors::secondaryLabel.resolve(look));
    KeptText::draw(painter, percentSignFont(), QPointF(at, b), parts.sign);
    at += textWidth(percentSignFont(), parts.sign);
    painter.setPen(primary);
    TabularText::draw(painter, percentFont(), QPointF(at, b), parts.after);
    // From here on `right` is the left edge of what has been drawn, and each further item first
    // subtracts its gap and width from it.
    right = x;

    const QFontMetricsF percentMetrics(percentFont());
    // The middle of the percent's line box, not its baseline: with baseline and ascent at 42 and a
    // height of 53 it is 26.5.
    const double percentCentre = b - percentMetrics.ascent() + percentMetrics.height() / 2;
    // Without a bolt `right` stays put, so the temperature group closes up to the percent.
    if (snapshot_ && snapshot_->isCharging) {
        const QSizeF bolt =
            Symbols::size(QStringLiteral("bolt.fill"), kMetrics.boltPixelSize * kSymbolToFont);
        right -= kMetrics.boltSpacing + bolt.width();
        Symbols::draw(painter, QStringLiteral("bolt.fill"),
                      QRectF(QPointF(right, percentCentre - bolt.height() / 2), bolt),
                      SystemColors::green.resolve(look));
    }

    const std::optional<ThermometerState> thermometer = thermometerState(snapshot_, heatThresholdC_);
    // The separator goes too when there is no temperature, as it would divide nothing.
    if (!thermometer) return;
    // From 200, a gap of 9 and a width of 1 put the separator at 190, and the next gap ends the
    // temperature at 181.
    right -= kMetrics.groupSpacing + kMetrics.separatorWidth;
    const double separatorCentre = b - kMetrics.separatorBaselineDrop;
    painter.fillRect(QRectF(right, separatorCentre - kMetrics.separatorHeight / 2, kMetrics.separatorWidth,
                            kMetrics.separatorHeight),
                     withOpacity(SystemColors::secondaryLabel.resolve(look), kMetrics.separatorOpacity));
    right -= kMetrics.groupSpacing;

    const QColor tint = thermometer->color.resolve(look);
    // A thermometer state exists only with a reading and a temperature, so `snapshot_` can be
    // dereferenced here.
    const QString temperature = formatTemperature(snapshot_->temperatureC, fahrenheit_);
    right -= TabularText::width(temperatureFont(), temperature);
    painter.setPen(tint);
    TabularText::draw(painter, temperatureFont(), QPointF(right, b), temperature);
    const QFontMetricsF temperatureMetrics(temperatureFont());
    const double temperatureCentre = b - temperatureMetrics.ascent() + temperatureMetrics.height() / 2;
    const QSizeF symbol = Symbols::size(thermometer->symbol, kMetrics.thermometerPixelSize * kSymbolToFont);
    right -= kMetrics.thermometerSpacing + symbol.width();
    Symbols::draw(painter, thermometer->symbol,
                  QRectF(QPointF(right, temperatureCentre - symbol.height() / 2), symbol), tint);
}

void MacHeaderRow::updateDescription() {
    setAccessibleName(statusTitle(snapshot_));
    // The default unit and threshold may already have changed, so this is built afresh from the
    // stored values at each reading.
    QString description = statusSubtitle(snapshot_) + QStringLiteral(", ") + percentText(snapshot_);
    if (snapshot_ && snapshot_->temperatureC)
        description += QStringLiteral(", ") + formatTemperature(snapshot_->temperatureC, fahrenheit_);
    setAccessibleDescription(description);
}
