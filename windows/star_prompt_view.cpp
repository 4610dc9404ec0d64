/*
 * Paints the star prompt and turns clicks and keys into two callbacks. One layout computes a
 * rectangle for each row from the widget's height and the measured fonts. Painting draws into
 * these rectangles, and the button widgets are placed on the same ones, so what is seen and what
 * is clicked agree. The buttons report clicks and their pressed state, while the rows' looks are
 * drawn here. Showing the view sets off a motion value that each paint reads for the badge's size
 * and opacity. The optional repository decides whether the card's row exists, in the height, the
 * layout and the painting alike.
 */
#include "windows/star_prompt_view.h"

#include "platform/localization.h"
#include "platform/motion_preference.h"
#include "platform/platform.h"
#include "settings/icon_style.h"
#include "tabs/app_icon_view.h"
#include "ui/keyboard_button.h"
#include "ui/palette.h"
#include "ui/render_flags.h"
#include "ui/soft_shadow.h"
#include "ui/symbols.h"
#include "windows/launch_text.h"
#include "windows/star_field.h"
#include "windows/view_motion.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

using LaunchText::Block;

// Sizes in points.
constexpr double kAssetTopPadding = 38;
constexpr double kTopPadding = 10;
constexpr double kIcon = 104;
constexpr double kIconShadowRadius = 16;
constexpr double kIconShadowDrop = 8;
constexpr double kIconShadowOpacity = 0.35;
constexpr double kBadge = 38;
constexpr QPointF kBadgeOffset{4, 2};
constexpr double kBadgeRing = 1;
constexpr double kBadgeGlowRadius = 10;
constexpr double kBadgeGlowOpacity = 0.7;
constexpr double kBadgeStarSize = 17;
constexpr double kBadgeHiddenScale = 0.2;

constexpr double kTitleSize = 26;
constexpr double kTitleTop = 22;
constexpr double kExplanationSize = 14;
constexpr double kExplanationInset = 72;
constexpr double kExplanationTop = 8;
constexpr double kExplanationLineSpacing = 2;
constexpr double kButtonInset = 32;
constexpr double kCardTop = 22;
constexpr double kStarTop = 22;
constexpr double kNotNowTop = 8;
constexpr double kNotNowBottom = 20;

constexpr double kCardPaddingX = 14;
constexpr double kCardPaddingY = 12;
constexpr double kCardSpacing = 11;
constexpr double kCardCorner = 12;
constexpr double kAvatar = 30;
constexpr double kCardLineGap = 1;
constexpr double kCardNameSize = 13.5;
constexpr double kCardHostSize = 11;
constexpr double kChipSymbolSize = 11;
constexpr double kChipTextSize = 12;
constexpr double kChipSpacing = 4;
constexpr double kChipPaddingX = 10;
constexpr double kChipPaddingY = 5;
constexpr double kChipCorner = 7;

constexpr double kStarPaddingY = 12;
constexpr double kStarSpacing = 7;
constexpr double kStarSymbolSize = 14;
constexpr double kStarCorner = 12;
constexpr double kStarRing = 0.8;
constexpr double kStarShadowRadius = 14;
constexpr double kStarShadowDrop = 5;
constexpr double kStarShadowOpacity = 0.45;

constexpr double kNotNowSize = 13;
constexpr double kNotNowPaddingX = 16;
constexpr double kNotNowPaddingY = 6;

constexpr double kPressedOpacity = 0.8;
constexpr double kHairline = 1;

// The badge springs in after a short wait.
constexpr double kBadgeDelaySeconds = 0.25;
constexpr double kBadgeResponseSeconds = 0.5;
constexpr double kBadgeDamping = 0.55;

const QString kStarSymbol = QStringLiteral("star.fill");
const QString kChipSymbol = QStringLiteral("star");

// The prompt always draws dark.
QColor gold() {
    return Palette::goldTop.resolve(Appearance::Dark);
}
QColor amber() {
    return Palette::goldBottom.resolve(Appearance::Dark);
}

