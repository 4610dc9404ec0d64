/*
 * Builds the History tab as one column of three cards, timeline, health history and lifetime
 * figures, and turns health samples and gauge figures into the text and ranges they show. The
 * static functions work only from their arguments, apart from the temperature overload that reads
 * the user's unit itself. Lifetime figures travel from the monitor's snapshot through
 * lifetimeRows() into LifetimeCard::setRows(), which rebuilds its rows only when they differ. That
 * path runs at construction, on each snapshotChanged and whenever the view is shown.
 */
#include "tabs/history_view.h"

#include "battery/battery_monitor.h"
#include "battery/formatting.h"
#include "battery/history_store.h"
#include "platform/localization.h"
#include "tabs/battery_timeline_card.h"
#include "tabs/health_history_section.h"
#include "ui/card_background.h"
#include "ui/stat_row.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Whole percents. The margin serves twice: as the room left below and above the samples, and as
// the smallest height the range may have.
constexpr qint64 kDomainMargin = 5;
constexpr qint64 kDomainCeiling = 105;
constexpr qint64 kLowestWithoutSamples = 80;
constexpr qint64 kHighestWithoutSamples = 100;
constexpr double kLifetimePadding = 14;
constexpr double kLifetimeSpacing = 7;
constexpr double kLifetimeCornerRadius = 14;

QString dash() {
    return QString::fromUtf8("—");
}

QString enDash() {
    return QString::fromUtf8("–");
}

// Gives the bare number with no unit sign, so the low end of a range can be written without
// repeating the unit: 20 gives 68 in Fahrenheit.
double inUnit(double celsius, bool fahrenheit) {
    return fahrenheit ? celsius * 9.0 / 5.0 + 32.0 : celsius;
}

// A one-line title drawn in the tabs' title type.
class TitleLine : public QWidget {
public:
    // The fixed vertical policy holds the title to its one line, so spare height in a layout
    // doesn't stretch it.
    explicit TitleLine(QString text, QWidget* parent = nullptr) : QWidget(parent), text_(std::move(text)) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFont font = HistoryDrawing::titleFont();
        return {static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text_))),
                static_cast<int>(HistoryDrawing::lineHeight(font))};
    }
    // A minimum width of 0 lets the card become narrower than the title; paintEvent() then cuts
    // the text with an ellipsis.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const QFont font = HistoryDrawing::titleFont();
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(SystemColors::label.resolve(ViewAppearance::of(this)));
        // drawText() at a point takes the baseline, so the ascent is added to bring the top of the
        // line to the widget's top edge.
        painter.drawText(QPointF(0, QFontMetricsF(font).ascent()),
                         QFontMetricsF(font).elidedText(text_, Qt::ElideRight, width()));
    }

private:
    QString text_;
};

}  // namespace

// The gauge's lifetime figures on a card: a title over one row per figure.
class LifetimeCard : public CardBackground {
public:
    LifetimeCard() : CardBackground(new QWidget, kLifetimeCornerRadius) {
        setObjectName("lifetime-card");
        setAccessibleName(localized("Lifetime analyzer"));
        rows_ = new QVBoxLayout(content());
        rows_->setContentsMargins(kLifetimePadding, kLifetimePadding, kLifetimePadding, kLifetimePadding);
        rows_->setSpacing(static_cast<int>(kLifetimeSpacing));
        rows_->addWidget(new TitleLine(localized("Lifetime analyzer")));
    }

    // Equal rows return early, so a new reading with the same figures keeps the existing row
    // widgets. The accessible description is rebuilt together with the rows and stays in step with
    // them.
    void setRows(const QList<HistoryDrawing::StatCell>& rows) {
        if (rows == shown_) return;
        shown_ = rows;
        // Item 0 is the title and stays. Taking index 1 repeatedly works because the later items
        // move up. takeAt() gives up only the layout item, so its widget is deleted too, and
        // before the item that points to it.
        while (rows_->count() > 1) {
            QLayoutItem* item = rows_->takeAt(1);
            delete item->widget();
            delete item;
        }
        QStringList description;
        for (const HistoryDrawing::StatCell& row : rows) {
            rows_->addWidget(new StatRow(row.title, row.value, SystemColors::label));
            description.append(row.title + ": " + row.value);
        }
        setAccessibleDescription(description.join(". "));
    }

    const QList<HistoryDrawing::StatCell>& rows() const { return shown_; }

private:
    QVBoxLayout* rows_ = nullptr;
    QList<HistoryDrawing::StatCell> shown_;
};

// --- The rules ---

HistoryView::CapacityDomain HistoryView::capacityDomain(const QList<HealthSample>& samples) {
    qint64 lowest = kLowestWithoutSamples;
    qint64 highest = kHighestWithoutSamples;
    if (!samples.isEmpty()) {
        // minmax_element() returns iterators, which may be dereferenced here only because the list
        // is known not to be empty. The order of the samples doesn't matter.
        const auto [low, high] = std::minmax_element(
            samples.cbegin(), samples.cend(),
            [](const HealthSample& a, const HealthSample& b) { return a.healthPercent < b.healthPercent; });
        lowest = low->healthPercent;
        highest = high->healthPercent;
    }
    CapacityDomain domain;
    // Samples from 88 to 97 give 83 to 102. A lowest value of 5 gives a lower end of 0.
    domain.lower = lowest - kDomainMargin;
    if (domain.lower < 1) domain.lower = 0;
    domain.upper = std::min(highest + kDomainMargin, kDomainCeiling);
    // Comes after the ceiling because the ceiling can close the range: with every sample at 110,
    // lower is 105 and upper is cut to 105, then raised to 110 so the chart keeps some height.
    domain.upper = std::max(domain.upper, domain.lower + kDomainMargin);
    return domain;
}

