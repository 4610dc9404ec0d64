/*
 * Shows the panel's tab pages in two ways. The classic area builds a view when its tab is chosen:
 * showTab turns the current view into the outgoing one, a spring feeds its progress to place, and
 * finishSlide discards the old view. The stable area builds its views once in the constructor and
 * afterwards only switches which one is shown, enabled and active. Both pass an active flag to the
 * page inside a view, which may be absent.
 */
#include "panel/content_areas.h"

#include "panel/tab_page.h"
#include "panel/tab_scroll_view.h"
#include "ui/spring_animation.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>

namespace {

// At full opacity the effect is taken off, which deletes it, so a settled view paints directly
// instead of through an offscreen picture. Below 1, an effect already there is reused.
void setOpacity(QWidget* widget, double opacity) {
    if (widget == nullptr) return;
    if (opacity >= 1) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

}  // namespace

ClassicContentArea::ClassicContentArea(TabScrollViewFactory factory, PopoverView::Tab initial,
                                       QWidget* parent)
    : QWidget(parent), factory_(std::move(factory)) {
    setFixedWidth(static_cast<int>(PopoverView::kContentWidth));
    current_ = make(initial);
    place(1);
}

TabScrollView* ClassicContentArea::make(PopoverView::Tab tab) {
    TabScrollView* view = factory_(tab, this);
    // Reports the area's height rather than the view's own, since the other view may be taller
    // during a slide: with 300 and 420 the area reports 420, whichever changed.
    connect(view, &TabScrollView::contentHeightChanged, this,
            [this](double) { Q_EMIT contentHeightChanged(contentHeight()); });
    if (view->page() != nullptr) view->page()->setActive(active_);
    // Given the area's size first: shown unsized, it would be laid out at its own preferred size,
    // which the placing then throws away.
    view->resize(size());
    view->show();
    return view;
}

double ClassicContentArea::contentHeight() const {
    double height = current_ ? current_->contentHeight() : 0;
    if (outgoing_) height = std::max(height, outgoing_->contentHeight());
    return height;
}

// Kept as well as passed on, so make can hand the state to views built later. An outgoing page
// stays inactive.
void ClassicContentArea::setActive(bool active) {
    active_ = active;
    if (current_ && current_->page() != nullptr) current_->page()->setActive(active);
}

void ClassicContentArea::showTab(PopoverView::Tab tab, bool forward, bool animated) {
    // A running slide is completed first, so there is only one outgoing view to keep track of.
    if (slide_) {
        slide_->stop();
        finishSlide();
    }
    if (current_ && current_->page() != nullptr) current_->page()->setActive(false);
    outgoing_ = current_;
    forward_ = forward;
    current_ = make(tab);
    if (!animated || !isVisible()) {
        finishSlide();
        return;
    }
    auto* animation = new SpringAnimation(PopoverView::kSlideResponse, PopoverView::kSlideDamping, this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { place(value.toDouble()); });
    connect(animation, &QAbstractAnimation::finished, this, [this] { finishSlide(); });
    slide_ = animation;
    // Sets the starting positions before the first tick; the height reported next already covers
    // both views.
    place(0);
    Q_EMIT contentHeightChanged(contentHeight());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// outgoing_ is cleared before the height is reported, so the new view alone decides it. Changes
// without a slide end here too.
void ClassicContentArea::finishSlide() {
    if (outgoing_) outgoing_->deleteLater();
    outgoing_ = nullptr;
    place(1);
    Q_EMIT contentHeightChanged(contentHeight());
}

// `progress` runs from 0 (the old view in place) to 1 (the new one in place).
void ClassicContentArea::place(double progress) {
    // Forward at width 368 and progress 0.25, the new view sits at x = 276 and the old one at -92,
    // edge to edge. Progress beyond 0 to 1 still moves them; only the opacity is clamped.
    const int w = width();
    const double direction = forward_ ? 1 : -1;
    if (current_) {
        current_->setGeometry(static_cast<int>(direction * w * (1 - progress)), 0, w, height());
        setOpacity(current_, std::clamp(progress, 0.0, 1.0));
    }
    if (outgoing_) {
        outgoing_->setGeometry(static_cast<int>(-direction * w * progress), 0, w, height());
        setOpacity(outgoing_, std::clamp(1 - progress, 0.0, 1.0));
    }
}

void ClassicContentArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize in mid-slide keeps the progress reached. slide_ clears itself once the animation is
    // deleted.
    place(slide_ ? slide_->currentValue().toDouble() : 1);
}

StableContentArea::StableContentArea(TabScrollViewFactory factory, PopoverView::Tab initial, QWidget* parent)
    : QWidget(parent), selected_(initial) {
    setFixedWidth(static_cast<int>(PopoverView::kContentWidth));
    setMaximumHeight(static_cast<int>(PopoverView::kMaxContentHeight));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    for (PopoverView::Tab tab : PopoverView::tabOrder()) {
        TabScrollView* view = factory(tab, this);
        viewports_.insert(tab, view);
    }
    updateVisibility();
}

// All six share the area's whole rectangle, stacked; only the selected one shows.
void StableContentArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (TabScrollView* view : viewports_) view->setGeometry(rect());
}

void StableContentArea::select(PopoverView::Tab tab) {
    if (tab == selected_) return;
    TabScrollView* leaving = viewports_.value(selected_);
    selected_ = tab;
    // Hides the old view before it is scrolled back, so the jump to the top isn't seen.
    updateVisibility();
    if (leaving != nullptr) leaving->scrollToTop();
}

void StableContentArea::setPopoverOpen(bool open) {
    popoverOpen_ = open;
    updateVisibility();
    if (open) return;
    for (TabScrollView* view : viewports_) view->scrollToTop();
}

// The selected view stays shown while the panel is closed; only its page goes inactive.
void StableContentArea::updateVisibility() {
    for (auto it = viewports_.cbegin(); it != viewports_.cend(); ++it) {
        const bool visible = it.key() == selected_;
        it.value()->setVisible(visible);
        it.value()->setEnabled(visible);
        if (it.value()->page() != nullptr) it.value()->page()->setActive(visible && popoverOpen_);
    }
}