// Measuring and painting both take their fonts from these functions, so a changed size or weight
// moves the layout along with the text.
QFont titleFont() {
    return LaunchText::sized(kTitleSize, QFont::Bold);
}
QFont notNowFont() {
    return LaunchText::sized(kNotNowSize, QFont::Medium);
}
QFont nameFont(QFont::Weight weight) {
    return LaunchText::sized(kCardNameSize, weight);
}
QFont hostFont() {
    return LaunchText::sized(kCardHostSize, QFont::Normal);
}
QFont chipFont() {
    return LaunchText::sized(kChipTextSize, QFont::DemiBold);
}

// The height sum, the layout and the painting share this one block, so they agree on its width and
// therefore on where its lines break.
Block explanation() {
    return {
        localized(QStringLiteral("A star on GitHub takes two seconds and helps other Linux users find it.")),
        LaunchText::sized(kExplanationSize, QFont::Normal), StarPromptView::kWidth - 2 * kExplanationInset,
        Qt::AlignHCenter, kExplanationLineSpacing};
}

// The taller of the avatar and the two text lines sets the height, plus 12 points above and below:
// when the lines need less than 30 points, the card is 54 tall.
double cardHeight() {
    const double lines =
        LaunchText::lineHeight(nameFont(QFont::DemiBold)) + kCardLineGap + LaunchText::lineHeight(hostFont());
    return 2 * kCardPaddingY + std::max(kAvatar, lines);
}

double starButtonHeight() {
    return 2 * kStarPaddingY +
           std::max(Symbols::size(kStarSymbol, kStarSymbolSize).height(),
                    LaunchText::lineHeight(LaunchText::font(LaunchText::Style::headline)));
}

// The text's width is rounded up so that a fraction of a point can't cut its last letter. The
// padding is not drawn; it only widens the area that takes the click.
QSizeF notNowSize() {
    return {std::ceil(LaunchText::lineWidth(notNowFont(), localized(QStringLiteral("Not now")))) +
                2 * kNotNowPaddingX,
            LaunchText::lineHeight(notNowFont()) + 2 * kNotNowPaddingY};
}

// The owner's picture: the owner's initial on a violet disc.
void paintAvatar(QPainter& painter, const QRectF& disc, const QString& owner) {
    painter.save();
    QLinearGradient fill(disc.topLeft(), disc.bottomRight());
    fill.setColorAt(0, Palette::violetTop.resolve(Appearance::Dark));
    fill.setColorAt(1, Palette::violetBottom.resolve(Appearance::Dark));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    painter.setPen(Palette::launchWhite(1));
    // The initial is half as large as its disc, so size 15 on the 30-point avatar. An empty owner
    // gives an empty string and leaves the disc bare.
    painter.setFont(LaunchText::sized(disc.height() * 0.5, QFont::Bold));
    painter.drawText(disc, Qt::AlignCenter, owner.left(1).toUpper());
    painter.setPen(QPen(Palette::launchWhite(0.25), kHairline));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the ring moves in by half its width to keep its outer edge
    // on the disc's edge.
    painter.drawEllipse(disc.adjusted(kHairline / 2, kHairline / 2, -kHairline / 2, -kHairline / 2));
    painter.restore();
}

// Insets the path by half the pen's width and shrinks the radius by as much, so the stroke's outer
// edge follows the given rectangle: the star button's 0.8 ring runs 0.4 inside with a radius of
// 11.6. The painter's pen and brush stay changed, so callers set their own before drawing on.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QBrush& brush, double width) {
    const double half = width / 2;
    painter.setPen(QPen(brush, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(
        AppIconView::continuousRoundedRect(rect.adjusted(half, half, -half, -half), radius - half));
}

}  // namespace

