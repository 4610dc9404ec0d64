/*
 * Builds the text of a power log for a time span from two sources: dark wakes derived from the
 * kernel's journal when the log is read, and assertion lines rendered earlier, when a sleep was
 * announced. noteSleep turns the locks of one announcement into finished lines and keeps them in a
 * bounded list; read picks the notes within the span and adds what the journal yields. Notes come
 * first and dark wakes after them, so the lines are not in time order across the two. The mutex
 * guards that list alone: neither the journal command nor the lookup of process names runs under
 * it.
 */
#include "platform/linux/linux_power_log.h"

#include "platform/sysfs_text.h"
#include "platform/system_commands.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>

namespace {

constexpr int kEventNameWidth = 20;
const QString kAssertionsEvent = QStringLiteral("Assertions");
const QString kDarkWakeEvent = QStringLiteral("DarkWake");
const QString kSuspendEntry = QStringLiteral("PM: suspend entry");
const QString kSuspendExit = QStringLiteral("PM: suspend exit");
const QString kUnknownProcess = QStringLiteral("unknown");
constexpr double kMicrosecondsPerSecond = 1e6;
constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;

// The journal gives the time as a string of microseconds since 1970, so "1751515200500000" becomes
// 1751515200.5 seconds. The whole string has to be a number that fits 64 bits: "12x" stops the
// parse early and is refused, as are an empty string and an overflow.
std::optional<Date> journalTime(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QByteArray digits = value.toString().toLatin1();
    qint64 microseconds = 0;
    const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), microseconds);
    if (error != std::errc() || end != digits.constData() + digits.size() || digits.isEmpty()) return std::nullopt;
    return Date::fromUnixSeconds(static_cast<double>(microseconds) / kMicrosecondsPerSecond);
}

// The assertion type of a block lock, or nothing for a lock that does not keep the machine up.
std::optional<QString> assertionType(const LogindInhibitor::Lock& lock) {
    // A delay lock only postpones a sleep for a limited time, so it does not count as keeping the
    // machine up.
    if (lock.mode != LogindInhibitor::kBlock) return std::nullopt;
    const QStringList kinds = lock.kinds();
    // The stronger kind is tested first: a lock on both "idle" and "sleep" gives one sleep
    // assertion, not two lines.
    if (kinds.contains(QStringLiteral("sleep")) || kinds.contains(QStringLiteral("handle-lid-switch")))
        return LinuxPowerLog::kSleepAssertion;
    if (kinds.contains(QStringLiteral("idle"))) return LinuxPowerLog::kIdleAssertion;
    return std::nullopt;
}

// The four texts go into one arg call, which fills their places in a single pass. Chained calls
// would also replace a "%4" that happens to stand inside a process name.
QString createdMessage(quint32 pid, const QString& process, const QString& type, const QString& name,
                       const QString& details) {
    return QStringLiteral("PID %1(%2) Created %3 \"%4\" 00:00:00  %5").arg(pid).arg(process, type, name, details);
}

}  // namespace

LinuxPowerLog::LinuxPowerLog(SystemCommands& commands, QString procRoot, quint32 ownPid)
    : commands_(commands), procRoot_(std::move(procRoot)), ownPid_(ownPid) {}

void LinuxPowerLog::noteSleep(Date at, const QList<LogindInhibitor::Lock>& held,
                              const std::optional<QString>& displayHoldReason) {
    // Names are looked up now because a holder may have ended by the time the log is read, and
    // before the lock is taken so that a reader does not wait for those lookups.
    const QStringList lines = assertionLines(at, held, displayHoldReason, ownPid_,
                                             [this](quint32 pid) { return processName(pid); });
    QMutexLocker locker(&mutex_);
    noted_.append({at, lines});
    while (noted_.size() > kNotedSleepLimit) noted_.removeFirst();
}

std::optional<QByteArray> LinuxPowerLog::read(Date from, Date to) {
    // Runs before the lock is taken; otherwise a slow journal would hold up noteSleep.
    const auto journal = commands_.run(kJournalctl, journalArguments(from, to), kTimeLimitSeconds);
    QStringList lines;
    bool hasNotes = false;
    {
        QMutexLocker locker(&mutex_);
        for (const NotedSleep& noted : noted_) {
            // Both ends of the span count as inside.
            if (noted.at < from || noted.at > to) continue;
            // Set even for a note without lines: a sleep announced while nothing held it back is
            // still known data.
            hasNotes = true;
            lines += noted.lines;
        }
    }
    // Nothing is returned only when both sources are missing. A journal without dark wakes gives
    // an empty text instead, which tells "nothing happened" from "could not read".
    if (!journal && !hasNotes) return std::nullopt;
    if (journal) lines += darkWakeLines(*journal);
    return lines.join(QLatin1Char('\n')).toUtf8();
}

std::optional<QString> LinuxPowerLog::processName(quint32 pid) const {
    return SysfsText::readLine(QStringLiteral("%1/%2/comm").arg(procRoot_).arg(pid));
}

