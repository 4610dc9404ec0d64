/*
 * Turns the lid's raw property into an open-or-closed state and announces its changes. The
 * constructor takes a first reading before it connects to the lid's signal; each later signal is
 * queued and leads to a fresh reading, which is compared with the stored state. Without a lid
 * object the state stays open and unwatched.
 */
#include "battery/clamshell_monitor.h"

#include "platform/platform.h"

ClamshellMonitor::ClamshellMonitor(QObject* parent) : ClamshellMonitor(Platform::makeLid(), parent) {}

ClamshellMonitor::ClamshellMonitor(std::unique_ptr<Lid> lid, QObject* parent)
    : QObject(parent), lid_(std::move(lid)) {
    if (!lid_) return;
    lidClosed_ = readLidClosed(*lid_).value_or(false);
    // The lid's signal may come from inside a bus dispatch; the re-read waits for the next turn.
    connect(lid_.get(), &Lid::changed, this, &ClamshellMonitor::lidStateChanged, Qt::QueuedConnection);
    isWatching_ = lid_->watch();
}

ClamshellMonitor::~ClamshellMonitor() = default;

std::optional<bool> ClamshellMonitor::closedFromProperty(const std::optional<PropertyValue>& property) {
    if (!property) return std::nullopt;
    if (const auto flag = property->asBoolean()) return *flag;
    if (const auto value = property->asSignedInteger()) return *value != 0;
    if (const auto value = property->asUnsignedInteger()) return *value != 0;
    if (const auto value = property->asReal()) return *value != 0;
    return std::nullopt;
}

std::optional<bool> ClamshellMonitor::readLidClosed(Lid& lid) {
    return closedFromProperty(lid.clamshellState());
}

void ClamshellMonitor::lidStateChanged() {
    const bool closed = readLidClosed(*lid_).value_or(false);
    if (closed == lidClosed_) return;
    // Listeners of this signal still read the old state from `lidClosed()`; the later signal and
    // the callback see the new one. An unreadable state counts as open, so it can end a closed
    // one.
    Q_EMIT lidClosedAboutToChange();
    lidClosed_ = closed;
    Q_EMIT lidClosedChanged(closed);
    if (onLidChange) onLidChange(closed);
}
