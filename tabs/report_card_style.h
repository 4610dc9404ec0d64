#pragma once

#include <QColor>
#include <QFont>

// The report card's type and colours. The card is always drawn dark (it is made to be shared,
// whatever the desktop's appearance), so it takes the palette's fixed report-card colours rather
// than its light and dark pairs.
namespace ReportCardStyle {

// The interface font at a pixel size (one design point is one logical pixel), Inter with DejaVu
// Sans behind it.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

// Text sizes of the card, in points.
constexpr int kTitleSize = 24;
constexpr int kCalloutSize = 12;
constexpr int kBodySize = 13;
constexpr int kCaptionSize = 10;
constexpr int kCaption2Size = 10;
constexpr int kRingNumberSize = 20;

QColor background();  // an opaque grey of white level 0.12
QColor primary();     // white
QColor secondary();   // dimmed white
QColor divider();
QColor ringTrack();   // the primary colour at 8 %
QColor healthGood();  // 85 % or more
QColor healthFair();  // 70 to 84 %
QColor healthPoor();  // below 70 %

}  // namespace ReportCardStyle
