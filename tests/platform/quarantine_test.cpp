/*
 * Checks how a damaged file is moved aside under a name built from its own stem and a time stamp.
 * Each test works in its own temporary folder and passes a fixed moment, so the resulting names
 * can be compared exactly. Together they cover the plain move, a name already taken, and a move
 * that cannot be done.
 */
#include "platform/quarantine.h"
#include "file_access.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The stamp in the file name writes the colons of the time as hyphens, so 09:15:00 becomes
// 09-15-00.
const Date kMoment = Date::fromUnixSeconds(1772356500);  // 2026-03-01T09:15:00Z

TEST(Quarantine, MovesTheFileAsideUnderItsStampedName) {
    QTemporaryDir folder;
    const QString path = folder.filePath("history.json");
    ASSERT_TRUE(writeFile(path, "{ not valid json"));

    const auto aside = quarantineCorruptFile(path, kMoment);

    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(*aside, folder.filePath("history.corrupt-2026-03-01T09-15-00Z.json"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(readFile(*aside), "{ not valid json");
}

TEST(Quarantine, ATakenNameGetsACounterAndTheEarlierCopyIsKept) {
    QTemporaryDir folder;
    const QString path = folder.filePath("timeline.jsonl");
    // The copy ends in .json although the source ends in .jsonl.
    const QString first = folder.filePath("timeline.corrupt-2026-03-01T09-15-00Z.json");
    ASSERT_TRUE(writeFile(first, "earlier"));
    ASSERT_TRUE(writeFile(path, "second"));

    const auto aside = quarantineCorruptFile(path, kMoment);

    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(*aside, folder.filePath("timeline.corrupt-2026-03-01T09-15-00Z-2.json"));
    EXPECT_EQ(readFile(first), "earlier");
    EXPECT_EQ(readFile(*aside), "second");
}

TEST(Quarantine, GivesNothingWhenTheFileCannotBeMoved) {
    QTemporaryDir folder;
    EXPECT_FALSE(quarantineCorruptFile(folder.filePath("missing.json"), kMoment).has_value());

    const QString path = folder.filePath("history.json");
    ASSERT_TRUE(writeFile(path, "damaged"));
    const QString stem = folder.filePath("history.corrupt-2026-03-01T09-15-00Z");
    ASSERT_TRUE(writeFile(stem + ".json", "taken"));
    // The first name has no number and the counter starts at 2, so this loop together with the
    // file above takes each name up to the limit.
    for (int attempt = 2; attempt <= kQuarantineNameAttempts; ++attempt)
        ASSERT_TRUE(writeFile(stem + QString("-%1.json").arg(attempt), "taken"));

    EXPECT_FALSE(quarantineCorruptFile(path, kMoment).has_value());
    EXPECT_EQ(readFile(path), "damaged");
}

}  // namespace
