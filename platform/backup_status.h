#pragma once

#include <QByteArray>

#include <optional>

// The system backup service's status document: an XML property list whose top-level dictionary
// says under "Running" whether a backup runs. Reading it may block for up to kTimeLimitSeconds.
class BackupStatus {
public:
    static constexpr double kTimeLimitSeconds = 10;

    virtual ~BackupStatus() = default;
    // The raw document, or nothing when there is no service, it fails or the time limit passes.
    virtual std::optional<QByteArray> read() = 0;
    // Whether this system has a backup service that can report a status at all; without one no
    // backup is ever seen running, and a control about backups can never act.
    virtual bool exists() const { return true; }
};
