/*
 * Mirrors the autostart entry's status in a cached flag; setEnabled changes the entry, then
 * refresh reads it back.
 */
#include "app/login_item.h"

LoginItem::LoginItem(QObject* parent) : LoginItem(AutostartEntry::standard(), parent) {}

LoginItem::LoginItem(AutostartEntry entry, QObject* parent) : QObject(parent), entry_(std::move(entry)) {
    enabled_ = entry_.status() == AutostartEntry::Status::enabled;
}

bool LoginItem::setEnabled(bool wanted) {
    bool succeeded = true;
    if (!wanted) {
        succeeded = entry_.unregisterEntry();
    } else if (entry_.status() != AutostartEntry::Status::enabled) {
        // An entry already enabled is not written again, and that counts as success.
        succeeded = entry_.registerEntry();
    }
    refresh();
    return succeeded;
}

void LoginItem::refresh() {
    const bool now = entry_.status() == AutostartEntry::Status::enabled;
    // No signal without a real change.
    if (now == enabled_) return;
    enabled_ = now;
    Q_EMIT enabledChanged(enabled_);
}