QString HistoryView::averageSuffix(double averageC, bool fahrenheit) {
    return localized("(avg %@)", {formatTemperature(averageC, 1, fahrenheit)});
}

QString HistoryView::temperatureRangeText(std::optional<double> lowestC, std::optional<double> highestC,
                                          std::optional<double> averageC, bool fahrenheit) {
    // A missing average only drops the suffix, but a range needs both ends.
    if (!lowestC || !highestC) return dash();
    // Only the high end carries the unit: 20, 35 and an average of 27.5 °C read "68–95 °F (avg
    // 81.5°)".
    QString text = formatNumber(inUnit(*lowestC, fahrenheit), 0) + enDash() + formatTemperature(*highestC, 0, fahrenheit);
    if (averageC) text += " " + averageSuffix(*averageC, fahrenheit);
    return text;
}

QString HistoryView::temperatureRangeText(std::optional<double> lowestC, std::optional<double> highestC,
                                          std::optional<double> averageC) {
    return temperatureRangeText(lowestC, highestC, averageC, usesFahrenheit());
}

QList<HistoryDrawing::StatCell> HistoryView::trackedCells(const QList<HealthSample>& samples) {
    if (samples.isEmpty()) return {};
    // Relies on the list running from oldest to newest. The day count is the number of samples,
    // not the span between the first and last dates.
    const HealthSample& first = samples.first();
    const HealthSample& last = samples.last();
    return {
        {localized("Tracked"), localized("%lld days", {static_cast<qint64>(samples.size())})},
        {localized("Measured"), localized("%lld%% → %lld%%", {first.healthPercent, last.healthPercent})},
        {localized("Cycles"),
         QString::number(first.cycleCount) + QString::fromUtf8(" → ") + QString::number(last.cycleCount)},
    };
}

QList<HistoryDrawing::StatCell> HistoryView::firstDayCells(const QList<HealthSample>& samples) {
    if (samples.isEmpty()) return {};
    const HealthSample& first = samples.first();
    return {
        {localized("Measured today"), localized("%lld%%", {first.healthPercent})},
        {localized("Cycles"), QString::number(first.cycleCount)},
    };
}

// The first four rows are present even without figures, showing a dash instead, and the voltage
// needs both its ends. The operating time is different: without a text its row is left out.
QList<HistoryDrawing::StatCell> HistoryView::lifetimeRows(const LifetimeStats& lifetime, bool fahrenheit) {
    const auto amperes = [](std::optional<double> value) {
        return value ? formatNumber(*value, 1) + " A" : dash();
    };
    QList<HistoryDrawing::StatCell> rows{
        {localized("Temperature"),
         temperatureRangeText(lifetime.minTempC, lifetime.maxTempC, lifetime.avgTempC, fahrenheit)},
        {localized("Pack voltage"), lifetime.minVoltageV && lifetime.maxVoltageV
                                        ? formatNumber(*lifetime.minVoltageV, 2) + enDash() +
                                              formatNumber(*lifetime.maxVoltageV, 2) + " V"
                                        : dash()},
        {localized("Max charge"), amperes(lifetime.maxChargeCurrentA)},
        {localized("Max discharge"), amperes(lifetime.maxDischargeCurrentA)},
    };
    if (auto operating = lifetime.operatingTimeText()) rows.append({localized("Operating time"), *operating});
    return rows;
}

// --- The view ---

HistoryView::HistoryView(HistoryStore& store, BatteryMonitor& monitor, Defaults settings, QWidget* parent)
    : QWidget(parent), monitor_(&monitor) {
    setObjectName("history-view");
    setAccessibleName(localized("History"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height of wrapped text depends on the width, so the parent layout has to ask for a
    // height at a given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(kSpacing));
    // The cards are created without a parent; adding them to this view's layout makes the view
    // their owner.
    timelineCard_ = new BatteryTimelineCard(monitor.timeline(), std::move(settings));
    healthSection_ = new HealthHistorySection(store);
    lifetimeCard_ = new LifetimeCard;
    column->addWidget(timelineCard_);
    column->addWidget(healthSection_);
    column->addWidget(lifetimeCard_);
    // The stretch takes the spare height, which keeps the cards together at the top.
    column->addStretch(1);

    connect(&monitor, &BatteryMonitor::snapshotChanged, this, &HistoryView::refreshLifetime);
    // The signal reports only later changes, so the reading already there is fetched once by hand.
    refreshLifetime();
}

// Defined here because turning a LifetimeCard pointer into a QWidget pointer needs the full class,
// which the header only declares.
QWidget* HistoryView::lifetimeCard() const {
    return lifetimeCard_;
}

void HistoryView::setClock(const Clock& clock) {
    timelineCard_->setClock(clock);
}

void HistoryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A change of temperature unit doesn't come through snapshotChanged, so the rows are worked
    // out again each time the tab appears.
    refreshLifetime();
}

void HistoryView::refreshLifetime() {
    // The QPointer becomes null when the monitor is destroyed; the view then acts as if there were
    // no reading and hides the card.
    const std::optional<BatterySnapshot> snapshot = monitor_ ? monitor_->snapshot() : std::nullopt;
    const bool hasLifetime = snapshot && snapshot->lifetime;
    // Rows are set before the card is shown, so it doesn't appear with old figures. Without
    // lifetime data the old rows stay in the hidden card.
    if (hasLifetime) lifetimeCard_->setRows(lifetimeRows(*snapshot->lifetime, usesFahrenheit()));
    lifetimeCard_->setVisible(hasLifetime);
}