QString LinuxPowerLog::stamp(Date at) {
    // The offset below is that of this very moment, so a summer date and a winter date can carry
    // different ones.
    const QDateTime local =
        QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(at.unixSeconds())), Qt::LocalTime);
    const int offsetMinutes = local.offsetFromUtc() / kSecondsPerMinute;
    // The sign is written apart, since division and remainder of a negative number would both be
    // negative: -210 minutes becomes "-", "03" and "30".
    const int magnitude = std::abs(offsetMinutes);
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + (offsetMinutes < 0 ? '-' : '+') +
           QStringLiteral("%1%2")
               .arg(magnitude / kMinutesPerHour, 2, 10, QLatin1Char('0'))
               .arg(magnitude % kMinutesPerHour, 2, 10, QLatin1Char('0'));
}

QString LinuxPowerLog::line(Date at, const QString& event, const QString& message) {
    // Padding does not cut, so an event name longer than the column moves the tab to the right.
    return stamp(at) + ' ' + event.leftJustified(kEventNameWidth) + '\t' + message;
}

QString LinuxPowerLog::plain(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        // The two separator categories are not control characters and need their own cases. Each
        // character is replaced by exactly one other, so the length stays the same.
        switch (c.category()) {
            case QChar::Other_Control:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                c = QLatin1Char(' ');
                continue;
            default:
                break;
        }
        if (c == QLatin1Char('"'))
            c = QLatin1Char('\'');
        else if (c == QLatin1Char('('))
            c = QLatin1Char('[');
        else if (c == QLatin1Char(')'))
            c = QLatin1Char(']');
    }
    return result;
}

QStringList LinuxPowerLog::journalArguments(Date from, Date to) {
    return {QStringLiteral("-k"),
            QStringLiteral("-q"),
            QStringLiteral("--no-pager"),
            QStringLiteral("--output=json"),
            QStringLiteral("--output-fields=MESSAGE"),
            QStringLiteral("--since=@%1").arg(static_cast<qint64>(std::floor(from.unixSeconds()))),
            QStringLiteral("--until=@%1").arg(static_cast<qint64>(std::ceil(to.unixSeconds()))),
            QStringLiteral("--lines=%1").arg(kJournalMessageLimit)};
}

// Walks the messages in order, remembering the last resume. Resume 10:00, suspend 10:05, resume
// 10:10 gives one line, at 10:00; the last resume has no suspend after it and gives none.
QStringList LinuxPowerLog::darkWakeLines(const QByteArray& journal) {
    QStringList lines;
    std::optional<Date> resumedAt;
    for (const QByteArray& entry : journal.split('\n')) {
        // The empty piece after the final newline fails to parse and is skipped here too.
        const QJsonDocument document = QJsonDocument::fromJson(entry);
        if (!document.isObject()) continue;
        const QJsonObject object = document.object();
        const QJsonValue message = object.value(QStringLiteral("MESSAGE"));
        const auto at = journalTime(object.value(QStringLiteral("__REALTIME_TIMESTAMP")));
        if (!message.isString() || !at) continue;
        const QString text = message.toString();
        if (text.startsWith(kSuspendExit)) {
            resumedAt = at;
        } else if (text.startsWith(kSuspendEntry)) {
            // The machine had resumed and went back to sleep without the user: a dark wake.
            if (resumedAt)
                lines.append(line(*resumedAt, kDarkWakeEvent,
                                  QStringLiteral("DarkWake from Suspend: resumed, then suspended again")));
            // Cleared so that a second suspend entry without a resume in between does not report
            // the same wake again.
            resumedAt.reset();
        }
    }
    return lines;
}

QStringList LinuxPowerLog::assertionLines(
    Date at, const QList<LogindInhibitor::Lock>& held, const std::optional<QString>& displayHoldReason,
    quint32 ownPid, const std::function<std::optional<QString>(quint32 pid)>& processName) {
    QStringList lines;
    for (const LogindInhibitor::Lock& lock : held) {
        const auto type = assertionType(lock);
        if (!type) continue;
        // Our own locks carry our own texts, as the keep-awake mode gave them.
        const bool isOurs = lock.pid == ownPid;
        // The name falls back in steps: the holder's own text, the name found by pid, then
        // "unknown". Trimming follows plain, so a text of line breaks alone turns into spaces,
        // then into nothing, and moves on to the next step.
        QString process = isOurs ? kOwnProcessName : plain(lock.who).trimmed();
        if (process.isEmpty()) process = plain(processName(lock.pid).value_or(QString())).trimmed();
        if (process.isEmpty()) process = kUnknownProcess;
        const QString details = QStringLiteral("logind %1 lock on %2").arg(plain(lock.mode), plain(lock.what));
        lines.append(line(at, kAssertionsEvent,
                          createdMessage(lock.pid, process, *type, isOurs ? lock.why : plain(lock.why), details)));
    }
    // Added after the locks, and also when the list of locks is empty.
    if (displayHoldReason) {
        lines.append(line(at, kAssertionsEvent,
                          createdMessage(ownPid, kOwnProcessName, kIdleAssertion, *displayHoldReason,
                                         QStringLiteral("display hold"))));
    }
    return lines;
}