StarPromptView::StarPromptView(std::function<void()> onStar, std::function<void()> onDismiss,
                               std::optional<RepositoryAddress> repository, double topBand, QWidget* parent)
    : QWidget(parent),
      onStar_(std::move(onStar)),
      onDismiss_(std::move(onDismiss)),
      reduceMotion_([] { return Platform::motionPreference().reduceMotion(); }),
      repository_(std::move(repository)),
      topBand_(topBand),
      iconFile_(Localization::resourceFolder() + QStringLiteral("/icons/brightwell.png")) {
    // Starting at 0 keeps the badge undrawn until appear() moves the value.
    badgeMotion_ = new ViewMotion(*this, 0);
    setObjectName(QStringLiteral("starPromptView"));
    // Promises Qt that each paint covers the whole widget, so Qt does not clear it first. The
    // backdrop has to keep filling the full rectangle, or old pixels would stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(localized(QStringLiteral("Enjoying Brightwell?")));
    setAccessibleDescription(explanation().text);
    // Without an address the card's button is not made, its rectangle stays empty and the height
    // leaves out its row. The main star button is made in both cases.
    if (repository_) {
        cardButton_ =
            new PaintedControlButton(localized(QStringLiteral("Star")) + QLatin1Char(' ') +
                                         repository_->owner + QStringLiteral(" / ") + repository_->name,
                                     this);
        cardButton_->setObjectName(QStringLiteral("starPromptCard"));
        cardButton_->setAccessibleDescription(repository_->host);
        connect(cardButton_, &QAbstractButton::clicked, this, &StarPromptView::star);
    }
    starButton_ = new PaintedControlButton(localized(QStringLiteral("Star on GitHub")), this);
    starButton_->setObjectName(QStringLiteral("starPromptStar"));
    connect(starButton_, &QAbstractButton::clicked, this, &StarPromptView::star);
    notNowButton_ = new PaintedControlButton(localized(QStringLiteral("Not now")), this);
    notNowButton_->setObjectName(QStringLiteral("starPromptNotNow"));
    connect(notNowButton_, &QAbstractButton::clicked, this, &StarPromptView::dismiss);
    resize(sizeHint());
    // Qt holds back the resize event of a hidden widget until it is shown, so the buttons are
    // placed here as well. They must exist by now, because placing them uses the last two without
    // a null test.
    placeButtons();
}

StarPromptView::~StarPromptView() = default;

// The function is asked anew at each appearance, so a changed preference counts from the next
// showing on. An empty function means that motion is allowed.
void StarPromptView::setReduceMotion(std::function<bool()> reduceMotion) {
    reduceMotion_ = std::move(reduceMotion);
}

// Rounds up because widget sizes are whole numbers; rounding down would leave the rows slightly
// less room than they need.
QSize StarPromptView::sizeHint() const {
    return {kWidth, static_cast<int>(std::ceil(topBand_ + fittingHeight()))};
}

// The height sum and the layout both ask here, so the larger margin of the asset pictures, 38
// instead of 10, changes both by the same amount.
double StarPromptView::rowsTopPadding() const {
    return ::RenderFlags::assetRenderMode ? kAssetTopPadding : kTopPadding;
}

// Adds up the rows and gaps that layOut() steps through, without the band at the top. A row or gap
// changed in one has to change in the other, or the centring there is off and the last row may be
// cut.
double StarPromptView::fittingHeight() const {
    double height = rowsTopPadding() + kIcon + kTitleTop + LaunchText::lineHeight(titleFont()) +
                    kExplanationTop + std::ceil(LaunchText::size(explanation()).height());
    if (repository_) height += kCardTop + cardHeight();
    return height + kStarTop + starButtonHeight() + kNotNowTop + notNowSize().height() + kNotNowBottom;
}

