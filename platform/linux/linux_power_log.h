#pragma once

#include "platform/date.h"
#include "platform/linux/logind_inhibitor.h"
#include "platform/power_log.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class SystemCommands;

// The power log on Linux, written in the power-management log's line format from two sources:
// - the kernel's journal: each resume ("PM: suspend exit") followed by another suspend ("PM:
//   suspend entry") is a dark wake, a "DarkWake from" line at the resume;
// - the locks that held sleep back when a sleep was announced, noted as they stood then: each
//   logind block lock on sleep, idle or the lid switch, and our own display hold, is an assertion
//   created at the announcement and never released (so it counts to the end of the sleep).
// Other programs' names and reasons are made plain before they enter a line, so no holder can forge
// or shift a line; our own locks keep our own texts.
class LinuxPowerLog final : public PowerLog {
public:
    static inline const QString kJournalctl = QStringLiteral("/usr/bin/journalctl");
    // The journal's output is bounded to this many messages.
    static constexpr int kJournalMessageLimit = 20000;
    // The newest announcements kept in memory.
    static constexpr qsizetype kNotedSleepLimit = 32;
    // How our own process is named in the log, whatever it calls its locks.
    static inline const QString kOwnProcessName = QStringLiteral("Kestrin");
    static inline const QString kIdleAssertion = QStringLiteral("PreventUserIdleSystemSleep");
    static inline const QString kSleepAssertion = QStringLiteral("PreventSystemSleep");

    LinuxPowerLog(SystemCommands& commands, QString procRoot, quint32 ownPid);

    // Notes a sleep announced at `at` with the locks logind listed then, and the reason of our own
    // display hold when one was on.
    void noteSleep(Date at, const QList<LogindInhibitor::Lock>& held,
                   const std::optional<QString>& displayHoldReason);

    std::optional<QByteArray> read(Date from, Date to) override;
    std::optional<qint64> ownProcessId() const override { return ownPid_; }

    // --- The rules, on given values ---
    // "2026-07-03 06:00:00 +0200", in the local time zone, whole seconds.
    static QString stamp(Date at);
    // One line: the stamp, the event name padded to 20 characters, a tab and the message.
    static QString line(Date at, const QString& event, const QString& message);
    // Outside text made safe for a line: control characters and line separators become spaces,
    // double quotes single ones, parentheses square brackets. Empty stays empty.
    static QString plain(const QString& text);
    // The journal's fixed arguments for the kernel's messages from `from` to `to`, as JSON lines.
    static QStringList journalArguments(Date from, Date to);
    // The dark-wake lines of the journal's JSON output; a line that does not read is skipped.
    static QStringList darkWakeLines(const QByteArray& journal);
    // The assertion lines of one announcement. `processName` gives a process's name by its id.
    static QStringList assertionLines(Date at, const QList<LogindInhibitor::Lock>& held,
                                      const std::optional<QString>& displayHoldReason, quint32 ownPid,
                                      const std::function<std::optional<QString>(quint32 pid)>& processName);

private:
    struct NotedSleep {
        Date at;
        QStringList lines;
    };

    std::optional<QString> processName(quint32 pid) const;

    SystemCommands& commands_;
    QString procRoot_;
    quint32 ownPid_;
    // Announcements are noted on the main thread and read by the sleep analysis' worker.
    QMutex mutex_;
    QList<NotedSleep> noted_;
};
