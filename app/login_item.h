#pragma once

#include "platform/autostart_entry.h"

#include <QObject>

// The start-at-login switch of the settings window. It reads the autostart entry's status once,
// when made; a change made elsewhere shows only in an object made afterwards.
class LoginItem : public QObject {
    Q_OBJECT

public:
    explicit LoginItem(QObject* parent = nullptr);
    explicit LoginItem(AutostartEntry entry, QObject* parent = nullptr);

    // True exactly when the entry is registered and not hidden.
    bool enabled() const { return enabled_; }
    // Registers (unless already enabled) or removes the entry, then shows the entry's real status
    // whatever happened. False when writing or removing the entry failed.
    bool setEnabled(bool wanted);

Q_SIGNALS:
    void enabledChanged(bool enabled);

private:
    void refresh();

    AutostartEntry entry_;
    bool enabled_ = false;
};
