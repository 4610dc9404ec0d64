/*
 * Obtains the battery's maximum capacity from the system_profiler tool and keeps the last good
 * figure in the defaults across runs. refreshIfDue() starts a read on the worker when the last one
 * is old enough; the output is parsed there and the figure, or nothing, goes to apply(), which
 * stores it and calls onUpdate on a change. inFlight_ prevents overlapping reads, and readAt_
 * spaces them.
 */
#include "battery/apple_battery_health.h"

#include "battery/process_runner.h"
#include "platform/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>

namespace {

constexpr qint64 kLowestFigure = 1;
constexpr qint64 kHighestFigure = 100;
constexpr int kMostDigits = 3;
constexpr qint64 kDecimalBase = 10;

bool isPlausibleFigure(qint64 figure) {
    return figure >= kLowestFigure && figure <= kHighestFigure;
}

// The digit value of a grapheme cluster made of one code point that has one; -1 otherwise.
int clusterDigitValue(const QString& cluster) {
    const QList<uint> codePoints = cluster.toUcs4();
    // A digit joined with a combining mark is one cluster of several code points and does not
    // count as a digit.
    if (codePoints.size() != 1) return -1;
    // Covers the digits of other scripts too: the Arabic-Indic eight gives 8.
    return QChar::digitValue(codePoints.front());
}

}  // namespace

AppleBatteryHealth& AppleBatteryHealth::shared() {
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static AppleBatteryHealth* const instance =
        new AppleBatteryHealth(Defaults::standard(), Clock::system(), &AppleBatteryHealth::runProfiler);
    return *instance;
}

AppleBatteryHealth::AppleBatteryHealth(Defaults defaults, const Clock& clock, ProfilerRun profiler)
    : defaults_(std::move(defaults)), clock_(clock), profiler_(std::move(profiler)) {
    // A missing entry becomes 0, which is below the plausible range, so the figure stays empty.
    const qint64 stored = defaults_.integer(kPercentKey).value_or(0);
    if (isPlausibleFigure(stored)) maximumCapacityPercent_ = stored;
    // Restored so that a restart within the interval does not run the profiler again.
    readAt_ = defaults_.date(kReadAtKey);
}

bool AppleBatteryHealth::isDue(std::optional<Date> readAt, Date now) {
    return !readAt || now.secondsSince(*readAt) >= kRefreshIntervalSeconds;
}

void AppleBatteryHealth::refreshIfDue(Date now) {
    if (inFlight_ || !isDue(readAt_, now)) return;
    inFlight_ = true;
    // The profiler takes seconds; it runs on the worker and touches no member there.
    queue_.run(
        this,
        [profiler = profiler_]() -> std::optional<qint64> {
            const auto output = profiler();
            return output ? parseMaximumCapacity(*output) : std::nullopt;
        },
        [this](std::optional<qint64> figure) { apply(figure); });
}

void AppleBatteryHealth::apply(std::optional<qint64> figure) {
    inFlight_ = false;
    // Stamped after a failed read too, so a failing profiler is asked again only after six hours.
    readAt_ = clock_.now();
    defaults_.setDate(kReadAtKey, *readAt_);
    // A failed read keeps the last known figure, and an unchanged one causes neither a write nor a
    // callback.
    if (!figure || figure == maximumCapacityPercent_) return;
    maximumCapacityPercent_ = figure;
    defaults_.setInteger(kPercentKey, *figure);
    // Called last, so a listener finds the new figure already in the member and in the defaults.
    if (onUpdate) onUpdate();
}

std::optional<QByteArray> AppleBatteryHealth::runProfiler() {
    return runProcess("/usr/sbin/system_profiler", {"SPPowerDataType", "-json"}, kProfilerTimeLimitSeconds);
}

std::optional<qint64> AppleBatteryHealth::parseMaximumCapacity(const QByteArray& output) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(output, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue list = document.object().value("SPPowerDataType");
    if (!list.isArray()) return std::nullopt;
    const QJsonArray elements = list.toArray();
    // The list must be one of objects, as the profiler writes it.
    for (const QJsonValue& element : elements) {
        if (!element.isObject()) return std::nullopt;
    }
    for (const QJsonValue& element : elements) {
        const QJsonValue health = element.toObject().value("sppower_battery_health_info");
        // Entries without health information are passed over, not treated as an error.
        if (!health.isObject()) continue;
        const QJsonValue capacity = health.toObject().value("sppower_battery_health_maximum_capacity");
        if (!capacity.isString()) continue;
        // "87%" gives 87. The first figure from 1 to 100 wins; text without one leaves the search
        // to the next entry.
        if (auto figure = percentFromDigits(capacity.toString(), kLowestFigure, kHighestFigure))
            return figure;
    }
    return std::nullopt;
}

std::optional<qint64> percentFromDigits(const QString& text, qint64 minimum, qint64 maximum) {
    QList<int> digits;
    // Walks whole grapheme clusters, so a base character and its marks are judged together.
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (clusters.toNextBoundary() != -1) {
        const qsizetype end = clusters.position();
        const int value = clusterDigitValue(text.mid(start, end - start));
        // Other characters are dropped wherever they stand, so a percent sign or a space before or
        // after the number does no harm.
        if (value >= 0) digits.append(value);
        start = end;
    }
    // The limit counts leading zeros too, so "0087" is refused; it also keeps the sum below from
    // overflowing.
    if (digits.isEmpty() || digits.size() > kMostDigits) return std::nullopt;
    qint64 number = 0;
    // For the digits 8 and 7: 0 * 10 + 8 = 8, then 8 * 10 + 7 = 87.
    for (const int digit : digits) number = number * kDecimalBase + digit;
    if (number < minimum || number > maximum) return std::nullopt;
    return number;
}
