#pragma once

#include "platform/date.h"
#include "platform/serial_queue.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class KeepAwake;
class WideAwake;

// Starts or ends a lid-closed session when a system backup starts or ends, where the user allowed
// it. It has no timer: the battery monitor calls `check` after every successful reading, and at
// most once a minute, only while the lid-closed mode follows backups (or a session a backup
// started still runs), the backup status is read and parsed off the main thread. Its answer goes
// to `WideAwake::backupStateChanged` on the main thread; a start attempt stops the screen-only
// mode. One process-wide instance, never freed.
class BackupWatcher : public QObject {
    Q_OBJECT

public:
    using ReadStatus = std::function<std::optional<QByteArray>()>;

    static constexpr double kCheckIntervalSeconds = 60;
    static constexpr const char* kQueueLabel = "app.brightwell.backup";

    static BackupWatcher& shared();

    // Without a reader: the platform's backup status, with its time limit.
    explicit BackupWatcher(ReadStatus readStatus = {}, QObject* parent = nullptr);
    ~BackupWatcher() override;

    // The controllers a check acts on (the service container's); without a lid-closed controller a
    // check does nothing.
    void bind(WideAwake* wideAwake, KeepAwake* keepAwake);

    // After a successful battery reading, on the main thread, with the current time.
    void check(Date now);

    // The backup's running state in a status document: its top-level dictionary's "Running" as a
    // Boolean, or as an integer (non-zero runs). Nothing for anything else, a document that is not
    // an XML property list (the status command's "-X" form; a binary one counts as unreadable), or
    // one whose top level is not a dictionary.
    static std::optional<bool> parseRunning(const QByteArray& bytes);

    // When the last status read started, and whether one is running now.
    std::optional<Date> lastCheck() const { return lastCheck_; }
    bool inFlight() const { return inFlight_; }
    // Waits for the read in flight and finishes its check now (tests and the self-test).
    void waitForCheck();

private:
    void finishCheck(std::optional<bool> running);

    ReadStatus readStatus_;
    QPointer<WideAwake> wideAwake_;
    QPointer<KeepAwake> keepAwake_;
    std::optional<Date> lastCheck_;
    bool inFlight_ = false;
    std::unique_ptr<SerialQueue> queue_;  // made at the first read, so an unused watcher has no thread
};
