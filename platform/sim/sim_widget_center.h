#pragma once

#include "platform/widget_center.h"

#include <QStringList>

// The simulated widget host: the placed widgets come from "widgets.json" of the fixture,
// `{ "placed": [ { "kind": <text>, "family": <text> } ] }`, read at each request (no file, or a
// malformed one: none placed). Reloads are recorded in order ("all", or the kind) and printed on
// standard error as "[qa] widget reload <what>".
class SimWidgetCenter final : public WidgetCenter {
public:
    explicit SimWidgetCenter(QString folder) : folder_(std::move(folder)) {}

    void reloadAllTimelines() override;
    void reloadTimelines(const QString& kind) override;
    void currentConfigurations(QObject* context,
                               std::function<void(const QList<WidgetConfiguration>&)> done) override;

    const QStringList& reloads() const { return reloads_; }

private:
    void record(const QString& what);

    QString folder_;
    QStringList reloads_;
};
