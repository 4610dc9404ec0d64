/*
 * Stands in for the widget host: reload requests are logged and kept in order, and placed widgets
 * are read from the fixture.
 */
#include "platform/sim/sim_widget_center.h"

#include "platform/sim/sim_fixture.h"

#include <QJsonArray>
#include <QPointer>

#include <cstdio>

void SimWidgetCenter::reloadAllTimelines() {
    record(QStringLiteral("all"));
}

void SimWidgetCenter::reloadTimelines(const QString& kind) {
    record(kind);
}

void SimWidgetCenter::record(const QString& what) {
    reloads_.append(what);
    std::fprintf(stderr, "[qa] widget reload %s\n", qUtf8Printable(what));
}

void SimWidgetCenter::currentConfigurations(QObject* context,
                                            std::function<void(const QList<WidgetConfiguration>&)> done) {
    // Without a context `done` is never called.
    if (!context) return;
    QList<WidgetConfiguration> placed;
    const auto file = SimFixture::readObject(folder_, QStringLiteral("widgets.json"));
    for (const QJsonValue& entry : file ? file->value(QStringLiteral("placed")).toArray() : QJsonArray()) {
        const QJsonObject widget = entry.toObject();
        // A missing kind or family becomes empty text; the widget still counts as placed.
        placed.append({widget.value(QStringLiteral("kind")).toString(), widget.value(QStringLiteral("family")).toString()});
    }
    // Queued, so `done` runs later from the event loop of the context's thread, never inside this
    // call, and is dropped if the context is destroyed first.
    QMetaObject::invokeMethod(
        context, [done, placed] { done(placed); }, Qt::QueuedConnection);
}
