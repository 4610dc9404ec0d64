#pragma once

#include "platform/backup_status.h"

// Linux has no system backup service that reports a status, so there is never a document and
// nothing is launched to ask for one: no backup is ever seen running.
class LinuxBackupStatus final : public BackupStatus {
public:
    std::optional<QByteArray> read() override { return std::nullopt; }
    bool exists() const override { return false; }
};
