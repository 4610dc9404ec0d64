/*
 * Runs the history store against temporary files: recording, same-day deduplication, reloading
 * from disk, and the handling of a file that does not parse. The battery reading comes from a
 * function given by the caller, so the checks do not depend on where it comes from. Without a
 * reading one check fails and the rest are left out, the damaged-file check among them.
 */
#include "battery/battery_reader.h"
#include "battery/history_store.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SelfTest {

namespace {

const QByteArray kCorruptBytes = "{ not valid json";

// The damaged file must be gone from its place and kept, byte for byte, under its set-aside name.
bool corruptFileSetAside(const QString& corruptPath) {
    if (QFileInfo::exists(corruptPath)) return false;
    const QFileInfo info(corruptPath);
    // completeBaseName drops just the last suffix, so "history.1.json" would be looked for as
    // "history.1.corrupt-".
    const QString prefix = info.completeBaseName() + ".corrupt-";
    for (const QFileInfo& entry : QDir(info.absolutePath()).entryInfoList(QDir::Files)) {
        if (!entry.fileName().startsWith(prefix)) continue;
        QFile copy(entry.absoluteFilePath());
        // Comparing the content keeps an empty or shortened copy from counting; the search then
        // goes on to the next entry.
        if (copy.open(QIODevice::ReadOnly) && copy.readAll() == kCorruptBytes) return true;
    }
    return false;
}

// Matches on the base name alone, which takes the file and its set-aside copies together. The base
// name must therefore be unique in its folder, as other files starting with it are deleted too.
void removeByPrefix(const QString& path) {
    const QFileInfo info(path);
    const QString prefix = info.completeBaseName();
    for (const QFileInfo& entry : QDir(info.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (entry.fileName().startsWith(prefix)) QFile::remove(entry.absoluteFilePath());
    }
}

void checkCorruptFile() {
    const QString corruptPath = temporaryFile("corrupt", ".json");
    QFile file(corruptPath);
    if (file.open(QIODevice::WriteOnly)) file.write(kCorruptBytes);
    // Closing flushes the buffered bytes, so the store below finds the whole damaged text.
    file.close();
    { HistoryStore store(corruptPath); }
    check("corrupt history file is quarantined, not wiped", corruptFileSetAside(corruptPath));
    removeByPrefix(corruptPath);
}

}  // namespace

void historyStoreChecks(const std::function<std::optional<BatterySnapshot>()>& readBattery) {
    const QString historyPath = temporaryFile("history", ".json");
    {
        HistoryStore store(historyPath);
        const std::optional<BatterySnapshot> reading = readBattery();
        if (!reading) {
            check("history can record", false, "no snapshot");
        } else {
            store.record(*reading);
            const qsizetype firstCount = store.samples().size();
            // The very same reading goes in twice, so its day cannot differ and the count must
            // stay put.
            store.record(*reading);
            const qsizetype secondCount = store.samples().size();
            check("history records a sample", firstCount != 0);
            check("history dedups same-day", secondCount == firstCount,
                  QString("%1 vs %2").arg(firstCount).arg(secondCount));

            // The first store is still alive here, so the samples must have reached the disk
            // during record, not in a destructor.
            HistoryStore reloaded(historyPath);
            const qsizetype reloadedCount = reloaded.samples().size();
            const qsizetype keptCount = store.samples().size();
            check("history persists to disk", reloadedCount == keptCount,
                  QString("%1 vs %2").arg(reloadedCount).arg(keptCount));
            checkCorruptFile();
        }
    }
    removeTemporaryFile(historyPath);
}

// The health history on a live reading of this machine's battery.
void testHistoryStore() {
    historyStoreChecks([] { return BatteryReader::read(); });
}

}  // namespace SelfTest
