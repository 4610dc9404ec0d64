/*
 * Draws one alert card as a standalone widget, outside the island's window. `cardRect` places the
 * laid-out card inside the shadow margins, and both the widget's size and the painting start from
 * that rectangle, so they agree. The shadows come from `NotchStageView`, the surface from
 * `NotchIslandSurface` and the texts from `SmartAlertContent`.
 */
#include "alerts/smart_alert_view.h"

#include "alerts/island_shadows.h"
#include "alerts/notch_island_surface.h"
#include "alerts/notch_stage_view.h"
#include "alerts/smart_alert_content.h"
#include "ui/palette.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

SmartAlertView::SmartAlertView(const SmartAlert& alert, double fill, QWidget* parent)
    : QWidget(parent), alert_(alert), fill_(fill) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
}

QRectF SmartAlertView::cardRect() const {
    return QRectF(QPointF(metrics_.shadowRoom.left(), metrics_.shadowRoom.top()),
                  SmartAlertContent::layOut(alert_).size);
}

QSize SmartAlertView::sizeHint() const {
    const QRectF card = cardRect();
    // Rounded up before `toSize`, which rounds to nearest: a card 300.4 wide needs 48 + 300.4 + 48
    // = 396.4, so 397, where 396 would trim the margin.
    return QSizeF(std::ceil(card.right() + metrics_.shadowRoom.right()),
                  std::ceil(card.bottom() + metrics_.shadowRoom.bottom()))
        .toSize();
}

void SmartAlertView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // The expanded island's shadows.
    NotchStageView::Presentation expanded;
    expanded.presence = 1;
    const QList<Shadow> shadows =
        NotchStageView::frame(card.width(), 0, card.size(), card.size(), Palette::alertTint(alert_), expanded).shadows;
    // Painted before the clip is set, since the clip would cut off what lies outside the card.
    paintRoundedShadows(painter, card, metrics_.cornerRadius, shadows);
    QPainterPath clip;
    clip.addRoundedRect(card, metrics_.cornerRadius, metrics_.cornerRadius);
    painter.setClipPath(clip);
    NotchIslandSurface::paint(painter, card, metrics_.cornerRadius);
    SmartAlertContent::paint(painter, card.topLeft(), alert_, fill_);
}
