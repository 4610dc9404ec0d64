/*
 * Records how much charge a sleep cost and which processes kept the machine awake. willSleep
 * stores a pending record; didWake takes it back, asks for a new battery reading and, after a
 * delay, lets finishWake record the session. recordSession saves the list, decides the alert and
 * queues an analysis of the power log, whose answer finds the session again by its id. The pending
 * record is kept in the defaults, so it outlasts the process, while the sessions are kept in a
 * JSON file. start has to run first, as it sets the monitor and connects the sleep and wake
 * events.
 */
#include "power/sleep_drain_detective.h"

#include "battery/battery_monitor.h"
#include "battery/formatting.h"
#include "platform/localization.h"
#include "platform/platform.h"
#include "platform/power_events.h"
#include "platform/power_log.h"
#include "settings/alert_settings.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr double kSecondsPerMinute = 60;
constexpr double kSecondsPerHour = 3600;
constexpr qint64 kMinutesPerHour = 60;
// Far beyond any real sleep; keeps the minutes of an absurd duration within range.
constexpr double kLongestDurationMinutes = 1e12;
const QString kWakeReason = QStringLiteral("other");
// The groups are 1 stamp, 2 pid, 3 process, 4 Created or Released, 5 assertion type, 6 assertion
// name, and 7 to 9 the hours, minutes and seconds held. parsePmsetLog reads them by number, so a
// new group must not shift them. Groups 3 and 6 are lazy and end at the first place where the rest
// fits.
const QString kPmsetPattern = QStringLiteral(
    R"re(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} [+-]\d{4})\s+Assertions\s+PID (\d+)\((.+?)\) (Created|Released) (\w+) "(.*?)"\s+(\d+):(\d{2}):(\d{2}))re");
// "2026-07-03 02:35:00 +0200": the stamp that begins every line of the log.
constexpr qsizetype kStampLength = 25;

// An assertion of a type outside this set adds nothing to the held times.
const QSet<QString>& trackedAssertionTypes() {
    static const QSet<QString> types = {
        QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("NoIdleSleepAssertion"),
        QStringLiteral("PreventSystemSleep"),         QStringLiteral("BackgroundTask"),
        QStringLiteral("InternalPreventSleep"),       QStringLiteral("ApplePushServiceTask")};
    return types;
}

// Compared with the process name as the log writes it, before friendlyName changes it.
const QSet<QString>& ignoredProcesses() {
    static const QSet<QString> processes = {
        QStringLiteral("powerd"),    QStringLiteral("WindowServer"),  QStringLiteral("PowerUIAgent"),
        QStringLiteral("dasd"),      QStringLiteral("runningboardd"), QStringLiteral("coreduetd"),
        QStringLiteral("loginwindow")};
    return processes;
}

// One assertion holder: the process, the name it gave its assertion, and whether the process is
// this program (known by its process id, never by its name, which any process may take).
struct Key {
    QString process;
    QString assertion;
    bool isOwn = false;
    bool operator==(const Key&) const = default;
};

// Covers the same three fields as the equality, because QHash needs equal keys to hash alike. A
// field added to one has to be added to the other.
size_t qHash(const Key& key, size_t seed = 0) {
    return qHashMulti(seed, key.process, key.assertion, key.isOwn);
}

