/*
 * Draws the island and animates it between its card form, its pill form and its hidden place above
 * the window. A stage change becomes four target numbers in `target`, and `animate` moves each
 * channel of `presentation_` towards its own target. `frame` turns the current numbers into
 * geometry, opacities and shadows, which painting and pointer hit-testing share, so both follow
 * the moving island. Pointer moves are written back to the stage as hovering, and a left release
 * inside the shape calls the dismiss callback. The view keeps a reference to the stage, which must
 * outlive it.
 */
#include "alerts/notch_stage_view.h"

#include "alerts/island_layout.h"
#include "alerts/island_shadows.h"
#include "alerts/notch_island_surface.h"
#include "alerts/smart_alert_content.h"
#include "alerts/sticky_pill_content.h"
#include "platform/localization.h"
#include "ui/palette.h"
#include "ui/spring_animation.h"
#include "ui/symbols.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

using Presentation = NotchStageView::Presentation;

constexpr double kMillisecondsPerSecond = 1000;
// Below this a layer's blur or opacity is not worth drawing.
constexpr double kNegligible = 0.01;
constexpr double kCloseMarkSize = 7.5;
constexpr double kCloseRimWidth = 0.5;
constexpr double kCloseShadowRadius = 3;
constexpr double kCloseShadowOffset = 1;

// Not clamped, so a spring that overshoots carries through: from 16 to 30 at expansion 1.1 gives
// 31.4. Callers that need a bounded result clamp the expansion first.
double mix(double collapsed, double expanded, double expansion) {
    return collapsed + (expanded - collapsed) * expansion;
}

QColor mixColor(const QColor& collapsed, const QColor& expanded, double expansion) {
    // Overshoot would push colour components outside 0 to 1, so the expansion is limited before
    // mixing.
    const double t = std::clamp(expansion, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(mix(collapsed.redF(), expanded.redF(), t)),
                            static_cast<float>(mix(collapsed.greenF(), expanded.greenF(), t)),
                            static_cast<float>(mix(collapsed.blueF(), expanded.blueF(), t)),
                            static_cast<float>(mix(collapsed.alphaF(), expanded.alphaF(), t)));
}

QEasingCurve easing(IslandAnimation::Curve curve) {
    switch (curve) {
        case IslandAnimation::Curve::easeIn:
            return QEasingCurve::InCubic;
        case IslandAnimation::Curve::easeOut:
            return QEasingCurve::OutCubic;
        default:
            return QEasingCurve::InOutCubic;
    }
}

QString dismissActionName() {
    return localized("Dismiss");
}

// The island to assistive technologies: one button named by what it shows, closed by "Dismiss".
class IslandAccessible final : public QAccessibleWidget {
public:
    explicit IslandAccessible(NotchStageView* view) : QAccessibleWidget(view, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        auto* view = static_cast<NotchStageView*>(widget());
        if (kind == QAccessible::Name) return NotchStageView::accessibilityText(view->stage());
        return QAccessibleWidget::text(kind);
    }
    // The faces are painted, not built from child widgets, so the button's name carries the whole
    // content.
    int childCount() const override { return 0; }
    QStringList actionNames() const override { return {dismissActionName()}; }
    // The action's name is already the localized text. `doAction` compares against that same text,
    // so the two must keep coming from `dismissActionName`.
    QString localizedActionName(const QString& name) const override { return name; }
    void doAction(const QString& name) override {
        if (name == dismissActionName()) static_cast<NotchStageView*>(widget())->dismiss();
    }
};

// Returning null for other classes leaves them to Qt's own lookup. The class name check is also
// what makes the static casts in `IslandAccessible` valid.
QAccessibleInterface* islandAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String(NotchStageView::staticMetaObject.className())) return nullptr;
    auto* view = qobject_cast<NotchStageView*>(object);
    return view ? new IslandAccessible(view) : nullptr;
}

}  // namespace

// --- Rules ---

