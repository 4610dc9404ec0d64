#include "tabs/report_card_style.h"

#include <QStringList>

namespace ReportCardStyle {

namespace {
constexpr double kBackgroundWhiteLevel = 0.12;
constexpr double kSecondaryOpacity = 0.55;
constexpr double kDividerOpacity = 0.14;
constexpr double kTrackOpacity = 0.08;
}  // namespace

QFont font(int pixelSize, QFont::Weight weight) {
    QFont result;
    result.setFamilies({"Inter", "DejaVu Sans"});
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    // Unhinted outlines keep the same advances on screen, in images and in the PDF.
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

QColor background() {
    return QColor::fromRgbF(kBackgroundWhiteLevel, kBackgroundWhiteLevel, kBackgroundWhiteLevel);
}
QColor primary() {
    return Qt::white;
}
QColor secondary() {
    return QColor::fromRgbF(1, 1, 1, kSecondaryOpacity);
}
QColor divider() {
    return QColor::fromRgbF(1, 1, 1, kDividerOpacity);
}
QColor ringTrack() {
    return QColor::fromRgbF(1, 1, 1, kTrackOpacity);
}
QColor healthGood() {
    return QColor(54, 217, 125);
}
QColor healthFair() {
    return QColor(250, 204, 21);
}
QColor healthPoor() {
    return QColor(255, 146, 48);
}

}  // namespace ReportCardStyle
