#include "platform/quarantine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const Date kMoment = Date::fromUnixSeconds(1772356500);  // 2026-03-01T09:15:00Z

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Quarantine, MovesTheFileAsideUnderItsStampedName) {
    QTemporaryDir folder;
    const QString path = folder.filePath("history.json");
    write(path, "{ not valid json");

    const auto aside = quarantineCorruptFile(path, kMoment);

    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(*aside, folder.filePath("history.corrupt-2026-03-01T09-15-00Z.json"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(read(*aside), "{ not valid json");
}

TEST(Quarantine, ATakenNameGetsACounterAndTheEarlierCopyIsKept) {
    QTemporaryDir folder;
    const QString path = folder.filePath("timeline.jsonl");
    const QString first = folder.filePath("timeline.corrupt-2026-03-01T09-15-00Z.json");
    write(first, "earlier");
    write(path, "second");

    const auto aside = quarantineCorruptFile(path, kMoment);

    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(*aside, folder.filePath("timeline.corrupt-2026-03-01T09-15-00Z-2.json"));
    EXPECT_EQ(read(first), "earlier");
    EXPECT_EQ(read(*aside), "second");
}

TEST(Quarantine, GivesNothingWhenTheFileCannotBeMoved) {
    QTemporaryDir folder;
    EXPECT_FALSE(quarantineCorruptFile(folder.filePath("missing.json"), kMoment).has_value());

    const QString path = folder.filePath("history.json");
    write(path, "damaged");
    const QString stem = folder.filePath("history.corrupt-2026-03-01T09-15-00Z");
    write(stem + ".json", "taken");
    for (int attempt = 2; attempt <= kQuarantineNameAttempts; ++attempt)
        write(stem + QString("-%1.json").arg(attempt), "taken");

    EXPECT_FALSE(quarantineCorruptFile(path, kMoment).has_value());
    EXPECT_EQ(read(path), "damaged");
}

}  // namespace
