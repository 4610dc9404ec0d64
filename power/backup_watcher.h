#pragma once

#include "platform/date.h"

// Starts or ends a lid-closed session when a backup starts or ends, when the user asked for it.
// One process-wide instance, never freed. Following backups comes with the lid-closed work; until
// then the option cannot be on, so a check never reads anything.
class BackupWatcher {
public:
    static BackupWatcher& shared();

    // After every successful battery reading: at most once a minute, reads the backup status off
    // the main thread when the lid-closed mode follows backups.
    void check(Date now);

private:
    BackupWatcher() = default;
};
