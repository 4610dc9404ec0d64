/*
 * Runs the scenarios and turns the checks they record into a report and an exit status. check()
 * and skip() append to two process-wide lists without a lock, so they belong on one thread.
 * runScenarios() calls all bodies before it writes the first result, while info() lines come out
 * as they happen. run() picks this or the device soak and ends the process either way. The
 * remaining functions give scenarios fixed readings, temporary file names and settings suites of
 * their own.
 */
#include "tools/selftest/self_test.h"

#include "battery/rounding.h"
#include "platform/outside_text.h"
#include "tools/selftest/self_test_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace SelfTest {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Flushed after each line, so the lines already printed survive if a scenario crashes.
void printLine(const QString& line) {
    const QByteArray bytes = (line + "\n").toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// Parses a whole word as a decimal number in the C locale, with no leading white space.
std::optional<double> parseMinutes(const QString& word) {
    // The number parser skips surrounding white space, so a leading space is refused beforehand;
    // front() in turn needs a word that is not empty.
    if (word.isEmpty() || word.front().isSpace()) return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(word, &ok);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

QList<CheckResult>& results() {
    static QList<CheckResult> list;
    return list;
}

void check(const QString& name, bool passed, const QString& detail) {
    results().append({name, passed, detail});
}

QList<Skipped>& skipped() {
    static QList<Skipped> list;
    return list;
}

// A skipped check counts neither in the summary nor in the exit status.
void skip(const QString& checks, const QString& reason) {
    skipped().append({checks, reason});
}

QString skippedLine(const QList<Skipped>& list) {
    if (list.isEmpty()) return {};
    QStringList parts;
    for (const Skipped& entry : list) parts.append(entry.checks + " (" + entry.reason + ")");
    return "Not checked, this machine has no such facility: " + parts.join("; ");
}

void info(const QString& text) {
    printLine("[info] " + OutsideText::oneLine(text));
}

void print(const QString& line) {
    printLine(line);
}

// The nested loop delivers events, so objects may change during the call. The delay is cut to
// whole milliseconds: 0.25 s gives 250, anything under 0.001 s gives 0.
void waitOnMainLoop(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

std::optional<double> deviceSoakMinutes(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf("--devicesoak");
    if (at < 0) return std::nullopt;
    // "--devicesoak 2.5" gives 2.5; the option as the last word, or followed by a word that is not
    // a number, gives the default.
    if (at + 1 < arguments.size()) {
        if (auto minutes = parseMinutes(arguments[at + 1])) return minutes;
    }
    return kDefaultSoakMinutes;
}

QString resultLine(const CheckResult& result) {
    // Names and details may carry what the machine reports (supply names, serials): one line each.
    QString line = (result.passed ? "[PASS] " : "[FAIL] ") + OutsideText::oneLine(result.name);
    if (!result.detail.isEmpty()) line += QString::fromUtf8("  — ") + OutsideText::oneLine(result.detail);
    return line;
}

// Three checks with one failure give "=== 2/3 passed ==="; an empty list gives 0/0 and exit status
// 0.
QString summaryLine(const QList<CheckResult>& list) {
    qsizetype failed = 0;
    for (const CheckResult& result : list) failed += result.passed ? 0 : 1;
    return QString("=== %1/%2 passed ===").arg(list.size() - failed).arg(list.size());
}

int exitStatus(const QList<CheckResult>& list) {
    for (const CheckResult& result : list) {
        if (!result.passed) return 1;
    }
    return 0;
}

int runScenarios(const QList<Scenario>& list, const std::function<void(const QString& line)>& out) {
    out("=== Kestrin self-test ===");
    for (const Scenario& scenario : list) {
        // Calling an empty std::function would throw, hence the test.
        if (scenario.body) scenario.body();
    }
    // Reads the process-wide list, not only what this call added, so a second run in the same
    // process would report the first one's checks again.
    for (const CheckResult& result : results()) out(resultLine(result));
    out(summaryLine(results()));
    return exitStatus(results());
}

void run() {
    if (auto minutes = deviceSoakMinutes(QCoreApplication::arguments())) {
        runDeviceSoak(*minutes);
        std::exit(0);
    }
    const int status = runScenarios(scenarios(), printLine);
    std::fflush(stdout);
    // Goes to standard error, which keeps the report on standard output free of it.
    if (const QString line = skippedLine(skipped()); !line.isEmpty())
        std::fputs((line + "\n").toUtf8().constData(), stderr);
    std::exit(status);
}

// The values agree with each other: 3900 of 7800 mAh is the 50 %. Change them together.
BatterySnapshot fixtureSnapshot() {
    BatterySnapshot snapshot;
    snapshot.timestamp = Date::now();
    snapshot.percent = 50;
    snapshot.designCapacitymAh = 8000;
    snapshot.currentMaxCapacitymAh = 7800;
    snapshot.nominalCapacitymAh = 0;
    snapshot.currentChargemAh = 3900;
    snapshot.cycleCount = 100;
    snapshot.serial = "TEST";
    snapshot.gaugeName = "test";
    snapshot.temperatureC = 25.0;
    snapshot.voltageV = 12.0;
    snapshot.amperageA = -1.0;
    return snapshot;
}

// The values 100, 99, 98.5 give samples two days ago, yesterday and now, with cycle counts 400,
// 402, 404. The last has a health of 99 but a capacity of 4925, as capacity comes from the
// unrounded value. No values give an empty list.
QList<HealthSample> makeHealthHistory(const QList<double>& healthValues,
                                      std::function<qint64(int index)> cycleCount) {
    constexpr qint64 kFirstCycleCount = 400;
    constexpr qint64 kCyclesPerDay = 2;
    constexpr double kDesignmAhPerPercent = 50.0;
    QList<HealthSample> samples;
    const Date now = Date::now();
    const auto count = static_cast<int>(healthValues.size());
    const Date first = now.addingSeconds(-(count - 1) * kSecondsPerDay);
    for (int i = 0; i < count; ++i) {
        HealthSample sample;
        sample.date = first.addingSeconds(i * kSecondsPerDay);
        sample.healthPercent = roundHalfAwayFromZero(healthValues[i]);
        sample.cycleCount = cycleCount ? cycleCount(i) : kFirstCycleCount + kCyclesPerDay * i;
        sample.maxCapacitymAh = roundHalfAwayFromZero(healthValues[i] * kDesignmAhPerPercent);
        samples.append(sample);
    }
    return samples;
}

void removeTemporaryFile(const QString& path) {
    QFile::remove(path);
}

// Only makes the name; the file is the caller's to create and remove.
QString temporaryFile(const QString& area, const QString& extension) {
    return QDir::tempPath() + "/bwl-selftest-" + area + "-" + SelfTestText::uuid() + extension;
}

Defaults openFixedSuite(const QString& name) {
    Defaults suite = Defaults::suite(name);
    suite.removePersistentDomain();
    return suite;
}

// Not emptied, since a fresh UUID leaves no earlier values under the name.
Defaults openUniqueSuite(const QString& prefix) {
    return Defaults::suite(prefix + SelfTestText::uuid());
}

}  // namespace SelfTest
