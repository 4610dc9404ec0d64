#pragma once

#include "platform/widget_center.h"

#include <QDBusConnection>

// The desktop widget program on the session bus (the contract of platform/widget_center_bus.h).
// Reloads are one-way messages that never start the program; with no program serving the name
// they are dropped and the list of placed widgets is empty.
class LinuxWidgetCenter final : public WidgetCenter {
public:
    explicit LinuxWidgetCenter(QDBusConnection bus);

    void reloadAllTimelines() override;
    void reloadTimelines(const QString& kind) override;
    void currentConfigurations(QObject* context,
                               std::function<void(const QList<WidgetConfiguration>&)> done) override;

    // The configurations in a reply of the contract's signature; none for any other reply.
    static QList<WidgetConfiguration> configurationsIn(const QDBusMessage& reply);

private:
    QDBusConnection bus_;
};
