#include "power/backup_watcher.h"

BackupWatcher& BackupWatcher::shared() {
    static BackupWatcher* watcher = new BackupWatcher;
    return *watcher;
}

void BackupWatcher::check(Date) {}
