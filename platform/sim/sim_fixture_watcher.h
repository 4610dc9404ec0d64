#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>

// Watches named files of a fixture folder and reports each one whose content changed (created,
// edited in place, replaced by a rename or removed). The files are looked at once the notices have
// been quiet for a moment, so an editor's truncate-then-write is one change, and a notice that left
// the content as it was reports nothing.
class SimFixtureWatcher : public QObject {
    Q_OBJECT

public:
    SimFixtureWatcher(const QString& folder, const QStringList& files, QObject* parent = nullptr);

    // Whether the folder is being watched (false when it does not exist).
    bool isWatching() const { return isWatching_; }

Q_SIGNALS:
    void fileChanged(const QString& file);

private:
    void check();
    void watchFiles();
    std::optional<QByteArray> fingerprint(const QString& file) const;

    QString folder_;
    QStringList files_;
    QFileSystemWatcher watcher_;
    QHash<QString, std::optional<QByteArray>> fingerprints_;
    QTimer settle_;
    bool isWatching_ = false;
};
