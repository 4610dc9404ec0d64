/*
 * Supplies the font and colours for drawing the report card. The colours come straight from the
 * palette, with no appearance passed in, so callers get the same values in light and dark.
 */
#include "tabs/report_card_style.h"

#include "ui/palette.h"

#include <QStringList>

namespace ReportCardStyle {

QFont font(int pixelSize, QFont::Weight weight) {
    QFont result;
    // Qt tries the families in order, taking the second when the first is not installed or lacks a
    // character.
    result.setFamilies({"Inter", "DejaVu Sans"});
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    // Unhinted outlines keep the same advances on screen, in images and in the PDF.
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

QColor background() {
    return Palette::reportCardBackground;
}
QColor primary() {
    return Palette::reportCardText;
}
QColor secondary() {
    return Palette::reportCardSecondaryText;
}
QColor divider() {
    return Palette::reportCardDivider;
}
QColor ringTrack() {
    return Palette::reportCardRingTrack;
}
QColor healthGood() {
    return Palette::reportCardHealthGood;
}
QColor healthFair() {
    return Palette::reportCardHealthFair;
}
QColor healthPoor() {
    return Palette::reportCardHealthPoor;
}

}  // namespace ReportCardStyle
