#pragma once

#include "platform/backup_status.h"

class SystemCommands;

// The simulated Mac's backup status: the output of "/usr/bin/tmutil status -X" from the canned
// command table, read afresh on every call (no entry: no document).
class SimBackupStatus final : public BackupStatus {
public:
    explicit SimBackupStatus(SystemCommands& commands) : commands_(commands) {}
    std::optional<QByteArray> read() override;

private:
    SystemCommands& commands_;
};
