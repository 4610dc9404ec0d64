/*
 * Keeps one root widget sized and centred within the host. Host resizes and the root's own resizes
 * both lead to layOutRoot, while the root's layout requests only re-check its preferred size,
 * announced when it differs from the last one.
 */
#include "panel/hosting_view.h"

#include <QEvent>
#include <QLayout>

HostingView::HostingView(std::unique_ptr<QWidget> root, Sizing sizing, QWidget* parent)
    : QWidget(parent), root_(root.release()), sizing_(sizing) {
    root_->setParent(this);
    root_->installEventFilter(this);
    // Recorded before any event arrives, so the starting size is never announced as a change.
    announced_ = fittingSize();
    layOutRoot();
}

QSize HostingView::fittingSize() const {
    if (root_.isNull()) return {};
    // Pending layout changes are applied first, or the hint could be stale.
    if (root_->layout() != nullptr) root_->layout()->activate();
    const QSize hint = root_->sizeHint();
    return hint.expandedTo(root_->minimumSize()).boundedTo(root_->maximumSize());
}

void HostingView::layOutRoot() {
    if (root_.isNull()) return;
    const QSize size = this->size().expandedTo(root_->minimumSize()).boundedTo(root_->maximumSize());
    // A root fixed at 300 wide sits at x 30 in a 360 host and at -10 in a 280 one.
    root_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                       size.height());
}

void HostingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutRoot();
}

bool HostingView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == root_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) {
        if (event->type() == QEvent::Resize) layOutRoot();
        if (sizing_ == Sizing::PreferredContentSize) {
            const QSize fitting = fittingSize();
            if (fitting != announced_) {
                // Stored before the signal, so a slot that resizes the host cannot trigger the
                // same announcement again.
                announced_ = fitting;
                Q_EMIT preferredContentSizeChanged(fitting);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
