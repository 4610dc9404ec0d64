#pragma once

#include "battery/health_sample.h"
#include "tabs/chart_picture.h"
#include "tabs/history_drawing.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class HistoryStore;

// The health history section's sizes, in points.
struct HealthHistoryMetrics {
    double titleSpacing = 6;  // between title, chart and note
    double rowSpacing = 12;   // the tab's spacing before the tracked row
    double chartHeight = 120;
    double emptySpacing = 8;  // between the parts of the empty state
    double dividerWidth = 1;
    double rowMinSpacer = 8;
    double lineWidth = 2;
    double axisLabelGap = 4;
    double areaTopOpacity = 0.25;
};

// The History tab's middle part, drawn without a card. From two recorded days on: "Measured
// Capacity" over a chart of the daily measured health (a line with a fading area under it, on the
// range HistoryView::capacityDomain gives), a note on what the figure is, and the tracked row
// comparing the first day with the last. Before that: the "History" note that tracking has
// started, with the first day's figures once there is one.
class HealthHistorySection : public QWidget {
    Q_OBJECT

public:
    using Metrics = HealthHistoryMetrics;
    static constexpr int kMaxHealthMarks = 5;
    static constexpr int kMaxDayMarks = 4;

    struct Layout {
        bool showsChart = false;
        QRectF title;
        QRectF chart;
        QRectF plot;
        QRectF note;
        QRectF emptyNote;  // the symbol and its note
        QRectF divider;
        QRectF row;  // the tracked row, or the first day's row
        QList<double> cellLefts;
        double height = 0;
    };
    static Layout layOut(double width, const QList<HealthSample>& samples, const Metrics& metrics = {});

    // The chart's axes: whole-percent marks on a step of 1, 2, 5, 10, 20 or 50 (at most five), and
    // local midnights on a stride of 1, 2, 3, 7, 14, 30 … 365 days (at most four).
    static QList<qint64> healthMarks(qint64 lower, qint64 upper, int maxMarks = kMaxHealthMarks);
    static QList<Date> dayMarks(Date first, Date last, int maxMarks = kMaxDayMarks);

    explicit HealthHistorySection(HistoryStore& store, QWidget* parent = nullptr);

    const QList<HealthSample>& samples() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void samplesChanged();
    Layout layoutAt(int width) const;
    // Starts drawing the chart's picture for the samples and where the chart lies, while shown.
    void prepareChart();
    // Draws the chart's area and line in `plot` from a copy of the samples.
    ChartPicture::Draw chartMarks(const QRectF& plot, Appearance appearance) const;

    QPointer<HistoryStore> store_;
    mutable HistoryDrawing::LayoutsByWidth<Layout> layouts_;  // of the samples
    quint64 samplesGeneration_ = 0;  // counts the changes of the samples
    ChartPicture chart_;              // of the samples
};