StarPromptView::Layout StarPromptView::layOut() const {
    Layout layout;
    const double room = height() - topBand_;
    // Spare height is shared equally above and below the rows: 20 points too many move them down
    // by 10. If the room is too small, the negative difference is held at 0, so the rows start
    // below the band and run over at the bottom instead of sliding up under it.
    double y = topBand_ + std::max(0.0, (room - fittingHeight()) / 2) + rowsTopPadding();
    layout.icon = QRectF((kWidth - kIcon) / 2, y, kIcon, kIcon);
    // Aligned with the icon's lower right corner, then pushed out by the offset: the 38-point
    // badge begins 34 points before the icon's right edge and ends 4 beyond it. It adds no height,
    // since the 22-point gap above the title takes the 2 points that hang below the icon.
    layout.badge = QRectF(layout.icon.right() - kBadge + kBadgeOffset.x(),
                          layout.icon.bottom() - kBadge + kBadgeOffset.y(), kBadge, kBadge);
    y += kIcon + kTitleTop;
    layout.title = QRectF(0, y, kWidth, LaunchText::lineHeight(titleFont()));
    y += layout.title.height() + kExplanationTop;
    layout.explanation = QRectF(kExplanationInset, y, kWidth - 2 * kExplanationInset,
                                std::ceil(LaunchText::size(explanation()).height()));
    y += layout.explanation.height();
    if (repository_) {
        y += kCardTop;
        layout.card = QRectF(kButtonInset, y, kWidth - 2 * kButtonInset, cardHeight());
        y += layout.card.height();
    }
    y += kStarTop;
    layout.starButton = QRectF(kButtonInset, y, kWidth - 2 * kButtonInset, starButtonHeight());
    y += layout.starButton.height() + kNotNowTop;
    const QSizeF notNow = notNowSize();
    layout.notNow = QRectF((kWidth - notNow.width()) / 2, y, notNow.width(), notNow.height());
    return layout;
}

void StarPromptView::appear() {
    badgeIn_ = true;
    const bool reduce = reduceMotion_ && reduceMotion_();
    // Reduced motion, asset pictures and a view not on screen get the finished badge at once. Qt
    // already reports a widget as visible during its show event, so the usual call from there goes
    // on to the spring.
    if (reduce || ::RenderFlags::assetRenderMode || !isVisible()) {
        badgeMotion_->jump(1);
        return;
    }
    // A view shown before may still hold the value 1, so it goes back to 0 first; otherwise the
    // spring would have no distance to cover.
    badgeMotion_->jump(0);
    badgeMotion_->spring(1, kBadgeResponseSeconds, kBadgeDamping, kBadgeDelaySeconds);
}

double StarPromptView::badgePresence() const {
    return badgeMotion_->value();
}

bool StarPromptView::isAnimating() const {
    return badgeMotion_->isRunning();
}

void StarPromptView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Skipping them keeps the badge from springing in again.
    if (!event->spontaneous()) appear();
}

void StarPromptView::hideEvent(QHideEvent* event) {
    badgeMotion_->finish();
    QWidget::hideEvent(event);
}

void StarPromptView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Layout layout = layOut();
    // Layers go from back to front: the backdrop covers everything, so it comes first, and the
    // badge follows the icon whose corner it overlaps.
    paintBackdrop(painter);
    paintIcon(painter, layout.icon);
    paintBadge(painter, layout.badge);

    painter.setPen(Palette::launchWhite(1));
    painter.setFont(titleFont());
    painter.drawText(layout.title, Qt::AlignHCenter | Qt::AlignTop,
                     localized(QStringLiteral("Enjoying Brightwell?")));
    LaunchText::draw(painter, explanation(), layout.explanation.topLeft(), Palette::launchWhite(0.8));

    // An empty rectangle means there is no repository. paintCard() reads the optional without a
    // test of its own, so it relies on this one.
    if (!layout.card.isEmpty()) {
        painter.save();
        if (cardButton_ != nullptr && cardButton_->isDown()) painter.setOpacity(kPressedOpacity);
        paintCard(painter, layout.card);
        painter.restore();
    }
    // Each pressed row is dimmed between a save and a restore, so its opacity does not carry over
    // to the next row.
    painter.save();
    if (starButton_->isDown()) painter.setOpacity(kPressedOpacity);
    paintStarButton(painter, layout.starButton);
    painter.restore();

    painter.save();
    if (notNowButton_->isDown()) painter.setOpacity(kPressedOpacity);
    painter.setPen(Palette::launchWhite(0.72));
    painter.setFont(notNowFont());
    painter.drawText(layout.notNow, Qt::AlignCenter, localized(QStringLiteral("Not now")));
    painter.restore();
}

