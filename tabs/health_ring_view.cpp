/*
 * Paints a battery health gauge: a full track circle, an arc over it for the filled share, then
 * the number and its label centred as one stack. The constructor settles the share through
 * fillFraction, and paintEvent reads it together with the health kept beside it. Nothing here
 * changes either value later, so another health needs a new view.
 */
#include "tabs/health_ring_view.h"

#include "battery/formatting.h"
#include "platform/localization.h"
#include "tabs/report_card_style.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double kLineWidth = 8.0;
// Both limits are inclusive: 85 counts as good, 84 and 70 as fair, 69 as poor.
constexpr qint64 kGoodHealthPercent = 85;
constexpr qint64 kFairHealthPercent = 70;
constexpr double kLabelSpacing = 1.0;
constexpr int kDegreesToQtAngle = 16;  // Qt measures arcs in sixteenths of a degree
constexpr int kTopDegrees = 90;

}  // namespace

HealthRingView::HealthRingView(std::optional<qint64> healthPercent, QWidget* parent)
    : QWidget(parent),
      healthPercent_(healthPercent),
      shownFraction_(fillFraction(healthPercent.value_or(0))) {
    setFixedSize(kSizePoints, kSizePoints);
    setAttribute(Qt::WA_TranslucentBackground);
}

// A health above 100 fills the ring exactly once: 104 gives 1.0, while a negative one gives 0.
double HealthRingView::fillFraction(qint64 healthPercent) {
    return std::clamp(static_cast<double>(healthPercent) / 100.0, 0.0, 1.0);
}

QColor HealthRingView::bandColor(qint64 healthPercent) {
    if (healthPercent >= kGoodHealthPercent) return ReportCardStyle::healthGood();
    if (healthPercent >= kFairHealthPercent) return ReportCardStyle::healthFair();
    return ReportCardStyle::healthPoor();
}

void HealthRingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The stroke lies inside the frame so the ring is never clipped.
    const double inset = kLineWidth / 2.0;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);

    QPen track(ReportCardStyle::ringTrack(), kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);

    // Unknown health has a share of 0 as well, so the poor colour that value_or(0) would pick
    // never shows for it.
    if (shownFraction_ > 0) {
        QPen arc(bandColor(healthPercent_.value_or(0)), kLineWidth, Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        painter.setPen(arc);
        // From the top, clockwise (Qt's positive angles run counter-clockwise).
        const int span = -static_cast<int>(shownFraction_ * 360.0 * kDegreesToQtAngle);
        // At 80 % the span is 0.8 × 360 × 16 = 4608 sixteenths, negated to run clockwise from
        // 1440, the top. The round caps reach half the line width past both ends.
        painter.drawArc(circle, kTopDegrees * kDegreesToQtAngle, span);
    }

    const QFont numberFont = ReportCardStyle::font(ReportCardStyle::kRingNumberSize, QFont::DemiBold);
    const QFont labelFont = ReportCardStyle::font(ReportCardStyle::kCaption2Size);
    const QFontMetricsF numberMetrics(numberFont, this);
    const QFontMetricsF labelMetrics(labelFont, this);
    const QString number = formatPercent(healthPercent_);
    const QString label = localized("Health");
    // The two lines are centred by their joint height. drawText places baselines, so each line's
    // ascent is added to its top.
    const double stackHeight = numberMetrics.height() + kLabelSpacing + labelMetrics.height();
    const double top = (height() - stackHeight) / 2.0;
    const double centerX = width() / 2.0;

    painter.setFont(numberFont);
    painter.setPen(ReportCardStyle::primary());
    painter.drawText(
        QPointF(centerX - numberMetrics.horizontalAdvance(number) / 2.0, top + numberMetrics.ascent()),
        number);
    painter.setFont(labelFont);
    painter.setPen(ReportCardStyle::secondary());
    const double labelTop = top + numberMetrics.height() + kLabelSpacing;
    painter.drawText(
        QPointF(centerX - labelMetrics.horizontalAdvance(label) / 2.0, labelTop + labelMetrics.ascent()),
        label);
}
