#pragma once

#include <QCoreApplication>
#include <QEvent>

// Runs the deletions that deleteLater asked for, as the event loop's next turn would: a closed
// window that its owner let go of is gone afterwards.
inline void flushDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
