/*
 * Shows a list of energy users as a titled card of names and bars, or a sentence when the list is
 * empty. One static function, layOut, computes all rectangles from a width, a row count and the
 * metrics; the content widget uses it for its size, its painting and its tooltip area, so the
 * three cannot drift apart. The list is read from SignificantEnergy whenever it is needed and not
 * copied into a member. When appsChanged arrives, the card renews its accessible description and
 * asks for a new layout and repaint.
 */
#include "tabs/significant_energy_card.h"

#include "platform/localization.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Floor for the divisor in barWidth: it avoids dividing by zero and keeps a list of tiny impacts
// from showing a full bar.
constexpr double kSmallestLargestImpact = 1.0;

// Rounded up to whole points, so the rows and the card's height do not depend on a font's
// fractions.
double lineHeight(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

// Draws `text` in `box`, vertically centred, cut with an ellipsis where it does not fit.
void drawLine(QPainter& painter, const QFont& font, const QRectF& box, const QString& text, const QColor& color) {
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    const double baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(box.left(), baseline), metrics.elidedText(text, Qt::ElideRight, box.width()));
}

// The card's painted content; the card around it draws the background.
class EnergyCardContent : public QWidget {
public:
    explicit EnergyCardContent(SignificantEnergy& energy, QWidget* parent = nullptr)
        : QWidget(parent), energy_(&energy) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The height depends on the row count and fonts, not on the width, so any width will do for
    // measuring. The hinted width of 0 leaves the real width to the expanding policy.
    QSize sizeHint() const override {
        return {0, static_cast<int>(std::ceil(layout(0).height))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            // The title's box spans the card's inner width, so the help also shows to the right of
            // the words.
            if (layout(width()).title.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), SignificantEnergyCard::helpText(), this);
            } else {
                QToolTip::hideText();
            }
            // Handled in both cases, so the default tooltip handling does not run after it.
            return true;
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override {
        const Appearance look = ViewAppearance::of(this);
        // The pointer becomes null if the energy object is destroyed first; the card then paints
        // its empty state.
        const QList<EnergyUser> apps = energy_ ? energy_->apps() : QList<EnergyUser>{};
        const SignificantEnergyCardLayout parts = layout(width());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        drawLine(painter, metrics_.titleFont(), parts.title, SignificantEnergyCard::title(),
                 SystemColors::label.resolve(look));
        if (apps.isEmpty()) {
            paintEmpty(painter, parts, look);
            return;
        }
        // The highest impact is searched for, so the bars do not rely on the list's order.
        double largest = 0;
        for (const EnergyUser& user : apps) largest = std::max(largest, user.impact);
        // Bounded by both lists, as each row needs a rectangle as well as a user.
        for (qsizetype index = 0; index < apps.size() && index < parts.rows.size(); ++index)
            paintRow(painter, parts.rows[index], apps[index], largest, look);
    }

private:
    // Computed afresh on each call, so there is no stored layout to go stale when the list or the
    // width changes.
    SignificantEnergyCardLayout layout(double width) const {
        const qsizetype rows = energy_ ? energy_->apps().size() : 0;
        return SignificantEnergyCard::layOut(width, rows, metrics_);
    }

    void paintEmpty(QPainter& painter, const SignificantEnergyCardLayout& parts, Appearance look) const {
        Symbols::draw(painter, "leaf.fill", parts.leaf, Palette::goodGreen.resolve(look));
        drawLine(painter, metrics_.captionFont(), parts.emptyText, SignificantEnergyCard::emptyText(),
                 SystemColors::secondaryLabel.resolve(look));
    }

    void paintRow(QPainter& painter, const SignificantEnergyCardLayout::Row& row, const EnergyUser& user,
                  double largest, Appearance look) const {
        const QColor amber = Palette::awakeOrange.resolve(look);
        QColor badgeFill = amber;
        badgeFill.setAlphaF(static_cast<float>(metrics_.badgeFillOpacity));
        QPainterPath badge;
        badge.addRoundedRect(row.badge, metrics_.badgeCornerRadius, metrics_.badgeCornerRadius);
        painter.fillPath(badge, badgeFill);
        const QSizeF bolt = Symbols::size("bolt.fill", metrics_.boltPixelSize);
        // The bolt is placed by its measured size about the badge's centre, so a symbol that is
        // not square stays centred.
        Symbols::draw(painter, "bolt.fill", QRectF(row.badge.center() - QPointF(bolt.width(), bolt.height()) / 2, bolt),
                      amber);

        // Names from outside are drawn as they are, never looked up.
        drawLine(painter, metrics_.nameFont(), row.name, user.name, SystemColors::label.resolve(look));

        // Half the height gives round ends: 2.5 for a track 5 high.
        const double radius = row.track.height() / 2;
        QPainterPath track;
        track.addRoundedRect(row.track, radius, radius);
        painter.fillPath(track, Palette::trackFill.resolve(look));
        const double fill = SignificantEnergyCard::barWidth(user.impact, largest, row.track.width());
        // With no share to show, the empty track stays as the whole bar.
        if (fill <= 0) return;
        const QRectF bar(row.track.topLeft(), QSizeF(fill, row.track.height()));
        // The gradient spans the filled part, not the track, so even a short bar reaches full
        // amber at its right end.
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        QColor start = amber;
        start.setAlphaF(static_cast<float>(metrics_.barStartOpacity));
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, amber);
        QPainterPath filled;
        // The horizontal radius may not pass half the bar's width: a fill of 3 takes 1.5 instead
        // of 2.5, which keeps very short bars rounded.
        filled.addRoundedRect(bar, std::min(radius, fill / 2), radius);
        painter.fillPath(filled, gradient);
    }

    QPointer<SignificantEnergy> energy_;
    SignificantEnergyCardMetrics metrics_;
};

}  // namespace

