#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

// The four battery questions on the session bus (see SystemShortcuts). Nothing else is exported:
// no properties, no signals. A question is answered from a worker thread, so a slow battery read
// never holds up the main thread; the answer goes back as the call's delayed reply.
class ShortcutsBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.brightwell.Shortcuts")
    // Names the answers' two parts for whoever introspects the service.
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"app.brightwell.Shortcuts\">\n"
                "    <method name=\"GetBatteryPercentage\">\n"
                "      <arg direction=\"out\" type=\"x\" name=\"percent\"/>\n"
                "      <arg direction=\"out\" type=\"s\" name=\"dialog\"/>\n"
                "    </method>\n"
                "    <method name=\"GetBatteryHealth\">\n"
                "      <arg direction=\"out\" type=\"x\" name=\"healthPercent\"/>\n"
                "      <arg direction=\"out\" type=\"s\" name=\"dialog\"/>\n"
                "    </method>\n"
                "    <method name=\"GetCycleCount\">\n"
                "      <arg direction=\"out\" type=\"x\" name=\"cycles\"/>\n"
                "      <arg direction=\"out\" type=\"s\" name=\"dialog\"/>\n"
                "    </method>\n"
                "    <method name=\"GetBatteryTemperature\">\n"
                "      <arg direction=\"out\" type=\"d\" name=\"degrees\"/>\n"
                "      <arg direction=\"out\" type=\"s\" name=\"dialog\"/>\n"
                "    </method>\n"
                "  </interface>\n")

public:
    explicit ShortcutsBusService(QObject* parent = nullptr);
    // Waits for the answers still being read.
    ~ShortcutsBusService() override;

public Q_SLOTS:
    // Each answers (value, sentence); the value is what the sentence says.
    Q_SCRIPTABLE qint64 GetBatteryPercentage(QString& dialog);
    Q_SCRIPTABLE qint64 GetBatteryHealth(QString& dialog);
    Q_SCRIPTABLE qint64 GetCycleCount(QString& dialog);
    Q_SCRIPTABLE double GetBatteryTemperature(QString& dialog);

private:
    template <typename Value, typename Ask>
    Value answerLater(Ask ask);

    QThreadPool workers_;
};
