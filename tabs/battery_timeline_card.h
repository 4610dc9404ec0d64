#pragma once

#include "battery/charge_sample.h"
#include "battery/timeline_store.h"
#include "platform/clock.h"
#include "platform/defaults.h"
#include "tabs/chart_picture.h"
#include "tabs/history_drawing.h"
#include "ui/card_background.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTimeZone>

class PaintedControlButton;

#include <array>
#include <optional>
#include <utility>

// The timeline card's sizes, in points.
struct TimelineCardMetrics {
    double padding = 14;
    double spacing = 10;
    double cornerRadius = 14;
    double chartHeight = 130;
    double pickerPadding = 2;
    double pickerCornerRadius = 7;
    double pickerBorderWidth = 1;
    double segmentPaddingX = 9;
    double segmentPaddingY = 3.5;
    double segmentCornerRadius = 5;
    double segmentShadowBlur = 2;
    double segmentShadowOffsetY = 1;
    double statsMinSpacer = 8;
    double topAppsSpacing = 5;
    double legendSpacing = 12;
    double legendItemSpacing = 4;
    double swatchSize = 10;
    double swatchCornerRadius = 2;
    double lineWidth = 2;
    double pointDiameter = 6;  // a point mark of symbol size 36
    double ruleWidth = 1;
    double axisLabelGap = 4;
    double captionPaddingX = 7;
    double captionPaddingY = 3;
    double captionInset = 4;
};

// The History tab's charge timeline card: the battery's charge over the last 24 hours or 7 days
// as a line broken where recording paused, with bands where the machine was plugged in and where
// it slept or was off, a moment picked on the chart with its charge and what drew power then, the
// on-battery statistics of the window, the applications that used the most on battery, and a
// legend. The range is chosen in the header and kept in the settings under "timelineRange". The
// card has no timer: it takes the time afresh whenever it changes (new samples, a range or a
// selection) and is shown again.
class BatteryTimelineCard : public CardBackground {
    Q_OBJECT

public:
    enum class Range { Day, Week };

    static constexpr const char* kRangeKey = "timelineRange";
    // A gap longer than this breaks the charge line (the machine slept or was off).
    static constexpr double kBreakAfterSeconds = 900.0;
    // A plugged band joins two samples at most this far apart.
    static constexpr double kPluggedSpanSeconds = 900.0;
    // The caption names the busiest application within this much of the picked moment.
    static constexpr double kTopAppWindowSeconds = 1800.0;
    // The hourly rate is shown from this much time on battery.
    static constexpr double kAverageFromSeconds = 900.0;
    // A drawing worked out this recently still shows now: on the 24 hours, a second moves the
    // chart's end by a hundredth of a pixel.
    static constexpr double kCurrentForSeconds = 1.0;

    // --- The rules, on values ---

    // "week" is the 7-day range; "day", any other text or none the 24-hour one.
    static Range rangeFrom(const std::optional<QString>& stored);
    static QString rangeText(Range range);  // "day" or "week"
    static int position(Range range);       // 0 or 1, the picker's segment
    static double windowHours(Range range);

    // The samples cut into runs drawn as separate lines: a sample joins the current run when it
    // lies at most 900 s after the run's last sample (earlier ones included), else starts a new one.
    static QList<QList<ChargeSample>> runs(const QList<ChargeSample>& samples);
    // The consecutive pairs whose earlier sample is plugged in and that lie at most 900 s apart
    // (the later sample's plug plays no part).
    static QList<std::pair<ChargeSample, ChargeSample>> pluggedSpans(const QList<ChargeSample>& samples);

    // A stretch of the chart's time shaded as one band.
    struct Band {
        Date start;
        Date end;
        bool operator==(const Band&) const = default;
    };
    // The stretches in time order, joined where they touch or overlap: one band per stretch of time
    // they cover, so a translucent fill lies once on every moment (drawn one by one, stretches that
    // meet would darken where they meet, and a year of samples would cost a fill each).
    static QList<Band> joinedBands(QList<Band> stretches);
    // The plugged spans as bands, from the earlier sample to the later.
    static QList<Band> pluggedBands(const QList<ChargeSample>& samples);
    // The sample nearest to `selected`; on a tie the earlier one. Nothing without a selection or
    // samples.
    static std::optional<ChargeSample> nearestSample(const std::optional<Date>& selected,
                                                     const QList<ChargeSample>& samples);