QFont SignificantEnergyCardMetrics::titleFont() const {
    return interfaceFont(titlePixelSize, QFont::DemiBold);
}

QFont SignificantEnergyCardMetrics::nameFont() const {
    return interfaceFont(namePixelSize, QFont::Normal);
}

QFont SignificantEnergyCardMetrics::captionFont() const {
    return interfaceFont(captionPixelSize, QFont::Normal);
}

// The content is built without a parent and handed to CardBackground together with the corner
// radius from the default metrics.
SignificantEnergyCard::SignificantEnergyCard(SignificantEnergy& energy, QWidget* parent)
    : CardBackground(new EnergyCardContent(energy), SignificantEnergyCardMetrics{}.cornerRadius, parent),
      energy_(&energy) {
    setObjectName("significant-energy-card");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title());
    connect(&energy, &SignificantEnergy::appsChanged, this, &SignificantEnergyCard::appsChanged);
    // The signal reports later changes only, so the first description has to be set here.
    appsChanged();
}

void SignificantEnergyCard::appsChanged() {
    setAccessibleDescription(description(energy_ ? energy_->apps() : QList<EnergyUser>{}));
    if (content() != nullptr) {
        // The number of rows decides the content's height, so its cached hint must be dropped
        // before the card's own below. The repaint covers a list of the same length with other
        // names or impacts.
        content()->updateGeometry();
        content()->update();
    }
    updateGeometry();
}

// With a largest impact of 60, an impact of 30 fills half of a 76 track, 38. Alone in the list,
// 0.4 is divided by 1 and fills 30.4. Impacts below zero give 0, and those above the largest stop
// at the full track.
double SignificantEnergyCard::barWidth(double impact, double largestImpact, double trackWidth) {
    const double share = impact / std::max(largestImpact, kSmallestLargestImpact);
    return std::clamp(share, 0.0, 1.0) * trackWidth;
}

// Works from the top down with y as the next free line. At width 300 with the default metrics the
// inner width is 276: the badge spans 12 to 32, the track 212 to 288, and the name gets 42 to 202
// between them.
SignificantEnergyCardLayout SignificantEnergyCard::layOut(double width, qsizetype rowCount,
                                                          const SignificantEnergyCardMetrics& m) {
    SignificantEnergyCardLayout parts;
    // Stops at 0 for a card narrower than its padding, so the title never gets a negative width.
    const double inner = std::max(0.0, width - 2 * m.padding);
    double y = m.padding;
    parts.title = QRectF(m.padding, y, inner, lineHeight(m.titleFont()));
    y = parts.title.bottom() + m.spacing;
    if (rowCount == 0) {
        const double line = lineHeight(m.captionFont());
        const QSizeF leaf = Symbols::size("leaf.fill", m.captionPixelSize);
        parts.leaf = QRectF(m.padding, y + (line - leaf.height()) / 2, leaf.width(), leaf.height());
        const double textLeft = parts.leaf.right() + m.emptySpacing;
        // The sentence gets what is left of the inner width after the leaf, down to nothing.
        parts.emptyText = QRectF(textLeft, y, std::max(0.0, m.padding + inner - textLeft), line);
        parts.height = y + line + m.padding;
        return parts;
    }
    // The taller of badge and name sets the row's height; badge and track are then centred in it,
    // while the name takes it whole.
    const double rowHeight = std::max(m.badgeSize, lineHeight(m.nameFont()));
    for (qsizetype index = 0; index < rowCount; ++index) {
        SignificantEnergyCardLayout::Row row;
        row.row = QRectF(m.padding, y, inner, rowHeight);
        row.badge = QRectF(m.padding, y + (rowHeight - m.badgeSize) / 2, m.badgeSize, m.badgeSize);
        row.track = QRectF(m.padding + inner - m.barWidth, y + (rowHeight - m.barHeight) / 2, m.barWidth, m.barHeight);
        const double nameLeft = row.badge.right() + m.rowSpacing;
        row.name = QRectF(nameLeft, y, std::max(0.0, row.track.left() - m.rowSpacing - nameLeft), rowHeight);
        parts.rows.append(row);
        // No gap follows the last row, since the bottom padding comes next. With a title line of
        // 15, three rows 20 high start at 34, 61 and 88, end at 108 and make the card 120 high.
        y += rowHeight + (index + 1 < rowCount ? m.spacing : 0);
    }
    parts.height = y + m.padding;
    return parts;
}

QString SignificantEnergyCard::title() {
    return localized("Using Significant Energy");
}

QString SignificantEnergyCard::helpText() {
    return localized("Relative battery use right now");
}

QString SignificantEnergyCard::emptyText() {
    return localized("Nothing’s drawing significant power right now.");
}

QString SignificantEnergyCard::description(const QList<EnergyUser>& apps) {
    // Reads out the sentence the empty card shows, so the description is not blank without apps.
    if (apps.isEmpty()) return emptyText();
    QStringList names;
    for (const EnergyUser& user : apps) names.append(user.name);
    return names.join(", ");
}
