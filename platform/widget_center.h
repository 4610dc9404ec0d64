#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// One placed desktop widget: its kind (the widget program's declared kind) and its size family.
struct WidgetConfiguration {
    QString kind;
    QString family;

    bool operator==(const WidgetConfiguration&) const = default;
};

// The desktop widgets' host as the application sees it: it asks the placed widgets to redraw from
// their file and learns which widgets are placed. One process-wide instance
// (`Platform::widgetCenter()`), used on the main thread.
class WidgetCenter {
public:
    virtual ~WidgetCenter() = default;

    // Every placed widget of every kind reads its file again and redraws.
    virtual void reloadAllTimelines() = 0;
    // The placed widgets of `kind` read their file again and redraw.
    virtual void reloadTimelines(const QString& kind) = 0;
    // The placed widgets, handed to `done` on the main thread on a later turn of the loop (never
    // within this call), unless `context` is gone by then. A failed request gives an empty list.
    virtual void currentConfigurations(QObject* context,
                                       std::function<void(const QList<WidgetConfiguration>&)> done) = 0;
};
