/*
 * Shows the machine's facts as rows of label and value and keeps them current. refresh reads them
 * through currentRows and passes them to the FactsColumn that the constructor handed to
 * CardBackground as its content. The column makes its StatRows on the first call and afterwards
 * only sets their values. The constructor and showEvent both call refresh, so the rows exist
 * before the first show.
 */
#include "tabs/system_facts_card.h"

#include "battery/system_info.h"
#include "platform/localization.h"
#include "ui/stat_row.h"
#include "ui/system_colors.h"

#include <QVBoxLayout>

namespace {

// The rows live in a plain column inside the card.
class FactsColumn : public QWidget {
public:
    FactsColumn() {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* column = new QVBoxLayout(this);
        const int padding = static_cast<int>(SystemFactsCard::kPadding);
        column->setContentsMargins(padding, padding, padding, padding);
        column->setSpacing(static_cast<int>(SystemFactsCard::kSpacing));
    }

    // The rows are made once; later readings change their values.
    void setRows(const QList<SystemFactsCard::Row>& rows) {
        // Only the number of rows decides. The first call goes from 0 to 6 and builds; later calls
        // find 6 on both sides and change the values in place, leaving the labels as they were
        // made.
        if (rows_.size() != rows.size()) {
            for (StatRow* row : rows_) delete row;
            rows_.clear();
            for (const SystemFactsCard::Row& row : rows) {
                auto* statRow = new StatRow(row.label, row.value, SystemColors::label, this);
                layout()->addWidget(statRow);
                // A child added to a parent that is already on screen stays hidden until it is
                // shown; otherwise the parent's own show brings it up.
                if (isVisible()) statRow->show();
                rows_.append(statRow);
            }
            return;
        }
        for (qsizetype i = 0; i < rows.size(); ++i) rows_[i]->setValue(rows[i].value);
    }

private:
    QList<StatRow*> rows_;
};

}  // namespace

SystemFactsCard::SystemFactsCard(QWidget* parent) : CardBackground(new FactsColumn, kCornerRadius, parent) {
    setObjectName("system-facts-card");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refresh();
}

QList<SystemFactsCard::Row> SystemFactsCard::rows(const QString& model, const QString& chip,
                                                  const QString& cores, const QString& memory,
                                                  const QString& systemVersion, const QString& uptime) {
    const bool mac = systemVersion.startsWith(QLatin1String("macOS"));
    return {{localized("Model"), model},
            {localized("Chip"), chip},
            {localized("CPU"), cores},
            {localized("Memory"), memory},
            {mac ? QStringLiteral("macOS") : localized("System"), systemVersion},
            {localized("Uptime"), uptime}};
}

QList<SystemFactsCard::Row> SystemFactsCard::currentRows() {
    return rows(SystemInfo::model(), SystemInfo::chip(), SystemInfo::cores(), SystemInfo::memory(),
                SystemInfo::macOSVersion(), SystemInfo::uptimeText());
}

void SystemFactsCard::refresh() {
    // The cast holds because the constructor passes a FactsColumn as the content; another content
    // type must change both places.
    static_cast<FactsColumn*>(content())->setRows(currentRows());
    QStringList words;
    for (const Row& row : currentRows()) words.append(row.label + QStringLiteral(": ") + row.value);
    setAccessibleDescription(words.join(QStringLiteral(", ")));
}

void SystemFactsCard::showEvent(QShowEvent* event) {
    CardBackground::showEvent(event);
    refresh();
}
