/*
 * Finds the applications that draw the most power by reading a process list and adding up the
 * processes of each application. start samples at once and then on a timer; a sample runs the
 * measurement on a worker queue and hands its list to publish, which stays silent when nothing has
 * changed. measure leads the rows of parseTop through the lookup of their application, the
 * summing, the floor and the cut to the maximum. pause keeps the last list, while stop replaces
 * it.
 */
#include "power/significant_energy.h"

#include "battery/energy_log.h"
#include "platform/platform.h"
#include "platform/process_owners.h"
#include "platform/process_power.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace {

const QString kQueueLabel = QStringLiteral("com.kestrin.energy");
const QString kSimulatorFolder = QStringLiteral("/CoreSimulator/");
const QString kSimulatorName = QStringLiteral("Simulator");
const QString kBundleSuffix = QStringLiteral(".app");
// The program's own display and executable names: neither it nor its helpers are listed.
const QStringList kOwnNames = {QStringLiteral("Brightwell"), QStringLiteral("Kestrin")};

}  // namespace

SignificantEnergy::SignificantEnergy(QObject* parent)
    : SignificantEnergy(
          [](qint64 ownPid, double floor, qsizetype maxApps) {
              return measure(ownPid, floor, maxApps, Platform::processPower(), Platform::processOwners());
          },
          Scheduler::main(), parent) {}

SignificantEnergy::SignificantEnergy(Measure measure, Scheduler& scheduler, QObject* parent)
    : QObject(parent), measure_(std::move(measure)), scheduler_(scheduler) {}

SignificantEnergy::~SignificantEnergy() = default;

void SignificantEnergy::start() {
    if (timer_) return;
    sample();
    timer_ = scheduler_.repeating(kIntervalSeconds, 0, this, [this] { sample(); });
    EnergyLog::topStart();
}

void SignificantEnergy::pause() {
    // Without a running timer there is nothing to end, so a second pause writes no stop line to
    // the energy log.
    if (!timer_) return;
    timer_.reset();
    EnergyLog::topStop();
}

void SignificantEnergy::stop(const QList<EnergyUser>& apps) {
    timer_.reset();
    apps_ = apps;
    // Announced even when the list equals the old one, unlike in publish.
    Q_EMIT appsChanged();
}

void SignificantEnergy::sample() {
    EnergyLog::topSample();
    // The queue (a thread) is made only once sampling is first wanted.
    if (!queue_) queue_ = std::make_unique<SerialQueue>(kQueueLabel);
    // Values only: the measurement never reads the sampler, and a result that comes back after the
    // sampler is gone is dropped by the queue.
    queue_->run(
        this,
        [measure = measure_, pid = QCoreApplication::applicationPid()] { return measure(pid, kFloor, kMaxApps); },
        [this](QList<EnergyUser> apps) { publish(apps); });
}

void SignificantEnergy::publish(const QList<EnergyUser>& apps) {
    // Equality includes the impact, so the same names with a new figure are still announced.
    if (apps == apps_) return;
    apps_ = apps;
    Q_EMIT appsChanged();
}

QList<EnergyUser> SignificantEnergy::measure(qint64 ownPid, double floor, qsizetype maxApps, ProcessPower& power,
                                             ProcessOwners& owners) {
    const std::optional<QByteArray> output = power.processList(ProcessPower::kTimeLimitSeconds);
    QString text;
    // Without output the text stays empty, which parses to no rows and ends in an empty list.
    if (output) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(*output);
        if (utf8.hasError()) text.clear();  // an undecodable output counts as empty
    }
    QList<EnergyUser> users;
    for (const Row& row : parseTop(text)) {
        // These cheap tests come before the lookups of path and owner. The power test is negated
        // so that a value that is not a number is skipped too.
        if (row.pid == ownPid || !(row.power > kLeastProcessPower)) continue;
        const std::optional<QString> path = owners.executablePath(row.pid);
        if (!path) continue;
        std::optional<QString> name = appName(*path);
        // The owner is asked only when the path itself names no application.
        if (!name) name = owners.owningApplication(row.pid);
        if (!name || kOwnNames.contains(*name)) continue;
        // Processes are merged by application name before the floor is applied: rows of 1.5 and
        // 0.8 sum to 2.3 and pass a floor of 2.0 that neither reaches alone.
        auto user = std::find_if(users.begin(), users.end(), [&](const EnergyUser& u) { return u.name == *name; });
        if (user == users.end()) {
            users.append({*name, *name, row.power});
        } else {
            user->impact += row.power;
        }
    }
    users.removeIf([floor](const EnergyUser& user) { return user.impact < floor; });
    std::stable_sort(users.begin(), users.end(),
                     [](const EnergyUser& a, const EnergyUser& b) { return a.impact > b.impact; });
    // A negative maximum counts as 0, since a list cannot be resized below that.
    if (users.size() > maxApps) users.resize(std::max<qsizetype>(0, maxApps));
    return users;
}

std::optional<QString> SignificantEnergy::appName(const QString& executablePath) {
    if (executablePath.contains(kSimulatorFolder)) return kSimulatorName;
    // The first match from the left wins: "/Applications/A.app/Contents/B.app/run" gives "A", so a
    // nested helper counts toward the application around it.
    for (const QString& component : executablePath.split('/', Qt::SkipEmptyParts)) {
        if (component.endsWith(kBundleSuffix)) return component.chopped(kBundleSuffix.size());
    }
    return std::nullopt;
}

QStringList SignificantEnergy::splitFields(const QString& line) {
    QStringList fields;
    QString field;
    for (const QChar c : line) {
        if (c == ' ' || c == '\t') {
            // A run of blanks adds no empty field, so the pid is still the first field when its
            // column is padded on the left.
            if (!field.isEmpty()) fields.append(field);
            field.clear();
        } else {
            field.append(c);
        }
    }
    if (!field.isEmpty()) fields.append(field);
    return fields;
}

QList<SignificantEnergy::Row> SignificantEnergy::parseTop(const QString& text) {
    const QStringList lines = text.split('\n');
    qsizetype header = -1;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString upper = lines[index].toUpper();
        // The search goes on to the last header, so of several samples in one output only the rows
        // after the newest header are read.
        if (upper.contains("PID") && upper.contains("POWER")) header = index;
    }
    QList<Row> rows;
    if (header < 0) return rows;
    for (qsizetype index = header + 1; index < lines.size(); ++index) {
        const QStringList fields = splitFields(lines[index]);
        if (fields.size() < 2) continue;
        bool pidOk = false;
        bool powerOk = false;
        // The whole field has to convert, so "12x" skips the line. Reading at 64 bits lets an
        // oversized pid be noticed below before it is narrowed.
        const qlonglong pid = fields[0].toLongLong(&pidOk, 10);
        const double power = fields[1].toDouble(&powerOk);
        // A pid outside the 32-bit range names no process.
        if (!pidOk || !powerOk || pid < std::numeric_limits<qint32>::min() || pid > std::numeric_limits<qint32>::max())
            continue;
        rows.append({static_cast<qint32>(pid), power});
    }
    return rows;
}
