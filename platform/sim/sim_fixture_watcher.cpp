#include "platform/sim/sim_fixture_watcher.h"

#include "platform/sim/sim_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

// Long enough for a writer to finish a small file, short enough to feel immediate.
constexpr int kSettleMilliseconds = 50;

}  // namespace

SimFixtureWatcher::SimFixtureWatcher(const QString& folder, const QStringList& files, QObject* parent)
    : QObject(parent), folder_(folder), files_(files) {
    for (const QString& file : files_) fingerprints_.insert(file, fingerprint(file));
    // The folder itself reports files replaced by a rename, which drop out of a file watch.
    isWatching_ = QDir(folder_).exists() && watcher_.addPath(folder_);
    watchFiles();
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &SimFixtureWatcher::check);
    // Every notice restarts the wait.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
}

void SimFixtureWatcher::watchFiles() {
    const QStringList watched = watcher_.files();
    for (const QString& file : files_) {
        const QString path = QDir(folder_).filePath(file);
        if (!watched.contains(path) && QFile::exists(path)) watcher_.addPath(path);
    }
}

void SimFixtureWatcher::check() {
    watchFiles();
    for (const QString& file : files_) {
        auto now = fingerprint(file);
        if (now == fingerprints_.value(file)) continue;
        fingerprints_.insert(file, std::move(now));
        Q_EMIT fileChanged(file);
    }
}

std::optional<QByteArray> SimFixtureWatcher::fingerprint(const QString& file) const {
    const auto bytes = SimFixture::readBytes(folder_, file);
    if (!bytes) return std::nullopt;
    return QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
}