void StarPromptView::paintBackdrop(QPainter& painter) const {
    const QRectF area = rect();
    // The axis leans from the top centre to the bottom right corner, so the colours change along a
    // slant and the bottom left corner shows an earlier shade than the bottom right.
    QLinearGradient sky(QPointF(area.center().x(), area.top()), area.bottomRight());
    sky.setColorAt(0, Palette::launchSkyTop);
    sky.setColorAt(0.5, Palette::launchSkyMiddle);
    sky.setColorAt(1, Palette::launchSkyBottom);
    painter.fillRect(area, sky);

    // A glow behind the badge: white, then gold, then nothing, from 2 to 190 points out.
    constexpr double kGlowStart = 2;
    constexpr double kGlowEnd = 190;
    QRadialGradient glow(QPointF(area.width() * 0.5, area.height() * 0.18), kGlowEnd);
    glow.setColorAt(0, Palette::launchWhite(0.10));
    glow.setColorAt(kGlowStart / kGlowEnd, Palette::launchWhite(0.10));
    // Stops are fractions of the outer radius: gold peaks midway between the two distances, at (2
    // + 94) / 190, about 0.505.
    glow.setColorAt((kGlowStart + (kGlowEnd - kGlowStart) / 2) / kGlowEnd, withOpacity(gold(), 0.12));
    // Beyond its radius the gradient repeats the last colour, so this stop must be fully clear or
    // the rest of the sky would be tinted.
    glow.setColorAt(1, withOpacity(gold(), 0));
    painter.fillRect(area, glow);

    // Violet light rising from below the bottom edge, from 10 to 360 points out.
    constexpr double kRiseStart = 10;
    constexpr double kRiseEnd = 360;
    constexpr double kRiseOpacity = 0.35;
    // The centre lies a tenth of the height below the widget, so only the upper part of the light
    // is seen. At a height of 500 the centre is at 550 and the light fades out at 190.
    QRadialGradient rise(QPointF(area.width() * 0.5, area.height() * 1.1), kRiseEnd);
    rise.setColorAt(0, withOpacity(Palette::violet, kRiseOpacity));
    rise.setColorAt(kRiseStart / kRiseEnd, withOpacity(Palette::violet, kRiseOpacity));
    rise.setColorAt(1, withOpacity(Palette::violet, 0));
    painter.fillRect(area, rise);

    // Drawn after both glows so that they do not tint the stars. The pattern is fixed, so the
    // stars stay put while the badge's motion repaints the view.
    StarField::paint(painter, area.size());
}

void StarPromptView::paintIcon(QPainter& painter, const QRectF& icon) const {
    constexpr double kScale = kIcon / AppIconView::kStandardCanvas;
    const QRectF body = AppIconView::bodyRect(AppIconView::kStandardCanvas);
    // The shadow belongs to the icon's body within its canvas, not to the whole 104-point square,
    // so the body's place, size and corner radius are all scaled from canvas units.
    const QRectF shadowed(icon.left() + body.left() * kScale, icon.top() + body.top() * kScale,
                          body.width() * kScale, body.height() * kScale);
    paintSoftShadow(painter, shadowed, AppIconView::kCornerRadius * kScale,
                    withOpacity(Palette::shadow, kIconShadowOpacity), kIconShadowRadius,
                    QPointF(0, kIconShadowDrop));
    // A loaded image is used as it is; if the file could not be read, the icon is drawn in code,
    // in canvas units under a scaled painter.
    if (!iconFile_.isNull()) {
        painter.drawImage(icon, iconFile_);
        return;
    }
    painter.save();
    painter.translate(icon.topLeft());
    painter.scale(kScale, kScale);
    AppIconView::paint(painter, IconStyle::Premium, AppIconView::kStandardCanvas,
                       AppIconView::kStandardLaptopSize);
    painter.restore();
}

