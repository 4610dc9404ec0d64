#include "platform/atomic_file.h"

#include "file_access.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(AtomicFile, ReplacesTheFileWholeOrLeavesItAsItWas) {
    QTemporaryDir folder;
    const QString path = folder.filePath("store.json");
    ASSERT_TRUE(AtomicFile::write(path, "first"));
    EXPECT_EQ(readFile(path), "first");

    // The full disk cuts the new content short: that is a failure, and the old file stays.
    const QByteArray longer(400, 'x');
    bool written = true;
    {
        const FileSizeLimit fullDisk(100);
        written = AtomicFile::write(path, longer);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path), "first");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"store.json"}) << "no temporary file left";

    EXPECT_FALSE(AtomicFile::write(folder.filePath("missing/store.json"), "x")) << "no folder";
    ASSERT_TRUE(AtomicFile::write(path, longer));
    EXPECT_EQ(readFile(path), longer);
}

}  // namespace
