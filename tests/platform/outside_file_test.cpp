/*
 * Checks that files named by other processes are read only when they are regular files, and that a
 * FIFO is not even opened. Opening a FIFO for reading normally blocks until a writer appears, so a
 * reader that opens first and looks afterwards could hang. Inotify watches are therefore set
 * before the readers run and queried after them. A watch on a regular file serves as the control,
 * proving that a reader's open is noticed.
 */
#include "platform/outside_file.h"

#include "file_access.h"
#include "platform/linux/desktop_applications.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every open of the file at `path` from now on, as the kernel reports it (inotify's IN_OPEN): an
// open that is refused a moment later still counts, which comparing results alone cannot see.
class OpenWatch {
public:
    explicit OpenWatch(const QString& path) : inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // The descriptor test comes first, so a failed inotify_init1 leaves watching_ false
        // without a second call.
        watching_ = inotify_ >= 0 && ::inotify_add_watch(inotify_, QFile::encodeName(path).constData(), IN_OPEN) >= 0;
    }
    ~OpenWatch() {
        if (inotify_ >= 0) ::close(inotify_);
    }
    // A copy would close the same descriptor a second time.
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool watching() const { return watching_; }
    // Drains the queued events and remembers the result, so a later call still returns true when
    // the queue is empty. The descriptor is non-blocking, so the loop ends once nothing is left
    // instead of waiting.
    bool opened() {
        // The kernel writes inotify_event structures into this buffer, hence the alignment.
        alignas(inotify_event) char events[4096];
        while (::read(inotify_, events, sizeof events) > 0) opened_ = true;
        return opened_;
    }

private:
    int inotify_;
    bool watching_ = false;
    bool opened_ = false;
};

// A FIFO at `path` whose every open is seen.
class WatchedFifo {
public:
    // Members are initialised in declaration order, so made_ must stay ahead of watch_: the FIFO
    // has to exist before a watch can be added to it.
    explicit WatchedFifo(const QString& path)
        : made_(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0), watch_(path) {}

    bool made() const { return made_ && watch_.watching(); }
    bool opened() { return watch_.opened(); }

private:
    bool made_;
    OpenWatch watch_;
};

class OutsideFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
};

TEST_F(OutsideFileTest, ReadsOnlyRegularFilesUpToTheLimit) {
    ASSERT_TRUE(writeFile(path("entry.desktop"), "[Desktop Entry]\nName=Notes\n"));
    QDir(folder.path()).mkdir("folder.desktop");
    QFile::link(path("entry.desktop"), path("link.desktop"));
    WatchedFifo fifo(path("fifo.desktop"));
    ASSERT_TRUE(fifo.made());
    // The watch is on the inode, so an open through this link counts as well.
    QFile::link(path("fifo.desktop"), path("fifo-link.desktop"));
    OpenWatch regular(path("entry.desktop"));  // the control: the watch sees a reader's open
    ASSERT_TRUE(regular.watching());
    // The limit cuts instead of refusing: with 5, the first five bytes come back, "[Desk".
    const struct {
        const char* name;
        QString path;
        qint64 limit;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {"a regular file", path("entry.desktop"), 1024, "[Desktop Entry]\nName=Notes\n"},
        {"cut at the limit", path("entry.desktop"), 5, "[Desk"},
        {"a link to a regular file", path("link.desktop"), 1024, "[Desktop Entry]\nName=Notes\n"},
        {"a FIFO", path("fifo.desktop"), 1024, std::nullopt},
        {"a link to a FIFO", path("fifo-link.desktop"), 1024, std::nullopt},
        {"a folder", path("folder.desktop"), 1024, std::nullopt},
        {"a device", "/dev/zero", 1024, std::nullopt},
        {"nothing there", path("none.desktop"), 1024, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(OutsideFile::read(c.path, c.limit), c.bytes) << c.name;
    EXPECT_TRUE(regular.opened()) << "the regular file's reads were not seen";
    EXPECT_FALSE(fifo.opened()) << "the FIFO was opened";
}

// Every reader of files another process names: its launched desktop file, the installed entry its
// unit names, the lists of default applications, and /proc itself (an environment file).
TEST_F(OutsideFileTest, DesktopEntriesAndListsThatAreFifosAreNeverOpened) {
    QDir(folder.path()).mkpath("applications");
    QDir(folder.path()).mkpath("proc/42");
    WatchedFifo launched(path("applications/launched.desktop"));
    WatchedFifo installed(path("applications/org.example.Notes.desktop"));
    WatchedFifo list(path("mimeapps.list"));
    WatchedFifo environ(path("proc/42/environ"));
    // Without this check a FIFO that was never made would pass the final expectations, as there
    // would be nothing to open.
    ASSERT_TRUE(launched.made() && installed.made() && list.made() && environ.made());

    DesktopApplications::Membership byFile{"desktop", {}, path("applications/launched.desktop"), std::nullopt};
    EXPECT_FALSE(DesktopApplications::entryFor(byFile, {path("applications")}));
    DesktopApplications::Membership byUnit{"unit", "org.example.Notes", {}, std::nullopt};
    EXPECT_FALSE(DesktopApplications::entryFor(byUnit, {path("applications")}));
    EXPECT_FALSE(DesktopApplications::folderHandler({path("mimeapps.list")}, {path("applications")}));
    EXPECT_TRUE(DesktopApplications::environment(path("proc"), 42).isEmpty());

    EXPECT_FALSE(launched.opened()) << "the launched desktop file";
    EXPECT_FALSE(installed.opened()) << "the installed desktop file";
    EXPECT_FALSE(list.opened()) << "the list of default applications";
    EXPECT_FALSE(environ.opened()) << "the process's environment";
}

TEST_F(OutsideFileTest, AnIconFileIsAPictureOnlyWhenItIsARegularFile) {
    ASSERT_TRUE(writeFile(
        path("icon.svg"),
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="8"><rect width="16" height="8"/></svg>)"));
    WatchedFifo fifo(path("fifo.svg"));
    ASSERT_TRUE(fifo.made());
    // The 16 by 8 drawing is scaled by 8: the width reaches the 128 asked for and the height
    // follows to 64.
    EXPECT_EQ(OutsideFile::image(path("icon.svg"), 128).size(), QSize(128, 64)) << "a drawing at the size asked";
    EXPECT_TRUE(OutsideFile::image(path("fifo.svg"), 128).isNull());
    EXPECT_TRUE(OutsideFile::image(path("none.svg"), 128).isNull());
    EXPECT_FALSE(fifo.opened());
}

}  // namespace
