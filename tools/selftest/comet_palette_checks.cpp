/*
 * Checks the comet's colour presets and how its speed, colour and backdrop settings are stored.
 * Presets are tested as a plain list; settings are written through an AlertSettings object and
 * read back through static readers on the same suite.
 */
#include "alerts/comet_palette.h"
#include "platform/localization.h"
#include "settings/alert_settings.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

#include <QSet>

namespace SelfTest {

namespace {

constexpr const char* kSuiteName = "bwl.selftest.comet";
constexpr qint64 kBelowRange = -1;
constexpr qint64 kAboveRange = 99;
constexpr qint64 kSlow = 0;
constexpr qint64 kFast = 2;
constexpr qint64 kOrange = 3;

QString describe(const P3Color& colour) {
    return QString("P3(%1, %2, %3)")
        .arg(SelfTestText::shortest(colour.red), SelfTestText::shortest(colour.green),
             SelfTestText::shortest(colour.blue));
}

void presetChecks() {
    const QList<CometPalette>& presets = CometPalette::all();
    check("comet: 6 palettes", presets.size() == 6, QString::number(presets.size()));
    // Indexes outside the list are pulled to its ends: -1 gives the first preset and 99 the last.
    check("comet: preset clamps low", CometPalette::at(kBelowRange) == presets.first());
    check("comet: preset clamps high", CometPalette::at(kAboveRange) == presets.last());
    // Equal brand colours produce equal text and collapse in the set, so a repeated colour makes
    // it smaller than the list.
    QSet<QString> brands;
    for (const CometPalette& preset : presets) brands.insert(describe(preset.brand));
    check("comet: presets distinct", brands.size() == presets.size());
    check("comet: name maps",
          CometPalette::name(1) == localized("Blue") && CometPalette::name(0) == localized("Green"));
}

void settingsChecks() {
    Defaults suite = openFixedSuite(kSuiteName);
    // The defaults must be read before any setter runs, as each setter stores its value in this
    // suite.
    check("comet: default speed scale 1.0", AlertSettings::readSpeedScale(suite) == 1.0);
    check("comet: default color 0", AlertSettings::readGlowColor(suite) == 0);
    check("comet: default backdrop on", AlertSettings::readGlowBackdrop(suite));

    // Every setter writes the suite at once; the checks read it back through the static readers.
    AlertSettings settings(suite);
    // The scale stretches travel time, so slow reads back as 1.55 and fast as 0.72, on either side
    // of the default 1.0.
    settings.setChargeGlowSpeed(kSlow);
    check("comet: slow > normal travel", AlertSettings::readSpeedScale(suite) == 1.55);
    settings.setChargeGlowSpeed(kFast);
    check("comet: fast < normal travel", AlertSettings::readSpeedScale(suite) == 0.72);
    settings.setChargeGlowColor(kOrange);
    check("comet: color persists", AlertSettings::readGlowColor(suite) == kOrange);
    // With six palettes, 99 must read back as 5, the last valid index.
    settings.setChargeGlowColor(kAboveRange);
    check("comet: color clamps to last",
          AlertSettings::readGlowColor(suite) == CometPalette::all().size() - 1);
    settings.setChargeGlowBackdrop(false);
    check("comet: backdrop persists off", !AlertSettings::readGlowBackdrop(suite));
    // The suite's name is fixed, so the stored values are removed to leave none behind for a later
    // run.
    suite.removePersistentDomain();
}

}  // namespace

// The comet's colour presets and the three comet settings: their defaults, what the animation
// reads of them and that they persist.
void testCometPalettes() {
    presetChecks();
    settingsChecks();
}

}  // namespace SelfTest
