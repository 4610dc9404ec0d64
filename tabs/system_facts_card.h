#pragma once

#include "ui/card_background.h"

#include <QList>
#include <QString>

// The machine's facts on a computer without a battery: model, chip, cores, memory, the system's
// version and the uptime, one row each. The version and the uptime are read whenever it is shown.
class SystemFactsCard : public CardBackground {
    Q_OBJECT

public:
    static constexpr double kCornerRadius = 14;
    static constexpr double kPadding = 14;
    static constexpr double kSpacing = 7;

    struct Row {
        QString label;
        QString value;

        bool operator==(const Row&) const = default;
    };

    explicit SystemFactsCard(QWidget* parent = nullptr);

    // The six rows for the given facts. The system row says "macOS" for a Mac's version and
    // "System" for any other (a Linux distribution's name and version).
    static QList<Row> rows(const QString& model, const QString& chip, const QString& cores,
                           const QString& memory, const QString& systemVersion, const QString& uptime);
    // The rows of this machine, now.
    static QList<Row> currentRows();
    // Reads the version and the uptime again.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
};