void StarPromptView::paintBadge(QPainter& painter, const QRectF& badge) const {
    const double presence = badgeMotion_->value();
    // A spring can swing past its target, so the opacity is held between 0 and 1, while the scale
    // below uses the raw value.
    const double opacity = std::clamp(presence, 0.0, 1.0);
    if (opacity <= 0) return;
    painter.save();
    painter.setOpacity(opacity);
    // Grows from a fifth of the full size: a presence of 0.5 gives 0.2 + 0.8 × 0.5 = 0.6, and a
    // swing to 1.05 gives 1.04.
    const double scale = kBadgeHiddenScale + (1 - kBadgeHiddenScale) * presence;
    // Shifting the centre to the origin and back makes the badge grow about its own middle;
    // scaling alone would pull it towards the widget's top left corner.
    painter.translate(badge.center());
    painter.scale(scale, scale);
    painter.translate(-badge.center());

    paintSoftShadow(painter, badge, kBadge / 2, withOpacity(gold(), kBadgeGlowOpacity), kBadgeGlowRadius,
                    QPointF());
    QLinearGradient fill(badge.topLeft(), badge.bottomLeft());
    fill.setColorAt(0, gold());
    fill.setColorAt(1, amber());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(badge);
    painter.setPen(QPen(Palette::launchWhite(0.55), kBadgeRing));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(badge.adjusted(kBadgeRing / 2, kBadgeRing / 2, -kBadgeRing / 2, -kBadgeRing / 2));
    const QSizeF star = Symbols::size(kStarSymbol, kBadgeStarSize);
    Symbols::draw(painter, kStarSymbol,
                  QRectF(badge.center().x() - star.width() / 2, badge.center().y() - star.height() / 2,
                         star.width(), star.height()),
                  Palette::onGold);
    painter.restore();
}

