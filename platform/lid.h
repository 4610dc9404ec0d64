#pragma once

#include "platform/property_value.h"

#include <QObject>

#include <optional>

// The lid of a laptop, in the vocabulary of the power-management root domain: its
// "AppleClamshellState" property (a Boolean, or a number where non-zero means closed) and a signal
// whenever that domain reports something that may have changed it.
class Lid : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The property as the system gives it; nothing when it cannot be read (no lid, no service).
    virtual std::optional<PropertyValue> clamshellState() = 0;
    // Starts `changed`; false when no change signal can be had.
    virtual bool watch() = 0;

Q_SIGNALS:
    // Something about the lid may have changed; read it again.
    void changed();
};
