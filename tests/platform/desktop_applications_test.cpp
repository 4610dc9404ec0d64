#include "platform/linux/desktop_applications.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The user's applications folder comes before the system's: an entry the user copied and changed
// ("My Notes") stands in for the installed one of the same file ID ("Notes"), whichever reader
// looks it up. A folder that only the second one has is still found there.
class DesktopApplicationsFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        write("user/org.example.Notes.desktop", "[Desktop Entry]\nType=Application\nName=My Notes\n");
        write("system/org.example.Notes.desktop", "[Desktop Entry]\nType=Application\nName=Notes\n");
        write("system/org.example.Clock.desktop", "[Desktop Entry]\nType=Application\nName=Clock\n");
    }
    void write(const QString& name, const QByteArray& bytes) {
        const QString path = root.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList folders() const { return {root.filePath("user"), root.filePath("system")}; }

    QTemporaryDir root;
};

TEST_F(DesktopApplicationsFoldersTest, TheFirstFoldersEntryWinsForOneFileId) {
    const struct {
        const char* id;
        const char* name;
    } cases[] = {{"org.example.Notes", "My Notes"}, {"org.example.Clock", "Clock"}};
    for (const auto& c : cases) {
        const DesktopApplications::Membership byUnit{"unit", c.id, {}, std::nullopt};
        const auto entry = DesktopApplications::entryFor(byUnit, folders());
        ASSERT_TRUE(entry) << c.id;
        EXPECT_EQ(entry->entry.name({}), c.name) << c.id;
    }

    QStringList installed;
    for (const auto& located : DesktopApplications::installedEntries(folders()))
        installed.append(located.fileId + "=" + located.entry.name({}).value_or("?"));
    EXPECT_EQ(installed, QStringList({"org.example.Clock.desktop=Clock", "org.example.Notes.desktop=My Notes"}));
}

}  // namespace
