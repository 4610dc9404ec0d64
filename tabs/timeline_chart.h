#pragma once

#include "tabs/battery_timeline_card.h"
#include "ui/dynamic_color.h"

#include <QPainter>
#include <QRectF>

#include <functional>

// The timeline card's chart: the charge from the window's start to now on 0-100 %, with its
// asleep and plugged-in bands, one line per run, the picked moment, the axes and the caption.
namespace TimelineChart {

// Where the marks go inside the chart's frame: right of the percent labels, above the time labels.
QRectF plotRect(const QRectF& chart, const BatteryTimelineCard::Metrics& metrics);

// The horizontal position of a moment, and the moment at a horizontal position (kept within the
// window).
double xOf(Date moment, const QRectF& plot, Date start, Date now);
Date momentAt(double x, const QRectF& plot, Date start, Date now);

// The bands and the lines, clipped to the plot: what a picture of the chart keeps. Takes no font
// and no shared state, so it may draw on another thread.
void paintMarks(QPainter& painter, const QRectF& plot, const BatteryTimelineCard::Content& content,
                const BatteryTimelineCard::Metrics& metrics, Appearance appearance);

// The axes, then the marks (through `paintMarks`, which blits their picture), then the selected
// moment and its caption over them.
void paint(QPainter& painter, const QRectF& chart, const QRectF& plot,
           const BatteryTimelineCard::Content& content, const BatteryTimelineCard::Metrics& metrics,
           Appearance appearance, const std::function<void(QPainter&)>& paintMarks);

// The caption's capsule, at the chart's top trailing corner.
QRectF captionRect(const QRectF& chart, const QString& caption, const BatteryTimelineCard::Metrics& metrics);

}  // namespace TimelineChart
