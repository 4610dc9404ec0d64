#include "power/backup_watcher.h"

#include "platform/backup_status.h"
#include "platform/platform.h"
#include "platform/xml_property_list.h"
#include "power/keep_awake.h"
#include "power/wide_awake.h"

#include <QCoreApplication>

namespace {

std::optional<QByteArray> readPlatformStatus() {
    return Platform::backupStatus().read();
}

}  // namespace

BackupWatcher& BackupWatcher::shared() {
    static BackupWatcher* watcher = new BackupWatcher;
    return *watcher;
}

BackupWatcher::BackupWatcher(ReadStatus readStatus, QObject* parent)
    : QObject(parent), readStatus_(readStatus ? std::move(readStatus) : ReadStatus(&readPlatformStatus)) {}

BackupWatcher::~BackupWatcher() = default;

void BackupWatcher::bind(WideAwake* wideAwake, KeepAwake* keepAwake) {
    wideAwake_ = wideAwake;
    keepAwake_ = keepAwake;
}

void BackupWatcher::check(Date now) {
    if (!wideAwake_) return;
    // While the option is off nothing is read, unless a session a backup started must still end.
    if (!wideAwake_->duringBackup() && !wideAwake_->startedByBackup()) return;
    if (inFlight_) return;
    // A clock set back counts as too soon as well.
    if (lastCheck_ && now.secondsSince(*lastCheck_) < kCheckIntervalSeconds) return;
    inFlight_ = true;
    lastCheck_ = now;
    if (!queue_) queue_ = std::make_unique<SerialQueue>(QString::fromLatin1(kQueueLabel));
    queue_->run(
        this,
        [read = readStatus_]() -> std::optional<bool> {
            const auto bytes = read();
            return bytes ? parseRunning(*bytes) : std::nullopt;
        },
        [this](std::optional<bool> running) { finishCheck(running); });
}

void BackupWatcher::finishCheck(std::optional<bool> running) {
    inFlight_ = false;
    // No answer changes nothing; the next try comes a minute after this one started.
    if (!running || !wideAwake_) return;
    // Only a session that can start and end with no one present may follow a backup.
    const bool eligible = wideAwake_->mode() == WideAwake::Mode::automatic && !wideAwake_->needsSetup();
    const WideAwake::BackupOutcome outcome = wideAwake_->backupStateChanged(*running, eligible);
    // The two modes exclude each other: the screen-only mode ends whether or not the start worked.
    if (outcome == WideAwake::BackupOutcome::startAttempted && keepAwake_) keepAwake_->stop();
}

void BackupWatcher::waitForCheck() {
    if (!queue_) return;
    queue_->waitUntilIdle();
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

std::optional<bool> BackupWatcher::parseRunning(const QByteArray& bytes) {
    const auto document = XmlPropertyList::parse(bytes);
    if (!document) return std::nullopt;
    const PropertyDictionary* top = document->asDictionary();
    if (!top) return std::nullopt;
    const PropertyValue* running = findProperty(*top, QStringLiteral("Running"));
    if (!running) return std::nullopt;
    if (const auto flag = running->asBoolean()) return *flag;
    if (const auto number = running->asSignedInteger()) return *number != 0;
    if (const auto number = running->asUnsignedInteger()) return *number != 0;
    return std::nullopt;
}
