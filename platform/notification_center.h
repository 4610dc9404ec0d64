#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// The process's own broadcast of named notifications with an optional object, for the few places
// where one part of the program speaks to whoever listens (the Mac tab asking the panel to show
// the Devices tab, the self-test selecting a tab). Main thread only; delivery is immediate.
class NotificationCenter : public QObject {
    Q_OBJECT

public:
    static NotificationCenter& defaultCenter();

    void post(const QString& name, const QVariant& object = QVariant());

Q_SIGNALS:
    void posted(const QString& name, const QVariant& object);
};
