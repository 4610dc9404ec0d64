#pragma once

#include "platform/lid.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// Whether the laptop's lid is closed: read when built and again whenever the system reports
// something about the lid; a change is published and handed to `onLidChange`.
class ClamshellMonitor : public QObject {
    Q_OBJECT

public:
    // On the platform's lid.
    explicit ClamshellMonitor(QObject* parent = nullptr);
    explicit ClamshellMonitor(std::unique_ptr<Lid> lid, QObject* parent = nullptr);
    ~ClamshellMonitor() override;

    // Open when the state cannot be read.
    bool lidClosed() const { return lidClosed_; }
    // Whether changes are followed (false without a change signal: the first reading stays).
    bool isWatching() const { return isWatching_; }

    // Called after `lidClosed` changed, with the new state. Set once by the service container.
    std::function<void(bool closed)> onLidChange;

    // The rule for the system's property: a Boolean is the state, a number is closed when non-zero,
    // anything else (or nothing) is unknown.
    static std::optional<bool> closedFromProperty(const std::optional<PropertyValue>& property);
    static std::optional<bool> readLidClosed(Lid& lid);

Q_SIGNALS:
    void lidClosedAboutToChange();
    void lidClosedChanged(bool closed);

private:
    void lidStateChanged();

    std::unique_ptr<Lid> lid_;
    bool lidClosed_ = false;
    bool isWatching_ = false;
};
