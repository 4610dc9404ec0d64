#include "ui/card_background.h"

#include "ui/blur_layer.h"
#include "ui/palette.h"
#include "ui/rounded_shadow_effect.h"
#include "ui/view_appearance.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QPainterPath roundedShape(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

constexpr double kMiterLimit = 10;

// Draws the border over the card's content; clicks go through it.
class CardBorder : public QWidget {
public:
    CardBorder(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Appearance appearance = ViewAppearance::of(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, Palette::cardStrokeTop.resolve(appearance));
        gradient.setColorAt(1, Palette::cardStrokeBottom.resolve(appearance));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double half = CardBackground::kBorderWidth / 2;
        QPen pen(QBrush(gradient), CardBackground::kBorderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(kMiterLimit);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedShape(QRectF(rect()).adjusted(half, half, -half, -half), radius_ - half));
    }

private:
    double radius_;
};

}  // namespace

CardBackground::CardBackground(QWidget* content, double cornerRadius, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius), content_(content) {
    // Without content the card paints what it shows itself, and its own size hints count.
    if (content != nullptr) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }
    border_ = new CardBorder(cornerRadius, this);
    border_->raise();
    // Blurred once per size and colour, so a control or value changing inside the card repaints
    // only itself.
    setGraphicsEffect(new RoundedShadowEffect(cornerRadius, {Qt::transparent, kShadowBlur, QPointF(0, kShadowOffsetY)}, this));
    updateColors();
}

void CardBackground::updateColors() {
    if (auto* shadow = qobject_cast<RoundedShadowEffect*>(graphicsEffect())) {
        shadow->setColor(Palette::cardShadow.resolve(ViewAppearance::of(this)));
    }
}

void CardBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = Palette::cardFill.resolve(ViewAppearance::of(this));
    // A single fill, so its kept picture gives the pixels filling gives; every tab builds its
    // cards afresh when it is shown.
    const QString key = QStringLiteral("card-fill %1 %2").arg(keyNumber(cornerRadius_)).arg(fill.rgba());
    paintKept(painter, rect(), key,
              [&](QPainter& layer) { layer.fillPath(roundedShape(rect(), cornerRadius_), fill); });
}

void CardBackground::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    border_->setGeometry(rect());
    border_->raise();
}

bool CardBackground::event(QEvent* event) {
    if (ViewAppearance::changes(event)) updateColors();
    // Content added later must stay under the border.
    if (event->type() == QEvent::ChildAdded && border_ != nullptr) border_->raise();
    return QWidget::event(event);
}