// A number of the log; one that does not read (or does not fit) counts 0.
qint64 numberOr0(QStringView digits) {
    const QByteArray latin = digits.toLatin1();
    qint64 value = 0;
    const auto [end, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    // from_chars stops at the first character it cannot use, so "12a" would pass as 12 without the
    // comparison of the end. An empty or overflowing number reports an error.
    if (error != std::errc() || end != latin.constData() + latin.size()) return 0;
    return value;
}

// A fixed-width run of ASCII digits of a stamp.
std::optional<int> stampNumber(QStringView text, qsizetype from, qsizetype length) {
    // No bounds are checked here; parseStamp has tested the length before it calls this. "35"
    // becomes 0 * 10 + 3 = 3, then 3 * 10 + 5 = 35.
    int value = 0;
    for (qsizetype i = from; i < from + length; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool hasCharacterAt(QStringView text, qsizetype at, char expected) {
    return text[at] == QLatin1Char(expected);
}

struct StampSeparator {
    qsizetype at;
    char character;
};
// Positions count from 0. The sign of the offset at 20 is not in the table because it may be
// either of two characters.
constexpr StampSeparator kStampSeparators[] = {{4, '-'}, {7, '-'}, {10, ' '}, {13, ':'}, {16, ':'}, {19, ' '}};

// "yyyy-MM-dd HH:mm:ss +HHMM" exactly, the offset read by hand; nothing when it does not read.
std::optional<Date> parseStamp(QStringView text) {
    // The code below reads fixed positions up to 24, so a text of another length has to stop here.
    if (text.size() != kStampLength) return std::nullopt;
    for (const StampSeparator& separator : kStampSeparators) {
        if (!hasCharacterAt(text, separator.at, separator.character)) return std::nullopt;
    }
    const bool isAhead = hasCharacterAt(text, 20, '+');
    if (!isAhead && !hasCharacterAt(text, 20, '-')) return std::nullopt;
    const auto year = stampNumber(text, 0, 4), month = stampNumber(text, 5, 2), day = stampNumber(text, 8, 2);
    const auto hour = stampNumber(text, 11, 2), minute = stampNumber(text, 14, 2), second = stampNumber(text, 17, 2);
    const auto offsetHours = stampNumber(text, 21, 2), offsetMinutes = stampNumber(text, 23, 2);
    if (!year || !month || !day || !hour || !minute || !second || !offsetHours || !offsetMinutes) return std::nullopt;
    // An offset such as +0175 would still add up to a number of seconds, so its minutes are
    // checked by hand; QDate and QTime check the date and the time of day.
    if (*offsetMinutes >= 60) return std::nullopt;
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // +0200 gives 2 * 3600 = 7200 s, and -0330 gives (3 * 3600 + 30 * 60) * -1 = -12600 s. So
    // 02:35 at +0200 is 00:35 in UTC.
    const int offsetSeconds = (*offsetHours * 3600 + *offsetMinutes * 60) * (isAhead ? 1 : -1);
    const QDateTime moment(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!moment.isValid()) return std::nullopt;
    return Date::fromDateTime(moment);
}

// One bad entry clears ok and drops the whole list. An empty array is valid, so the caller has to
// look at ok and not at the size.
QList<SleepDrainDetective::Culprit> decodeCulprits(const QJsonValue& value, bool& ok) {
    QList<SleepDrainDetective::Culprit> culprits;
    ok = value.isArray();
    if (!ok) return culprits;
    for (const QJsonValue& item : value.toArray()) {
        const QJsonObject object = item.toObject();
        auto name = StoreFile::text(object.value("name"));
        auto held = StoreFile::real(object.value("heldSeconds"));
        auto assertion = StoreFile::text(object.value("assertion"));
        if (!item.isObject() || !name || !held || !assertion) {
            ok = false;
            return {};
        }
        culprits.append({*name, *held, *assertion});
    }
    return culprits;
}

std::optional<SleepDrainDetective::Session> decodeSession(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    auto id = StoreFile::uuid(object.value("id"));
    auto sleepAt = StoreFile::date(object.value("sleepAt"));
    auto wakeAt = StoreFile::date(object.value("wakeAt"));
    auto sleepPercent = StoreFile::integer(object.value("sleepPercent"));
    auto wakePercent = StoreFile::integer(object.value("wakePercent"));
    auto pluggedAtSleep = StoreFile::boolean(object.value("pluggedAtSleep"));
    auto pluggedAtWake = StoreFile::boolean(object.value("pluggedAtWake"));
    auto darkWakes = StoreFile::integer(object.value("darkWakes"));
    bool culpritsRead = false;
    auto culprits = decodeCulprits(object.value("culprits"), culpritsRead);
    // A field that is absent or of the wrong type rejects the session and, through decode, the
    // whole file.
    if (!id || !sleepAt || !wakeAt || !sleepPercent || !wakePercent || !pluggedAtSleep || !pluggedAtWake ||
        !darkWakes || !culpritsRead)
        return std::nullopt;
    return SleepDrainDetective::Session{*id,           *sleepAt,        *wakeAt,    *sleepPercent, *wakePercent,
                                        *pluggedAtSleep, *pluggedAtWake, *darkWakes, culprits};
}

}  // namespace

SleepDrainDetective::SleepDrainDetective(const QString& filePath, Defaults defaults, QObject* parent)
    : SleepDrainDetective(filePath, std::move(defaults), Dependencies{}, parent) {}

// The clock and the scheduler are chosen from dependencies_, so the class has to declare that
// member before them. An empty path selects the default store file, and functions left unset are
// filled in below with the platform's.
SleepDrainDetective::SleepDrainDetective(const QString& filePath, Defaults defaults, Dependencies dependencies,
                                         QObject* parent)
    : QObject(parent),
      filePath_(filePath.isEmpty() ? StoreFile::defaultPath(QString::fromLatin1(kFileName)) : filePath),
      defaults_(std::move(defaults)),
      dependencies_(std::move(dependencies)),
      clock_(dependencies_.clock ? *dependencies_.clock : Clock::system()),
      scheduler_(dependencies_.scheduler ? *dependencies_.scheduler : Scheduler::main()),
      parseQueue_(kQueueLabel) {
    if (!dependencies_.makeEvents) dependencies_.makeEvents = &Platform::makePowerEvents;
    if (!dependencies_.readPowerLog)
        dependencies_.readPowerLog = [](Date from, Date to) { return Platform::powerLog().read(from, to); };
    if (!dependencies_.ownProcessId) dependencies_.ownProcessId = [] { return Platform::powerLog().ownProcessId(); };
    // The callback tells the loader whether the bytes could be decoded, and save consults the
    // resulting access before it writes. When decoding fails the sessions stay as they were.
    access_ = StoreFile::load(filePath_, clock_, [this](const QByteArray& bytes) {
        auto decoded = decode(bytes);
        if (decoded) sessions_ = *decoded;  // as stored: no sorting, no trimming
        return decoded.has_value();
    });
}

SleepDrainDetective::~SleepDrainDetective() = default;

// Changes the list in memory and announces it; the file is not written.
void SleepDrainDetective::setSessions(const QList<Session>& sessions) {
    sessions_ = sessions;
    Q_EMIT sessionsChanged();
}

AlertSettings* SleepDrainDetective::settings() const {
    return settings_;
}

void SleepDrainDetective::setSettings(AlertSettings* settings) {
    settings_ = settings;
}

void SleepDrainDetective::start(AlertSettings* settings, BatteryMonitor* monitor) {
    settings_ = settings;
    monitor_ = monitor;
    // A later start may exchange the settings and the monitor, but connecting again would handle
    // one sleep twice.
    if (observersInstalled_) return;
    observersInstalled_ = true;

    // A record left by an earlier run could otherwise be paired with a much later wake. One still
    // within its lifetime is kept, so a wake after a restart can complete it.
    if (const auto pending = loadPending(); pending && clock_.now().secondsSince(pending->date) > kPendingLifetimeSeconds)
        savePending(std::nullopt);

    events_ = dependencies_.makeEvents();
    // The installed flag stays set here, so a later start does not ask for events again.
    if (!events_) return;
    // Each announcement is handled in a task of its own, which does nothing once the detective is gone.
    connect(events_.get(), &PowerEvents::willSleep, this,
            [this] {
                // The record has to be stored before sleep is allowed, as the machine may go down
                // right afterwards.
                willSleep();
                events_->allowSleep();
            },
            Qt::QueuedConnection);
    connect(events_.get(), &PowerEvents::woke, this,
            [this](PowerEvents::Wake wake) {
                // Other kinds of wake leave the pending record in place until the system has fully
                // resumed.
                if (wake == PowerEvents::Wake::systemResumed) didWake();
            },
            Qt::QueuedConnection);
    // The signals are started after both connections exist, so an early announcement finds its
    // handler.
    events_->startWakeSignals();
    events_->startSleepSignal();
}

void SleepDrainDetective::willSleep() {
    // Without a battery reading there is no starting percentage, so this sleep stores nothing.
    if (!monitor_ || !monitor_->snapshot()) return;
    const BatterySnapshot& snapshot = *monitor_->snapshot();
    savePending(PendingSleep{clock_.now(), snapshot.percent, snapshot.isPluggedIn});
}

void SleepDrainDetective::didWake() {
    const auto pending = loadPending();
    // A second wake for the same sleep ends here, because the first one has removed the record.
    if (!pending) return;
    savePending(std::nullopt);  // taken, before anything else is decided
    // Taken before the delay, so the wait for a battery reading does not lengthen the sleep.
    const Date wakeAt = clock_.now();
    // Written so that a length that is not a number stops here too.
    if (!(wakeAt.secondsSince(pending->date) >= kShortestSleepSeconds)) return;
    // The refresh is requested now and its result is read after the delay. The pending record and
    // the wake time travel as copies, since the stored record is already gone.
    if (monitor_) monitor_->refresh(kWakeReason);
    scheduler_.after(kWakeReadingDelaySeconds, this, [this, pending = *pending, wakeAt] { finishWake(pending, wakeAt); });
}

void SleepDrainDetective::finishWake(const PendingSleep& pending, Date wakeAt) {
    // Without a reading at this point the sleep goes unrecorded, as there is no percentage to
    // compare with.
    if (!monitor_ || !monitor_->snapshot()) return;
    const BatterySnapshot& snapshot = *monitor_->snapshot();
    recordSession(pending.date, pending.percent, pending.plugged, wakeAt, snapshot.percent, snapshot.isPluggedIn);
}

void SleepDrainDetective::recordSession(Date sleepAt, qint64 sleepPercent, bool pluggedAtSleep, Date wakeAt,
                                        qint64 wakePercent, bool pluggedAtWake) {
    // The dark wakes and culprits start out empty, and applyAnalysis fills them in later under
    // this new id.
    const Session session{QUuid::createUuid(), sleepAt,       wakeAt, sleepPercent, wakePercent,
                          pluggedAtSleep,      pluggedAtWake, 0,      {}};
    // The new session goes to the front and any surplus is cut from the back.
    sessions_.prepend(session);
    while (sessions_.size() > kMaxSessions) sessions_.removeLast();
    // Saved before the log is analyzed, so the sleep is kept even when the log cannot be read.
    save();
    Q_EMIT sessionsChanged();
    // Decided once, now: a later analysis never raises or changes an alert.
    maybeAlert(session);
    analyzeSleep(session);
}

bool SleepDrainDetective::isAlertDue(const Session& session, const AlertSettings* settings) {
    if (!settings || !settings->enabled() || !settings->sleepDrain()) return false;
    // Power at either end may have changed the charge, so the difference says nothing about drain.
    if (session.pluggedAtSleep || session.pluggedAtWake) return false;
    // A charge that rose is no drain, even with a threshold of zero or below.
    if (session.sleepPercent < session.wakePercent) return false;
    // Reaching the threshold is enough: with a threshold of 5, going from 80 to 75 alerts and
    // going from 80 to 76 does not.
    return session.sleepPercent - session.wakePercent >= settings->sleepDrainThreshold();
}

void SleepDrainDetective::maybeAlert(const Session& session) const {
    // emit is a callable member here, not Qt's keyword, so that keyword macro has to stay off for
    // this to compile. It may be unset, in which case no card is built.
    if (isAlertDue(session, settings_) && emit) emit(makeAlert(session));
}

SmartAlert SleepDrainDetective::makeAlert(const Session& session) {
    const qint64 difference = session.sleepPercent - session.wakePercent;
    const qint64 drop = difference < 1 ? 0 : difference;
    const double lengthSeconds = session.wakeAt.secondsSince(session.sleepAt);
    SmartAlert card;
    card.id = QUuid::createUuid();
    card.kind = AlertKind::sleepDrain;
    card.percent = session.wakePercent;
    card.charging = false;
    card.symbolOverride = std::nullopt;
    card.sticky = false;
    card.title = localized("Lost %lld%% overnight", {drop});
    // The program's own hold gets its own wording, so it is tested before the general case. A
    // session straight from recordSession has no culprits yet and takes the last branch.
    if (!session.culprits.isEmpty() && session.culprits.first().name == kKeepAwakeName) {
        card.detail = localized("Keep Awake was left on — it kept your computer from resting.");
    } else if (!session.culprits.isEmpty()) {
        const Culprit& first = session.culprits.first();
        card.detail = localized("%@ kept it awake for %@.", {first.name, durationText(first.heldSeconds)});
    } else {
        const double hours = lengthSeconds / kSecondsPerHour;
        // A length of zero or less gives a rate of 0 and avoids the division. A drop of 6 over 8
        // hours gives 6 / 8 = 0.75 per hour.
        const double rate = hours > 0 ? static_cast<double>(drop) / hours : 0;
        card.detail = localized("Asleep %@ · %@%%/h. Details on the Battery tab.",
                                {durationText(lengthSeconds), formatNumber(rate, 1)});
    }
    return card;
}

QString SleepDrainDetective::durationText(double seconds) {
    // Not a number reads as no time; the minutes are kept within range.
    const double minutes = std::isnan(seconds) ? 0
                                               : std::clamp(std::trunc(seconds / kSecondsPerMinute),
                                                            -kLongestDurationMinutes, kLongestDurationMinutes);
    // The clamp above keeps this cast defined, for an infinite length too.
    const qint64 wholeMinutes = static_cast<qint64>(minutes);
    // Anything below a minute, negative lengths included, reads as 1m. 5400 s make 90 minutes,
    // shown as 90 / 60 = 1h and 90 % 60 = 30m.
    if (wholeMinutes < kMinutesPerHour) return localized("%lldm", {std::max<qint64>(wholeMinutes, 1)});
    return localized("%lldh %lldm", {wholeMinutes / kMinutesPerHour, wholeMinutes % kMinutesPerHour});
}

// parsePmsetLog adds up times under the name returned here, so two processes given the same text
// would share one total. An unlisted process keeps its own name.
QString SleepDrainDetective::friendlyName(const QString& process) {
    if (process == QLatin1String("coreaudiod")) return localized("Audio playback (coreaudiod)");
    if (process == QLatin1String("AddressBookSourceSync")) return localized("Contacts sync");
    if (process == QLatin1String("bird")) return localized("iCloud Drive sync");
    if (process == QLatin1String("apsd")) return localized("Push notifications");
    if (process == QLatin1String("sharingd")) return localized("Handoff / AirDrop");
    return process;
}

// Works in three steps: the lines give held seconds per key, assertions still open are charged up
// to the end of the window, and the keys are merged by shown name into culprits. With a window
// that ends at 06:00, an assertion created at 05:00 and not released counts 3600 s, or the cap if
// that is less. It needs no object, which lets analyzeSleep run it on the worker queue.
SleepDrainDetective::Analysis SleepDrainDetective::parsePmsetLog(const QString& text, Date windowStart,
                                                                  Date windowEnd, double cap,
                                                                  std::optional<qint64> ownPid) {
    // The log's digits and words are those of any script, as the log's own tools read them; a
    // number in other digits then reads as 0.
    const QRegularExpression pattern(kPmsetPattern, QRegularExpression::UseUnicodePropertiesOption);
    if (!pattern.isValid()) return {};
    QHash<Key, Date> openSince;
    QHash<Key, double> heldTotals;
    QList<Key> order;  // keys in the order the log first names them
    // Enters a key once with no time held. The separate list is needed because QHash has no fixed
    // order, and the order decides between equal totals later.
    const auto note = [&order, &heldTotals](const Key& key) {
        if (!heldTotals.contains(key)) {
            heldTotals.insert(key, 0);
            order.append(key);
        }
    };
    Analysis result;

    for (QStringView line : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // This also keeps the call to first below within the line, as it must not ask for more
        // characters than there are.
        if (line.size() < kStampLength + 1) continue;
        const auto stamp = parseStamp(line.first(kStampLength));
        // Both ends of the window belong to it.
        if (!stamp || *stamp < windowStart || *stamp > windowEnd) continue;
        // Counted before the pattern is tried, since such a line is needed for its number alone.
        if (line.contains(QLatin1String("DarkWake from"))) {
            ++result.darkWakes;
            continue;
        }
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch() || match.lastCapturedIndex() < 9) continue;
        const QString process = match.captured(3);
        if (!trackedAssertionTypes().contains(match.captured(5)) || ignoredProcesses().contains(process)) continue;
        // Without a known own pid no line counts as the program's own.
        const bool isOwn = ownPid && numberOr0(match.capturedView(2)) == *ownPid;
        const Key key{process, match.captured(6), isOwn};
        // Noted before the two actions part, or a key that is created and not released would be
        // absent from order and so from the result.
        note(key);
        if (match.capturedView(4) == QLatin1String("Created")) {
            // A second Created for the same key replaces the start, so the open time counts from
            // the later stamp.
            openSince.insert(key, *stamp);
            continue;
        }
        // The start is forgotten so that the pass over open assertions does not count this hold
        // again.
        openSince.remove(key);
        // The line itself says how long the hold lasted: 01:30:15 gives 3600 + 1800 + 15 = 5415 s.
        // A hold created before the window therefore counts as well, and the cap limits the part
        // that lies outside the sleep.
        const double held = static_cast<double>(numberOr0(match.capturedView(7))) * kSecondsPerHour +
                            static_cast<double>(numberOr0(match.capturedView(8))) * kSecondsPerMinute +
                            static_cast<double>(numberOr0(match.capturedView(9)));
        heldTotals[key] += std::min(held, cap);
    }
    // Still held at the end: held until the window closes.
    for (auto it = openSince.cbegin(); it != openSince.cend(); ++it)
        heldTotals[it.key()] += std::min(cap, windowEnd.secondsSince(it.value()));

    struct NameTotal {
        QString name;
        double seconds = 0;
        QString assertion;
    };
    QList<NameTotal> names;
    for (const Key& key : order) {
        const double total = heldTotals.value(key);
        // The program's own hold is recognized by its pid, so another process of the same name
        // keeps its process name.
        const QString name = key.isOwn ? kKeepAwakeName : friendlyName(key.process);
        auto found = std::find_if(names.begin(), names.end(), [&name](const NameTotal& n) { return n.name == name; });
        if (found == names.end()) {
            names.append({name, total, key.assertion});
            continue;
        }
        // The assertion shown changes when this key outweighs the sum gathered so far, so the test
        // has to come before the addition.
        if (total > found->seconds) found->assertion = key.assertion;
        found->seconds += total;
    }
    for (const NameTotal& name : names) {
        // The minimum applies to the sum under one name, so several short holds can pass it
        // together. Overlapping holds can add up to more than the sleep: two of 5 h in a sleep of
        // 7 h sum to 10 h and are cut to 7 h.
        if (name.seconds >= kShortestCulpritSeconds)
            result.culprits.append({name.name, std::min(cap, name.seconds), name.assertion});
    }
    // Several culprits may be tied at the cap, and the stable sort leaves those in the order the
    // log first named them.
    std::stable_sort(result.culprits.begin(), result.culprits.end(),
                     [](const Culprit& a, const Culprit& b) { return a.heldSeconds > b.heldSeconds; });
    if (result.culprits.size() > kMaxCulprits) result.culprits.resize(kMaxCulprits);
    return result;
}

void SleepDrainDetective::analyzeSleep(const Session& session) {
    // The log is read with a margin at both ends of the sleep, while the cap is the length of the
    // sleep without the margins.
    const Date from = session.sleepAt.addingSeconds(-kWindowLeadSeconds);
    const Date to = session.wakeAt.addingSeconds(kWindowTrailSeconds);
    const double cap = session.wakeAt.secondsSince(session.sleepAt);
    // The job holds a copy of the reader, never the detective; the answer comes back through its guard.
    const std::optional<qint64> ownPid = dependencies_.ownProcessId();
    parseQueue_.run(
        this,
        [readPowerLog = dependencies_.readPowerLog, from, to, cap, ownPid]() -> std::optional<Analysis> {
            const auto bytes = readPowerLog(from, to);
            // No log gives no answer at all, unlike an empty analysis, so the session is left
            // untouched and is not saved again.
            if (!bytes) return std::nullopt;
            // In stateless mode a character cut off at the end of the bytes is an error too, so a
            // truncated text is refused as a whole.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = decoder.decode(*bytes);
            if (decoder.hasError()) return std::nullopt;
            return parsePmsetLog(text, from, to, cap, ownPid);
        },
        [this, id = session.id](std::optional<Analysis> analysis) {
            if (analysis) applyAnalysis(id, *analysis);
        });
}

// The list may have changed while the log was read, so the session is looked up by id and not by
// position. If it has been trimmed away, the answer is dropped and nothing is saved.
void SleepDrainDetective::applyAnalysis(const QUuid& id, const Analysis& analysis) {
    for (Session& session : sessions_) {
        if (session.id != id) continue;
        session.culprits = analysis.culprits;
        session.darkWakes = analysis.darkWakes;
        save();
        Q_EMIT sessionsChanged();
        return;
    }
}

void SleepDrainDetective::save() {
    // A file that was there but could not be read is the user's all the same: never written over.
    if (access_ == StoreFile::WriteAccess::Blocked) return;
    StoreFile::writeAtomically(filePath_, encode(sessions_));
}

std::optional<SleepDrainDetective::PendingSleep> SleepDrainDetective::loadPending() const {
    const auto data = defaults_.data(kPendingKey);
    if (!data) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    // A record that cannot be read counts as no pending sleep, here and for the fields below, so
    // the wake that finds it records nothing.
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    auto date = StoreFile::date(object.value("date"));
    auto percent = StoreFile::integer(object.value("percent"));
    auto plugged = StoreFile::boolean(object.value("plugged"));
    if (!date || !percent || !plugged) return std::nullopt;
    return PendingSleep{*date, *percent, *plugged};
}

void SleepDrainDetective::savePending(const std::optional<PendingSleep>& pending) {
    // A date that is not finite clears the record as well, since no length of sleep could be
    // worked out from it.
    if (!pending || !std::isfinite(pending->date.sinceReference)) {
        defaults_.remove(kPendingKey);
        return;
    }
    const QJsonObject object{{"date", StoreFile::dateValue(pending->date)},
                             {"percent", pending->percent},
                             {"plugged", pending->plugged}};
    defaults_.setData(kPendingKey, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QByteArray SleepDrainDetective::encode(const QList<Session>& sessions) {
    QJsonArray array;
    // The dates are written by dateValue because decodeSession reads them with StoreFile::date;
    // the two have to be changed together.
    for (const Session& session : sessions) array.append(sessionJson(session, &StoreFile::dateValue));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<SleepDrainDetective::Session>> SleepDrainDetective::decode(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<Session> sessions;
    for (const QJsonValue& value : document.array()) {
        auto session = decodeSession(value);
        // One unreadable session fails the whole list. If the others were kept, the next save
        // would write the file without it. An empty array still succeeds with an empty list.
        if (!session) return std::nullopt;
        sessions.append(*session);
    }
    return sessions;
}

QJsonObject SleepDrainDetective::sessionJson(const Session& session,
                                             const std::function<QJsonValue(Date)>& encodeDate) {
    QJsonArray culprits;
    for (const Culprit& culprit : session.culprits) {
        culprits.append(QJsonObject{
            {"name", culprit.name}, {"heldSeconds", culprit.heldSeconds}, {"assertion", culprit.assertion}});
    }
    // decodeSession requires all of these keys, so renaming one here without the other would make
    // stored files unreadable. The caller chooses how dates are written.
    return QJsonObject{{"id", StoreFile::uuidText(session.id)},
                       {"sleepAt", encodeDate(session.sleepAt)},
                       {"wakeAt", encodeDate(session.wakeAt)},
                       {"sleepPercent", session.sleepPercent},
                       {"wakePercent", session.wakePercent},
                       {"pluggedAtSleep", session.pluggedAtSleep},
                       {"pluggedAtWake", session.pluggedAtWake},
                       {"darkWakes", session.darkWakes},
                       {"culprits", culprits}};
}