bool NotchStageView::isExpanded(const NotchStage& stage) {
    // Without a pill the hidden face counts as expanded too, so a card that leaves keeps its card
    // form instead of shrinking towards a pill that isn't there. With a pill, the hidden face
    // counts as collapsed.
    return stage.face() == IslandFace::card || !stage.sticky();
}

std::optional<SmartAlert> NotchStageView::displayedCard(const NotchStage& stage) {
    const std::optional<SmartAlert>& card = stage.card();
    const std::optional<StickyAlert>& sticky = stage.sticky();
    // Both sides must be sticky for the pill's values to replace the stored card. The charging
    // test has to come before the plain card case, which would otherwise win and show the stored
    // values.
    if (card && card->sticky && sticky && sticky->tone != StickyAlert::Tone::charging) return sticky->card();
    if (card) return card;
    if (sticky) return sticky->card();
    return std::nullopt;
}

QString NotchStageView::accessibilityText(const NotchStage& stage) {
    if (!isExpanded(stage) && stage.sticky()) return stage.sticky()->announcement();
    if (const std::optional<SmartAlert> card = displayedCard(stage))
        return card->title + QStringLiteral(". ") + card->detail;
    return QString();
}

Presentation NotchStageView::target(const NotchStage& stage) {
    const bool expanded = isExpanded(stage);
    Presentation p;
    p.expansion = expanded ? 1 : 0;
    p.presence = stage.face() == IslandFace::hidden ? 0 : 1;
    p.fill = stage.fill();
    // The close glyph belongs to the card form: collapsing sends it to 0 even while `showsClose`
    // stays true.
    p.close = expanded && stage.showsClose() ? 1 : 0;
    return p;
}

// Depends on its arguments alone. Size, scale and travel use the raw channels, so a spring's
// overshoot is visible in them, while opacities, blurs and shadows use clamped values that must
// not leave their range. At expansion 0.5 with the default metrics the card has opacity 0.5, scale
// 0.95 and blur 3, and the pill opacity 0.5, scale 1.06 and blur 2.5.
NotchStageView::Frame NotchStageView::frame(double windowWidth, double restInset, const QSizeF& cardSize,
                                            const QSizeF& pillSize, const QColor& tint,
                                            const Presentation& presentation, const Metrics& m) {
    const double e = presentation.expansion;
    const double shown = std::clamp(presentation.presence, 0.0, 1.0);
    Frame f;
    const QSizeF size(mix(pillSize.width(), cardSize.width(), e),
                      mix(pillSize.height(), cardSize.height(), e));
    // On the move the island steps in whole points, so its content keeps its place within the
    // pixels and the pictures kept of it serve every frame.
    const double travelled = mix(m.hiddenOffset, restInset, presentation.presence);
    // With an inset of 44 and a hidden offset of -180, presence 0.5 puts the top at -68, and an
    // overshoot to 1.05 gives 55.2, rounded to 55. At exactly 1 the inset is taken unrounded, so a
    // fractional resting place is kept.
    const double top = presentation.presence == 1 ? restInset : std::round(travelled);
    f.island = QRectF(QPointF((windowWidth - size.width()) / 2, top), size);
    // A radius above half the height would not fit: a placeholder card 1 point high gets 0.5, not
    // 30.
    f.cornerRadius = std::min(mix(m.pillCornerRadius, m.cardCornerRadius, e), size.height() / 2);
    f.opacity = shown;
    // The layers come back in the order the sizes are given, card first, and the indexes below
    // rely on it.
    const QList<QRectF> layers = IslandLayout::placeLayers(f.island, {cardSize, pillSize});
    const double expanded = std::clamp(e, 0.0, 1.0);
    f.cardLayer = layers.at(0);
    f.cardOpacity = expanded;
    f.cardScale = mix(m.collapsedCardScale, 1.0, e);
    f.cardBlur = mix(m.collapsedCardBlur, 0.0, expanded);
    f.pillLayer = layers.at(1);
    f.pillOpacity = 1 - expanded;
    f.pillScale = mix(1.0, m.expandedPillScale, e);
    f.pillBlur = mix(0.0, m.expandedPillBlur, expanded);
    f.close = QRectF(f.island.topLeft(), QSizeF(m.closeSize, m.closeSize));
    f.closeOpacity = std::clamp(presentation.close, 0.0, 1.0);
    f.shadows = {
        {withOpacity(Palette::shadow, mix(m.pillShadowOpacity, m.cardShadowOpacity, expanded)),
         mix(m.pillShadowRadius, m.cardShadowRadius, expanded),
         QPointF(0, mix(m.pillShadowOffset, m.cardShadowOffset, expanded))},
        {withOpacity(tint, mix(m.pillTintShadowOpacity, m.cardTintShadowOpacity, expanded)),
         mix(m.pillTintShadowRadius, m.cardTintShadowRadius, expanded), m.tintShadowOffset},
    };
    return f;
}

