/*
 * Checks what the menu bar shows: the text segments and the choice of metrics, the smart label's
 * tint and text, and the battery glyphs as they are really drawn. The text checks feed hand-set
 * snapshots to MenuBarSettings and MenuBarLabel and compare the results. The glyph checks render
 * an image, convert it to plain ARGB and sample pixels at positions given in points, scaled by the
 * image's real width. The settings checks share one fixed suite and build on each other, so their
 * order matters.
 */
#include "battery/formatting.h"
#include "menubar/inside_gauge.h"
#include "menubar/menu_bar_image.h"
#include "menubar/menu_bar_label.h"
#include "settings/menu_bar_settings.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"
#include "ui/system_colors.h"

#include <QColor>
#include <QImage>

namespace SelfTest {

namespace {

using Metric = MenuBarSettings::Metric;
using IconStyle = MenuBarSettings::IconStyle;

// The offscreen platform reports a scale of 1; the checks sample pixels as a Retina menu bar has them.
constexpr double kPixelScale = 2.0;
constexpr QSizeF kWideGlyphFrame{39.0, 13.0};
constexpr QSizeF kNarrowGlyphFrame{30.0, 13.0};
const QString kMenuBarSuite = "bwl.selftest.menubar";

// Used for the detail of a check, so a missing segment reads "nil" there instead of being
// dereferenced.
QString segmentText(const std::optional<MenuBarSegment>& segment) {
    return segment ? segment->text : QString("nil");
}

QString firstText(const MenuBarLabel::Smart& smart) {
    return smart.segments.isEmpty() ? QString("nil") : smart.segments.first().text;
}

// Pixels are read unpremultiplied, rows counted from the top.
QImage readable(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// Counts the transparent pixels in the middle of an inside glyph on battery (points 6-21 across,
// 4-9 down, in a 39 × 13 pt frame): the holes of the cut-out number.
int countInsideHoles(qint64 percent) {
    const auto image =
        renderMenuBarImage(InsideGauge{percent, false, false, std::nullopt}, kWideGlyphFrame, kPixelScale);
    // A failed render counts as no holes, which the caller's lower limits then turn into a failed
    // check.
    if (!image) return 0;
    const QImage pixels = readable(*image);
    // The scale comes from the image and not from kPixelScale, so the sampled area follows the
    // size really drawn. An image 78 px wide gives 78 / 39 = 2, hence rows 8 to 17 and columns 12
    // to 41, 300 pixels in all.
    const double s = pixels.width() / kWideGlyphFrame.width();
    int holes = 0;
    for (int y = static_cast<int>(4 * s); y < static_cast<int>(9 * s); ++y) {
        for (int x = static_cast<int>(6 * s); x < static_cast<int>(21 * s); ++x) {
            // The low limit leaves out half-covered edge pixels, so only clear openings are
            // counted.
            if (pixels.pixelColor(x, y).alphaF() < 0.1) ++holes;
        }
    }
    return holes;
}

// The brightness of the most opaque pixel at the top of a 50 % mini gauge's outline, or nothing
// when no pixel there is clearly drawn.
std::optional<double> gaugeOutlineBrightness(Appearance appearance) {
    const auto gauge = MenuBarLabel::miniGaugeImage(50, false, false, appearance, kPixelScale);
    if (!gauge) return std::nullopt;
    const QImage pixels = readable(gauge->image);
    const double s = pixels.width() / MenuBarLabel::kMiniGaugeFrame.width();
    // At 2 px per point this is column 16 and rows 0 to 5, a short vertical strip that crosses the
    // top line of the outline.
    const int column = static_cast<int>(8 * s);
    const int rows = static_cast<int>(3 * s);
    if (column >= pixels.width() || rows <= 0) return std::nullopt;
    // Starts below any real alpha so the first row is taken even when it is fully transparent. The
    // comparison is strict, so of equally opaque pixels the topmost one counts.
    double bestAlpha = -1;
    double brightness = 0;
    for (int y = 0; y < rows && y < pixels.height(); ++y) {
        const QColor color = pixels.pixelColor(column, y);
        if (color.alphaF() > bestAlpha) {
            bestAlpha = color.alphaF();
            // The mean of the three channels. The pixels are unpremultiplied, so a
            // half-transparent white still reads as 1 and not as 0.5.
            brightness = (color.redF() + color.greenF() + color.blueF()) / 3.0;
        }
    }
    // Without this limit a nearly empty strip would report the colour of a faint pixel as if it
    // were the outline.
    if (bestAlpha <= 0.2) return std::nullopt;
    return brightness;
}

void testMenuBarMetrics() {
    // The suite has a fixed name because a second settings object further down opens it again by
    // that name.
    Defaults suite = openFixedSuite(kMenuBarSuite);
    MenuBarSettings settings(suite);

    BatterySnapshot metrics = fixtureSnapshot();
    metrics.percent = 83;
    metrics.temperatureC = 29.0;
    metrics.isCharging = true;
    metrics.voltageV = 12.0;
    metrics.amperageA = 3.0;
    metrics.timeToFullMinutes = 75;

    const auto percentage = MenuBarSettings::segment(Metric::Percentage, metrics);
    check("metric: percentage", percentage && percentage->text == "83%", segmentText(percentage));
    // The segment follows the user's unit; 29.0 °C is 84.2 °F.
    const QString expectedTemperature =
        formatNumber(usesFahrenheit() ? 84.2 : 29.0, 1) + QString::fromUtf8("°");
    const auto temperature = MenuBarSettings::segment(Metric::Temperature, metrics);
    check("metric: temperature (1 decimal)", temperature && temperature->text == expectedTemperature,
          segmentText(temperature));
    const auto power = MenuBarSettings::segment(Metric::Power, metrics);
    check("metric: power has bolt when charging", power && power->symbol == QString("bolt.fill"),
          segmentText(power));
    // 135 minutes is 2 × 60 + 15.
    const QString duration = MenuBarSettings::compactDuration(135);
    check("compact duration", duration == "2h15m", duration);

    // Empties the selection first, so the toggles below start from a known state: percentage and
    // temperature fill the two places and power is turned away.
    settings.setMetrics({});
    settings.saveMetrics();
    settings.toggleMetric(Metric::Percentage);
    settings.toggleMetric(Metric::Temperature);
    settings.toggleMetric(Metric::Power);
    check("metrics capped at 2", settings.metrics().size() == 2,
          SelfTestText::quotedList(MenuBarSettings::rawValues(settings.metrics())));
    check("third metric blocked", !settings.showsMetric(Metric::Power));
    // Toggling a metric that is already chosen takes it out, which leaves temperature alone.
    settings.toggleMetric(Metric::Percentage);
    check("toggle removes selected",
          !settings.showsMetric(Metric::Percentage) && settings.metrics().size() == 1);

    // 12 % and unplugged: below the limits of 20 and 25 used further down, but above the limit of
    // 10.
    BatterySnapshot low = fixtureSnapshot();
    low.percent = 12;
    low.isPluggedIn = false;
    BatterySnapshot charging = fixtureSnapshot();
    charging.isCharging = true;
    charging.isPluggedIn = true;
    charging.voltageV = 12.0;
    charging.amperageA = 3.0;
    charging.timeToFullMinutes = 60;
    BatterySnapshot warm = fixtureSnapshot();
    warm.temperatureC = 42.0;
    warm.isPluggedIn = false;
    warm.percent = 60;
    // Differs from `warm` in temperature only. At 60 % it is well above the low limit of 20, so a
    // tint on it can't come from the battery level.
    BatterySnapshot hot = warm;
    hot.temperatureC = 50.0;

    // Wrapped in optionals so they compare directly with a tint that may be absent; an absent tint
    // equals neither.
    const std::optional<DynamicColor> red = SystemColors::red;
    const std::optional<DynamicColor> green = SystemColors::green;
    check("smart: low → red %", MenuBarLabel::smartSegments(low, 20, true).tint == red, "tint");
    const auto chargingSmart = MenuBarLabel::smartSegments(charging, 20, true);
    QStringList chargingTexts;
    bool showsWatts = false;
    // Collects the texts for the detail and looks for "W" in each of them, so the check doesn't
    // depend on where the watts stand in the row.
    for (const MenuBarSegment& segment : chargingSmart.segments) {
        chargingTexts.append(segment.text);
        showsWatts = showsWatts || segment.text.contains("W");
    }
    check("smart: charging → green + watts", chargingSmart.tint == green && showsWatts,
          chargingTexts.join(QString::fromUtf8("·")));
    const QString warmText = firstText(MenuBarLabel::smartSegments(warm, 20, true));
    check("smart: warm → temperature", warmText.contains(QString::fromUtf8("°")), warmText);
    // Must come before the first setLowColor below, since it is the default that is being read.
    check("lowColor defaults ON for a fresh install", settings.lowColor());
    const auto lowWithoutColour = MenuBarLabel::smartSegments(low, 20, false);
    check("smart: low colour suppressed when off", !lowWithoutColour.tint, "tint");
    check("smart: still shows the % when colour is off", firstText(lowWithoutColour) == "12%",
          firstText(lowWithoutColour));
    // Passes for no tint as well as for another colour; only red would mean that the limit was
    // ignored.
    check("smart: threshold respected (12% vs 10% limit)",
          MenuBarLabel::smartSegments(low, 10, true).tint != red, "tint");
    check("smart: threshold respected (12% vs 25% limit)",
          MenuBarLabel::smartSegments(low, 25, true).tint == red, "tint");
    check("smart: heat colour survives lowColor off",
          MenuBarLabel::smartSegments(hot, 20, false).tint.has_value(), "tint");

    settings.setLowColor(false);
    // A new settings object on the same suite, so the value has to come from what was stored and
    // not from the memory of `settings`.
    const MenuBarSettings reread(Defaults::suite(kMenuBarSuite));
    check("lowColor persists when turned off", !reread.lowColor());

    settings.setLowColor(true);
    // Keeps the values written here from staying behind under the fixed suite name.
    suite.removePersistentDomain();
}

void testInsideGauge() {
    const QList<Metric> percentAndTemperature{Metric::Percentage, Metric::Temperature};
    // The same two metrics go through both styles: Inside drops the percentage because the glyph
    // already carries the number, while Gauge leaves the list and its order untouched.
    check("inside style: the percentage isn't repeated as text",
          MenuBarLabel::textMetrics(IconStyle::Inside, percentAndTemperature) ==
                  QList<Metric>{Metric::Temperature} &&
              MenuBarLabel::textMetrics(IconStyle::Gauge, percentAndTemperature) == percentAndTemperature);
    check("inside style: glyph alone when percentage is the only metric",
          MenuBarLabel::textMetrics(IconStyle::Inside, {Metric::Percentage}).isEmpty());

    QStringList styleNames;
    for (IconStyle style : MenuBarSettings::allIconStyles())
        styleNames.append(MenuBarSettings::rawValue(style));
    // Compares the whole list, so adding, renaming or moving a style fails here until the expected
    // names are changed with it.
    check("inside style: listed after Gauge and persisted by name",
          styleNames == QStringList{"gauge", "inside", "system", "dot", "none"} &&
              MenuBarSettings::iconStyleFromRaw("inside") == IconStyle::Inside);

    const QList<InsideGauge> levels = {
        {0, false, false, std::nullopt},  {5, false, false, std::nullopt}, {56, false, false, std::nullopt},
        {100, false, true, std::nullopt}, {62, true, true, std::nullopt},
    };
    bool allDrawn = true;
    // Once one gauge fails to draw, the `&&` skips the rendering of those after it.
    for (const InsideGauge& gauge : levels)
        allDrawn = allDrawn && renderMenuBarImage(gauge, kWideGlyphFrame, kPixelScale);
    check("inside style: draws at every level and state", allDrawn);

    // For whole numbers both limits mean at least 11 clear pixels. A low and a full level are both
    // tried, since the fill behind the number differs between them.
    check("inside style: the number is cut out of the body (5% and 100%)",
          countInsideHoles(5) >= 11 && countInsideHoles(100) > 10,
          QString("holes %1 / %2").arg(countInsideHoles(5)).arg(countInsideHoles(100)));

    const double onBattery = MenuBarLabel::insideGaugeWidth(false, false);
    const double pluggedIn = MenuBarLabel::insideGaugeWidth(false, true);
    check("inside style: no empty slot on battery, room for the bolt when plugged in",
          onBattery == kNarrowGlyphFrame.width() && pluggedIn == kWideGlyphFrame.width(),
          SelfTestText::shortest(onBattery) + " / " + SelfTestText::shortest(pluggedIn) + " pt");

    if (const auto edge =
            renderMenuBarImage(InsideGauge{69, false, false, std::nullopt}, kNarrowGlyphFrame, kPixelScale)) {
        const QImage pixels = readable(*edge);
        const double s = pixels.width() / kNarrowGlyphFrame.width();
        // Samples one point in from the right edge at half height: in a 60 × 26 px image that is
        // pixel (58, 13). Spare room to the right of the battery would leave it transparent.
        const double alpha =
            qAlpha(pixels.pixel(pixels.width() - static_cast<int>(s), pixels.height() / 2)) / 255.0;
        check("inside style: the battery ends at the image edge", alpha > 0.3,
              "alpha " + SelfTestText::shortest(alpha));
    }

    // The same gauge drawn for both appearances. A missing reading fails the check and shows as
    // -1.00 in the detail, outside the 0 to 1 range of a real brightness.
    const auto darkBar = gaugeOutlineBrightness(Appearance::Dark);
    const auto lightBar = gaugeOutlineBrightness(Appearance::Light);
    check("gauge: outline is light on a dark menu bar and dark on a light one",
          darkBar && *darkBar > 0.6 && lightBar && *lightBar < 0.4,
          QString::fromUtf8("dark bar %1 · light bar %2")
              .arg(SelfTestText::cFormat("%.2f", darkBar.value_or(-1)),
                   SelfTestText::cFormat("%.2f", lightBar.value_or(-1))));
}

}  // namespace SelfTest
