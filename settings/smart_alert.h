#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// What an alert card is about; it picks the card's symbol, and the views colour the card by it.
enum class AlertKind {
    chargeProtect,
    lowPredictive,
    critical,
    heat,
    fullyCharged,
    deviceLow,
    sleepDrain,
    wideAwake,
    health
};

namespace AlertKinds {
// The case name ("chargeProtect"), for logs and details.
QString caseName(AlertKind kind);
}  // namespace AlertKinds

// One card shown in the island for a few seconds. Every producer builds its own and hands it to
// the presenter through an emit callback; the record sits low enough for the power modes and the
// device watch to build cards too (the presenter, above them, is reached through the container).
struct SmartAlert {
    QUuid id = QUuid::createUuid();
    AlertKind kind = AlertKind::chargeProtect;
    qint64 percent = 0;  // the charge the card's gauge shows
    bool charging = false;
    QString title;                          // already localized
    QString detail;                         // already localized
    std::optional<QString> symbolOverride;  // a symbol name replacing the kind's own
    bool sticky = false;                    // the card opens the live pill

    // The symbol override when set, else the kind's symbol.
    QString symbol() const;

    bool operator==(const SmartAlert&) const = default;
};
