#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

// A left press at `from` in `root` and its release at `to`, delivered as the mouse delivers them:
// the press to the widget under `from`, passed on to its parents while they ignore it, and the
// release to the widget that took the press (it holds the mouse until then). Answers whether a
// widget took the press.
inline bool pressAndRelease(QWidget& root, QPointF from, QPointF to) {
    QWidget* under = root.childAt(from.toPoint());
    QPointer<QWidget> taker;
    for (QWidget* widget = under != nullptr ? under : &root; widget != nullptr; widget = widget->parentWidget()) {
        const QPointF at = widget->mapFrom(&root, from);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        if (press.isAccepted()) {
            taker = widget;
            break;
        }
        if (widget == &root) break;
    }
    QWidget* receiver = taker != nullptr ? taker.data() : &root;
    const QPointF at = receiver->mapFrom(&root, to);
    QMouseEvent release(QEvent::MouseButtonRelease, at, receiver->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &release);
    return taker != nullptr;
}