// --- The view ---

NotchStageView::NotchStageView(NotchStage& stage, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), stage_(stage), onDismiss_(std::move(onDismiss)) {
    // A function-local static runs its initializer once, so the factory is installed a single time
    // however many views are made.
    static const bool installed = [] {
        QAccessible::installFactory(islandAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("island"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, Qt sends mouse moves only while a button is held, and plain hovering would
    // go unnoticed.
    setMouseTracking(true);
    // The view starts at rest in the stage's current state, with no entry animation. `targets_`
    // starts equal, so the first change is compared with what is really shown.
    presentation_ = target(stage_);
    targets_ = presentation_;
    accessibleText_ = accessibilityText(stage_);
    connect(&stage_, &NotchStage::changed, this, &NotchStageView::stageChanged);
}

void NotchStageView::setTranslucent(bool translucent) {
    translucent_ = translucent;
    update();
}

void NotchStageView::dismiss() {
    if (onDismiss_) onDismiss_();
}

void NotchStageView::stageChanged(const IslandAnimation& animation) {
    const Presentation next = target(stage_);
    animate(&Presentation::expansion, expansionAnimation_, next.expansion, animation);
    animate(&Presentation::presence, presenceAnimation_, next.presence, animation);
    animate(&Presentation::fill, fillAnimation_, next.fill, animation);
    animate(&Presentation::close, closeAnimation_, next.close, animation);
    // Stored only after the four calls, because `animate` compares the new target with the old
    // one.
    targets_ = next;
    const QString text = accessibilityText(stage_);
    if (text != accessibleText_) {
        accessibleText_ = text;
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    // Called even if no channel moved: new card or pill content changes the picture and perhaps
    // the island's size without changing any of the four numbers.
    presentationChanged();
}

void NotchStageView::animate(double Presentation::*channel, QPointer<QVariantAnimation>& running,
                             double target, const IslandAnimation& animation) {
    // Nothing to do if the channel is already heading for this target or resting on it. A change
    // of something else therefore doesn't restart or cut short a morph under way: `setCard`
    // announces an immediate change, yet a running expansion to the same target continues with its
    // own timing.
    if (targets_.*channel == target && (running || presentation_.*channel == target)) return;
    if (running) running->stop();
    if (animation.curve == IslandAnimation::Curve::none || !animated_) {
        presentation_.*channel = target;
        return;
    }
    QVariantAnimation* step = nullptr;
    // A spring is described by response and damping; the other curves take a fixed duration in
    // seconds, so 0.25 becomes 250 ms, and an easing.
    if (animation.curve == IslandAnimation::Curve::spring) {
        step = new SpringAnimation(animation.responseSeconds, animation.dampingFraction, this);
    } else {
        step = new QVariantAnimation(this);
        step->setDuration(static_cast<int>(animation.durationSeconds * kMillisecondsPerSecond));
        step->setEasingCurve(easing(animation.curve));
    }
    // Starting from the value now shown avoids a jump: a morph turned back at 0.4 leaves from 0.4,
    // not from an end.
    step->setStartValue(presentation_.*channel);
    step->setEndValue(target);
    connect(step, &QVariantAnimation::valueChanged, this, [this, channel](const QVariant& value) {
        presentation_.*channel = value.toDouble();
        // The fill changes no outline, so it takes the cheaper path without `shapeChanged`.
        if (channel == &Presentation::fill)
            fillChanged();
        else
            presentationChanged();
    });
    // The step deletes itself when it stops, which clears this QPointer. That is how a later call
    // sees that nothing is running.
    running = step;
    const int delayMs = static_cast<int>(animation.delaySeconds * kMillisecondsPerSecond);
    if (delayMs > 0)
        QTimer::singleShot(delayMs, step, [step] { step->start(QAbstractAnimation::DeleteWhenStopped); });
    else
        step->start(QAbstractAnimation::DeleteWhenStopped);
}

void NotchStageView::presentationChanged() {
    update();
    Q_EMIT shapeChanged();
}

void NotchStageView::fillChanged() {
    // The liquid rises inside the island and moves nothing else: the island is repainted when the
    // liquid's edge has moved by a pixel.
    const std::optional<SmartAlert> card = displayedCard(stage_);
    if (!card) return;
    const double scale = devicePixelRatioF();
    const auto edge = [&](double fill) { return SmartAlertContent::fillOnPixel(card->percent, fill, scale); };
    // Compared with the last painted fill, not the previous step, so that steps smaller than a
    // pixel add up until they show.
    if (edge(paintedFill_) == edge(presentation_.fill)) return;
    update(currentFrame().island.toAlignedRect());
}

QColor NotchStageView::tint() const {
    const std::optional<SmartAlert> card = displayedCard(stage_);
    const QColor expanded = card ? Palette::alertTint(*card) : QColor(Qt::transparent);
    const QColor collapsed = stage_.sticky() ? stage_.sticky()->tint() : QColor(Qt::transparent);
    // A missing pill or card contributes a transparent end, so the glow fades in or out with the
    // expansion.
    return mixColor(collapsed, expanded, presentation_.expansion);
}

NotchStageView::Frame NotchStageView::currentFrame() const {
    const std::optional<SmartAlert> card = displayedCard(stage_);
    // The placeholders stand in for a face that has no content, so that `frame` still gets two
    // sizes to mix.
    const QSizeF cardSize = card ? SmartAlertContent::layOut(*card).size : metrics_.cardPlaceholder;
    const QSizeF pillSize =
        stage_.sticky() ? StickyPillContent::size(*stage_.sticky()) : metrics_.pillPlaceholder;
    return frame(width(), stage_.restInset(), cardSize, pillSize, tint(), presentation_, metrics_);
}

QPainterPath NotchStageView::islandShape() const {
    QPainterPath shape;
    const Frame f = currentFrame();
    // A hidden island yields an empty path, which contains no point, so it takes neither hover nor
    // clicks.
    if (f.opacity <= 0 || f.island.isEmpty()) return shape;
    shape.addRoundedRect(f.island, f.cornerRadius, f.cornerRadius);
    if (f.closeOpacity <= 0) return shape;
    shape.addEllipse(f.close);
    // The glyph sits on the top-left corner, part of which the rounding cuts away, so its circle
    // is added to the outline. Merging is needed because under the path's default odd-even fill
    // the overlap of the two figures would count as outside.
    return shape.simplified();
}

void NotchStageView::paintStage(QPainter& painter) const {
    const Frame f = currentFrame();
    if (f.opacity <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (translucent_) painter.setOpacity(f.opacity);

    const std::optional<SmartAlert> card = displayedCard(stage_);
    const std::optional<StickyAlert>& sticky = stage_.sticky();
    // The length of the transformed unit x vector is the painter's scale, for example 2 at double
    // density, and it holds under rotation. Taking it from the painter fits the fill to the pixels
    // of whatever device is being painted.
    const double pixelScale = std::hypot(painter.deviceTransform().m11(), painter.deviceTransform().m12());
    // The fill is clamped here, so a spring's overshoot cannot raise the liquid above the card's
    // own percentage.
    const double fill = card ? SmartAlertContent::fillOnPixel(
                                   card->percent, std::clamp(presentation_.fill, 0.0, 1.0), pixelScale)
                             : 1.0;
    // Draws one face scaled about its own centre, hence the translation there and back. Its
    // opacity multiplies the painter's, so a face also fades with the whole island. At rest one of
    // the two faces has opacity 0 and is skipped.
    auto paintLayer = [](QPainter& p, const QRectF& rect, double opacity, double scale, double blur,
                         const std::function<void(QPainter&)>& content) {
        if (opacity <= kNegligible) return;
        p.save();
        p.setOpacity(p.opacity() * opacity);
        p.translate(rect.center());
        p.scale(scale, scale);
        p.translate(-rect.center());
        if (blur > kNegligible)
            paintBlurred(p, rect, blur, content);
        else
            content(p);
        p.restore();
    };
    auto paintIsland = [&](QPainter& p) {
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(f.island, f.cornerRadius, f.cornerRadius);
        // The clip cuts both faces at the moving outline. It ends with the `restore` below, so the
        // close glyph can reach past the rounded corner.
        p.setClipPath(clip, Qt::IntersectClip);
        NotchIslandSurface::paint(p, f.island, f.cornerRadius);
        if (card) {
            paintLayer(p, f.cardLayer, f.cardOpacity, f.cardScale, f.cardBlur,
                       [&](QPainter& q) { SmartAlertContent::paint(q, f.cardLayer.topLeft(), *card, fill); });
        }
        if (sticky) {
            paintLayer(p, f.pillLayer, f.pillOpacity, f.pillScale, f.pillBlur,
                       [&](QPainter& q) { StickyPillContent::paint(q, f.pillLayer, *sticky); });
        }
        p.restore();
    };
    // Shadows go down first so that the island covers their inner part.
    if (translucent_) paintRoundedShadows(painter, f.island, f.cornerRadius, f.shadows);
    paintIsland(painter);

    if (f.closeOpacity > kNegligible) {
        // Multiplied with the island's own opacity: both at 0.5 draw the glyph at 0.25.
        painter.setOpacity(painter.opacity() * f.closeOpacity);
        const QRectF circle = f.close;
        auto paintClose = [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Palette::islandCloseFill);
            p.drawEllipse(circle);
            // A stroke is centred on its path, so the ellipse is drawn in by half the rim, 0.25,
            // to keep the rim within the circle.
            const double half = kCloseRimWidth / 2;
            p.setPen(QPen(Palette::islandCloseRim, kCloseRimWidth));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle.adjusted(half, half, -half, -half));
            QRectF mark(QPointF(), Symbols::size(QStringLiteral("xmark"), kCloseMarkSize));
            mark.moveCenter(circle.center());
            Symbols::draw(p, QStringLiteral("xmark"), mark, Palette::islandCloseMark);
        };
        if (translucent_) {
            paintWithShadows(
                painter, circle,
                {{Palette::islandCloseShadow, kCloseShadowRadius, QPointF(0, kCloseShadowOffset)}},
                paintClose);
        } else {
            paintClose(painter);
        }
    }
    painter.restore();
}

void NotchStageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintStage(painter);
    // Recorded here and not in `paintStage`, which may paint to another device: `fillChanged`
    // needs the fill last shown in the widget itself.
    paintedFill_ = presentation_.fill;
}

void NotchStageView::mouseMoveEvent(QMouseEvent* event) {
    // Tested against the shape, not the widget's rectangle, so moving into the empty margin around
    // the island ends the hover.
    stage_.setHovering(islandShape().contains(event->position()));
    QWidget::mouseMoveEvent(event);
}

void NotchStageView::leaveEvent(QEvent* event) {
    // No moves arrive once the pointer is outside the widget, so without this the hover would stay
    // on.
    stage_.setHovering(false);
    QWidget::leaveEvent(event);
}

void NotchStageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && islandShape().contains(event->position())) dismiss();
    QWidget::mouseReleaseEvent(event);
}
