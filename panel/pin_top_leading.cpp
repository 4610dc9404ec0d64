/*
 * Pins the first added item to the layout's top-left corner and offers it the full rectangle,
 * within the item's own limits. setGeometry does the placing, while the size queries pass on the
 * item's hint but leave the range from zero to Qt's maximum open, so the host isn't held to those
 * limits. The list owns the layout items still in it, and takeAt hands one over to the caller.
 */
#include "panel/pin_top_leading.h"

#include <QWidget>

PinTopLeading::PinTopLeading(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSizeConstraint(QLayout::SetNoConstraint);
}

PinTopLeading::~PinTopLeading() {
    qDeleteAll(items_);
}

QSizeF PinTopLeading::answer(std::optional<double> proposedWidth, std::optional<double> proposedHeight,
                             std::optional<QSizeF> ideal) {
    if (!ideal) return {proposedWidth.value_or(0), proposedHeight.value_or(0)};
    return {proposedWidth.value_or(ideal->width()), proposedHeight.value_or(ideal->height())};
}

void PinTopLeading::addItem(QLayoutItem* item) {
    items_.append(item);
}

int PinTopLeading::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* PinTopLeading::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* PinTopLeading::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// The ideal size is the view's (no proposal in either direction).
QSize PinTopLeading::sizeHint() const {
    const std::optional<QSizeF> ideal =
        items_.isEmpty() ? std::nullopt : std::optional<QSizeF>(QSizeF(items_.first()->sizeHint()));
    return answer(std::nullopt, std::nullopt, ideal).toSize();
}

// Any size may be proposed; the layout answers with it.
QSize PinTopLeading::minimumSize() const {
    return {0, 0};
}

QSize PinTopLeading::maximumSize() const {
    return {QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX};
}

Qt::Orientations PinTopLeading::expandingDirections() const {
    return Qt::Horizontal | Qt::Vertical;
}

void PinTopLeading::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (items_.isEmpty()) return;
    QLayoutItem* item = items_.first();
    // The maximum is applied last and so wins over the minimum. An item fixed at 400 × 653 in a
    // rectangle of 300 × 700 stays 400 × 653 and sticks out 100 to the right.
    const QSize size = rect.size().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
    if (QWidget* widget = item->widget()) {
        // Placed directly: a layout item would centre a view that does not fit.
        widget->setGeometry(QRect(rect.topLeft(), size));
        return;
    }
    item->setGeometry(QRect(rect.topLeft(), size));
}
