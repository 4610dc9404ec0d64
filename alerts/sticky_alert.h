#pragma once

#include "settings/smart_alert.h"

#include <QColor>
#include <QString>

#include <optional>

// The live pill under the notch while the Mac or another device is low: it keeps its numbers
// current and turns green when charging starts. Only the alert engine builds pills.
struct StickyAlert {
    enum class Tone { low, critical, charging };

    Tone tone = Tone::low;
    qint64 percent = 0;
    std::optional<qint64> minutesLeft;  // the Mac's minutes to empty when known and positive
    QString title;
    QString detail;                   // empty for charging pills
    std::optional<QString> deviceID;  // none for the Mac's own pill
    std::optional<QString> symbol;    // the device's symbol; none for the Mac

    // Equal when every field is (no minutes and 0 minutes differ): the engine re-sends only a
    // changed pill.
    bool operator==(const StickyAlert&) const = default;

    // The case name ("low", "critical", "charging").
    static QString toneName(Tone tone);

    // The pill as a sticky card, when it is expanded or closed into one.
    SmartAlert card() const;
    // Amber, red or green by tone; a device pill follows its card (red at 10 % or below).
    QColor tint() const;
    // What a screen reader says for it, with the time left spelled out ("25 minutes").
    QString announcement() const;
};

// A whole number of minutes spelled out in the chosen language: "25 minutes", "1 hour",
// "1 hour, 5 minutes"; hours only from 60 minutes on.
QString spelledOutMinutes(qint64 minutes);