    // Whether a drawing worked out at `shownNow` still shows `now` (taken at most a second later).
    static bool isCurrent(Date shownNow, Date now);

    // A moment as the range writes it: the short time for 24 hours, with the medium date for 7 days.
    static QString momentText(Date moment, Range range);
    // The statistics row: "Used on battery", then "Average" from 900 s on battery, then "Fastest
    // drop" when there was a steepest hour.
    static QList<HistoryDrawing::StatCell> statistics(const TimelineSummary& summary, Range range);
    // "3:05 PM · 62% · Plugged in": the moment, the charge, and "Plugged in" or the busiest
    // application within 1800 s when there is one.
    static QString selectionCaption(const ChargeSample& sample, const QList<ChargeSample>& window,
                                    Range range);
    // The x axis: every sixth whole local hour (24 hours) or every local midnight (7 days) from
    // `start` to `now`, and the label of a mark.
    static QList<Date> xAxisMarks(Range range, Date start, Date now);
    static QString xAxisLabel(Date mark, Range range);

    // Everything one drawing shows, worked out from one moment.
    struct Content {
        Date now;
        Range range = Range::Day;
        Date start;  // the chart's left edge
        QList<ChargeSample> window;
        TimelineSummary summary;
        QList<QList<ChargeSample>> runs;
        QList<Band> pluggedBands;
        QList<Band> asleepBands;  // the summary's gaps, joined
        std::optional<ChargeSample> selected;
        QList<HistoryDrawing::StatCell> statistics;

        // Fewer than two samples: the note in place of the chart and the rows under it.
        bool isEmpty() const { return window.size() < 2; }
    };
    static Content contentOf(const QList<ChargeSample>& storedSamples, Range range,
                             const std::optional<Date>& selected, Date now,
                             const QTimeZone& timeZone = QTimeZone::systemTimeZone());

    // --- Its sizes and rectangles ---

    using Metrics = TimelineCardMetrics;

    struct Layout {
        QRectF title;
        QRectF picker;
        QRectF segments[2];
        QRectF emptyNote;
        QRectF chart;  // the chart with its axes, 130 high
        QRectF plot;   // the area the marks are drawn (and clipped) in
        QRectF statistics;
        QList<double> statisticLefts;
        QRectF topAppsTitle;
        QList<QRectF> topAppRows;
        QRectF legend;
        double height = 0;
    };
    static Layout layOut(double width, const Content& content, const Metrics& metrics = {});

    // `settings` keeps "timelineRange".
    explicit BatteryTimelineCard(TimelineStore& timeline, Defaults settings = Defaults::standard(),
                                 QWidget* parent = nullptr);

    Range range() const { return rangeFrom(settings_.text(kRangeKey)); }
    // The picker's action: stores "week" for 1 and "day" for 0, and clears the selection.
    void setRange(int position);
    std::optional<Date> selected() const { return selected_; }
    void setSelected(const std::optional<Date>& moment);
    // The clock each drawing takes its moment from (the system's unless set).
    void setClock(const Clock& clock);

    // What the card shows now, and where.
    const Content& content() const { return content_; }
    Layout currentLayout() const { return layoutAt(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Starts drawing the chart's picture for what the card shows and where, while it is shown.
    void prepareChart();
    // Draws the chart's marks for `plot` from a copy of what the card shows now.
    ChartPicture::Draw chartMarks(const QRectF& plot, Appearance appearance) const;
    Layout layoutAt(int width) const;
    // Takes the moment afresh and works out what to show.
    void refresh();
    void selectAt(const QPointF& position);
    void placeRangeButtons();

    QPointer<TimelineStore> timeline_;
    Defaults settings_;
    const Clock* clock_;
    std::optional<Date> selected_;
    bool dragging_ = false;  // a press on the plot picks moments until released
    Content content_;
    mutable HistoryDrawing::LayoutsByWidth<Layout> layouts_;  // of content_
    quint64 contentGeneration_ = 0;                           // counts the changes of content_
    ChartPicture chart_;                                      // of content_
    std::array<PaintedControlButton*, 2> rangeButtons_{};     // over the picker's segments
};
