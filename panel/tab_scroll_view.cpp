#include "panel/tab_scroll_view.h"

#include "panel/popover_view.h"
#include "panel/tab_page.h"
#include "ui/reveal_in_scroll.h"
#include "ui/spring_animation.h"

#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

class ScrollRevealKey : public RevealInScrollKey {
public:
    explicit ScrollRevealKey(TabScrollView* view) : view_(view) {}
    void reveal(const QString& identifier) override {
        if (view_) view_->reveal(identifier);
    }

private:
    QPointer<TabScrollView> view_;
};

}  // namespace

TabScrollView::TabScrollView(TabPage* page, const QString& anchorName, QWidget* parent)
    : QScrollArea(parent), page_(page) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);

    column_ = new QWidget;
    // Taken while still empty, so the area measures nothing that its first layout measures again.
    setWidget(column_);
    auto* layout = new QVBoxLayout(column_);
    const int padding = static_cast<int>(PopoverView::kContentPadding);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!anchorName.isEmpty()) {
        anchor_ = new QWidget(column_);
        anchor_->setObjectName(anchorName);
        anchor_->setFixedHeight(0);
        layout->addWidget(anchor_);
    }
    layout->addSpacing(padding);
    layout->addWidget(page);
    layout->addSpacing(padding);
    layout->addStretch(1);
    // The scroll area paints its content's background unless told not to; the panel shows through.
    column_->setAutoFillBackground(false);
    column_->installEventFilter(this);
    RevealInScroll::install(this, new ScrollRevealKey(this));
}

double TabScrollView::contentHeight() const {
    if (page_.isNull()) return 2 * PopoverView::kContentPadding;
    // The width the view gives its viewport. The viewport itself takes it only when the view's
    // resize arrives, which for a view not shown yet is when it shows: until then it keeps the width
    // it was made with.
    const int viewportWidth = maximumViewportSize().width();
    const int width = viewportWidth > 0 ? viewportWidth : static_cast<int>(PopoverView::kContentWidth);
    // What the column's layout gives the page: its preferred height, never below its minimum.
    const int preferred =
        page_->hasHeightForWidth() ? page_->heightForWidth(width) : page_->sizeHint().height();
    const int pageHeight =
        std::max({preferred, page_->minimumSizeHint().height(), page_->minimumHeight(), 0});
    return pageHeight + 2 * PopoverView::kContentPadding;
}

void TabScrollView::remeasure() {
    const double height = contentHeight();
    if (height == reportedHeight_) return;
    reportedHeight_ = height;
    Q_EMIT contentHeightChanged(height);
}

bool TabScrollView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == column_ && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { remeasure(); });
    return QScrollArea::eventFilter(watched, event);
}

void TabScrollView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    remeasure();
}

void TabScrollView::scrollToTop() {
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void TabScrollView::reveal(const QString& identifier) {
    QPointer<TabScrollView> self(this);
    QTimer::singleShot(kRevealDelayMs, this, [self, identifier] {
        if (!self || self->widget() == nullptr) return;
        auto* element = self->widget()->findChild<QWidget*>(identifier);
        if (element == nullptr) return;
        const int bottom = element->mapTo(self->widget(), QPoint(0, element->height())).y();
        QScrollBar* bar = self->verticalScrollBar();
        const int target = std::clamp(bottom - self->viewport()->height(), bar->minimum(), bar->maximum());
        auto* animation = new SpringAnimation(kRevealResponse, kRevealDamping, bar);
        animation->setStartValue(static_cast<double>(bar->value()));
        animation->setEndValue(static_cast<double>(target));
        QObject::connect(animation, &QVariantAnimation::valueChanged, bar,
                         [bar](const QVariant& value) { bar->setValue(qRound(value.toDouble())); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}
