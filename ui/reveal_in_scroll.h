#pragma once

#include <QObject>
#include <QString>

class QWidget;

// How a view inside a scrolling tab asks its scroll view to bring an element into view (after
// expanding a section, say). The tab's scroll view installs a RevealInScrollKey; a view calls
// RevealInScroll::reveal with the element's object name, which reaches the nearest installed key
// above it. Outside any such scroll view the call does nothing.
class RevealInScrollKey : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void reveal(const QString& identifier) = 0;
};

namespace RevealInScroll {

// Installs `key` on `scrollView` (the key becomes its child).
void install(QWidget* scrollView, RevealInScrollKey* key);
// The key that serves `view`, or nothing.
RevealInScrollKey* keyFor(const QWidget* view);
void reveal(const QWidget* from, const QString& identifier);

}  // namespace RevealInScroll
