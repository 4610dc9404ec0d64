/*
 * Paints one symbol as a button and shrinks it on a spring while it is pressed. The pressed and
 * released signals hand a target scale to animateTo, which moves scale_ there, and each step asks
 * for a repaint that sizes the symbol from scale_. The button gives no size hint, so its owner
 * decides its size and the symbol is centred in whatever that is.
 */
#include "tabs/quit_button_style.h"

#include "platform/localization.h"
#include "ui/render_flags.h"
#include "ui/spring_animation.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QPainter>
#include <QTextDocument>

QColor QuitButtonStyle::labelColor(Appearance appearance) {
    QColor color = SystemColors::secondaryLabel.resolve(appearance);
    color.setAlphaF(static_cast<float>(color.alphaF() * kLabelOpacity));
    return color;
}

QuitButton::QuitButton(const QString& name, QWidget* parent) : QAbstractButton(parent) {
    setObjectName("quit-button");
    setCursor(Qt::PointingHandCursor);
    // Neither a click nor the Tab key moves the keyboard focus here.
    setFocusPolicy(Qt::NoFocus);
    // The help is rich text made from plain text, so a name cannot change how it shows.
    setToolTip(Qt::convertFromPlainText(helpText(name), Qt::WhiteSpaceNormal));
    setAccessibleName(helpText(name));
    connect(this, &QAbstractButton::pressed, this, [this] { animateTo(QuitButtonStyle::scale(true)); });
    // Qt also emits released when the pointer slides off with the button held, so the symbol grows
    // back then too.
    connect(this, &QAbstractButton::released, this, [this] { animateTo(QuitButtonStyle::scale(false)); });
}

QString QuitButton::helpText(const QString& name) {
    return localized("Quit %@ (same as its own Quit)", {name});
}

void QuitButton::animateTo(double target) {
    // Stopping also schedules the old spring's deletion, and the QPointer turns null once that
    // happens, so a finished spring is not touched here.
    if (spring_) spring_->stop();
    if (::RenderFlags::assetRenderMode) {
        // Rendered images need the final state at once, without waiting for an event loop.
        scale_ = target;
        update();
        return;
    }
    spring_ = new SpringAnimation(QuitButtonStyle::kSpringResponse, QuitButtonStyle::kSpringDamping, this);
    // Starts from the scale now shown, not from 1 or 0.72, so a release halfway through the press
    // turns round without a jump.
    spring_->setStartValue(scale_);
    spring_->setEndValue(target);
    connect(spring_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        update();
    });
    spring_->start(QAbstractAnimation::DeleteWhenStopped);
}

void QuitButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At rest the symbol is 15 wide, fully pressed 15 × 0.72 = 10.8.
    const double size = QuitButtonStyle::kSymbolPixelSize * scale_;
    const QPointF centre = QRectF(rect()).center();
    Symbols::draw(painter, QuitButtonStyle::kSymbol, QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size),
                  QuitButtonStyle::labelColor(ViewAppearance::of(this)));
}