void StarPromptView::paintCard(QPainter& painter, const QRectF& card) const {
    const QPainterPath shape = AppIconView::continuousRoundedRect(card, kCardCorner);
    painter.fillPath(shape, Palette::launchWhite(0.07));
    strokeInside(painter, card, kCardCorner, Palette::launchWhite(0.12), kHairline);

    const QRectF avatar(card.left() + kCardPaddingX, card.center().y() - kAvatar / 2, kAvatar, kAvatar);
    paintAvatar(painter, avatar, repository_->owner);

    // The chip at the right end.
    const QString chipText = localized(QStringLiteral("Star"));
    const QSizeF chipSymbol = Symbols::size(kChipSymbol, kChipSymbolSize);
    const double chipContent =
        chipSymbol.width() + kChipSpacing + LaunchText::lineWidth(chipFont(), chipText);
    const double chipHeight =
        std::max(chipSymbol.height(), LaunchText::lineHeight(chipFont())) + 2 * kChipPaddingY;
    // Measured inwards from the card's right edge, so a longer translated word moves only the
    // chip's left side. Content 40 points wide gives a 60-point chip that begins 74 points before
    // the card's edge.
    const QRectF chip(card.right() - kCardPaddingX - chipContent - 2 * kChipPaddingX,
                      card.center().y() - chipHeight / 2, chipContent + 2 * kChipPaddingX, chipHeight);
    painter.fillPath(AppIconView::continuousRoundedRect(chip, kChipCorner), Palette::launchWhite(0.10));
    strokeInside(painter, chip, kChipCorner, Palette::launchWhite(0.18), kHairline);
    Symbols::draw(painter, kChipSymbol,
                  QRectF(chip.left() + kChipPaddingX, chip.center().y() - chipSymbol.height() / 2,
                         chipSymbol.width(), chipSymbol.height()),
                  Palette::launchWhite(0.9));
    painter.setPen(Palette::launchWhite(0.9));
    painter.setFont(chipFont());
    // The box is as wide as the chip although it starts after the symbol. The text is aligned
    // left, so the surplus does not show and the word is not squeezed by rounding.
    painter.drawText(QRectF(chip.left() + kChipPaddingX + chipSymbol.width() + kChipSpacing, chip.top(),
                            chip.width(), chip.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, chipText);

    // The two lines between the picture and the chip: "owner / name", then the host.
    const double textLeft = avatar.right() + kCardSpacing;
    const QFont owner = nameFont(QFont::Normal);
    const QFont name = nameFont(QFont::DemiBold);
    const double linesHeight =
        LaunchText::lineHeight(name) + kCardLineGap + LaunchText::lineHeight(hostFont());
    const double top = card.center().y() - linesHeight / 2;
    // Owner and name have different weights but share one baseline, taken from the bolder font, so
    // they read as a single line.
    const double baseline = top + QFontMetricsF(name).ascent();
    const QString ownerPart = repository_->owner + QStringLiteral(" / ");
    painter.setPen(Palette::launchWhite(0.7));
    painter.setFont(owner);
    painter.drawText(QPointF(textLeft, baseline), ownerPart);
    painter.setPen(Palette::launchWhite(1));
    painter.setFont(name);
    // The name starts where the owner's part ends, measured in the owner's lighter font and with
    // the slash and its spaces included.
    painter.drawText(QPointF(textLeft + LaunchText::lineWidth(owner, ownerPart), baseline),
                     repository_->name);
    painter.setPen(Palette::launchWhite(0.45));
    painter.setFont(hostFont());
    painter.drawText(QPointF(textLeft, top + LaunchText::lineHeight(name) + kCardLineGap +
                                           QFontMetricsF(hostFont()).ascent()),
                     repository_->host);
}

void StarPromptView::paintStarButton(QPainter& painter, const QRectF& button) const {
    paintSoftShadow(painter, button, kStarCorner, withOpacity(amber(), kStarShadowOpacity), kStarShadowRadius,
                    QPointF(0, kStarShadowDrop));
    QLinearGradient fill(button.topLeft(), button.bottomLeft());
    fill.setColorAt(0, gold());
    fill.setColorAt(1, amber());
    painter.fillPath(AppIconView::continuousRoundedRect(button, kStarCorner), fill);
    // The ring fades downwards from strong to faint white, which makes the top edge look lit.
    QLinearGradient ring(button.topLeft(), button.bottomLeft());
    ring.setColorAt(0, Palette::launchWhite(0.6));
    ring.setColorAt(1, Palette::launchWhite(0.05));
    strokeInside(painter, button, kStarCorner, ring, kStarRing);

    const QString label = localized(QStringLiteral("Star on GitHub"));
    const QFont font = LaunchText::font(LaunchText::Style::headline);
    const QSizeF star = Symbols::size(kStarSymbol, kStarSymbolSize);
    // Symbol, gap and label are centred as one row: a 15-point star, the 7-point gap and a
    // 98-point label make 120, so the row begins 60 points left of the middle.
    const double rowWidth = star.width() + kStarSpacing + LaunchText::lineWidth(font, label);
    const double left = button.center().x() - rowWidth / 2;
    Symbols::draw(painter, kStarSymbol,
                  QRectF(left, button.center().y() - star.height() / 2, star.width(), star.height()),
                  Palette::onGold);
    painter.setPen(Palette::onGold);
    painter.setFont(font);
    painter.drawText(
        QRectF(left + star.width() + kStarSpacing, button.top(), button.width(), button.height()),
        Qt::AlignLeft | Qt::AlignVCenter, label);
}

void StarPromptView::star() {
    // Nothing touches the view after the callback, which may close the window around it. An empty
    // callback makes the click do nothing.
    if (onStar_) onStar_();
}

void StarPromptView::dismiss() {
    if (onDismiss_) onDismiss_();
}

// Puts the buttons over the rectangles the painting uses, with matching corner radii. The layout
// depends on the height, so this has to run again after each resize.
void StarPromptView::placeButtons() {
    const Layout layout = layOut();
    if (cardButton_ != nullptr) cardButton_->place(layout.card, kCardCorner);
    starButton_->place(layout.starButton, kStarCorner);
    // Half the height as radius gives fully rounded ends.
    notNowButton_->place(layout.notNow, layout.notNow.height() / 2);
}

void StarPromptView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButtons();
}

void StarPromptView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // Return is the main key and Enter the keypad's; both act like the star button.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            star();
            return;
        case Qt::Key_Escape:
            dismiss();
            return;
        default:
            // The base class ignores keys it has no use for, which lets them travel on to the
            // parent widget.
            QWidget::keyPressEvent(event);
    }
}
