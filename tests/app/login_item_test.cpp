/*
 * Checks how the autostart entry is built, read and switched. The AutostartEntry tests work on
 * text alone: the installed desktop file, the quoting of the program path, and the status read
 * from an entry's contents. The LoginItem tests go through real files in a temporary folder, where
 * the file itself is the on/off state: turning on writes it, turning off removes it, and a new
 * object over the same entry finds the same answer.
 */
#include "app/login_item.h"

#include "test_paths.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Status = AutostartEntry::Status;

// A missing or unreadable file gives an empty string, so the caller's own text checks fail instead
// of this helper.
QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// ASSERT_TRUE needs a function returning void and leaves only this helper, so a caller runs on
// after a failed open. The text is flushed when the QFile closes on return, before the caller
// reads the path.
void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// The desktop names the program's windows after the installed entry of its desktop entry ID.
TEST(AutostartEntryTest, TheInstalledEntryCarriesTheProgramsDesktopId) {
    const QString text = readFile(testpaths::sourceDir() + "/resources/applications/" +
                                  AutostartEntry::kDesktopId + ".desktop");
    EXPECT_EQ(QString(AutostartEntry::kDesktopId) + ".desktop", AutostartEntry::kFileName);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    for (const char* line : {"\nName=Brightwell\n", "\nExec=kestrin\n", "\nType=Application\n"})
        EXPECT_TRUE(text.contains(line)) << line;
}

TEST(AutostartEntryTest, ExecQuotesTheProgramPath) {
    struct Case {
        const char* name;
        QString path;
        QString expected;
    };
    // Two layers of escaping apply, since a desktop file first unescapes the string value and then
    // the quoted argument. A dollar therefore gets two backslashes in the file, and one backslash
    // becomes four. A percent sign is doubled because a single one starts a field code, while a
    // newline needs only the string layer and becomes a backslash and an n.
    const Case cases[] = {
        {"plain", "/usr/bin/kestrin", "\"/usr/bin/kestrin\""},
        {"space and percent", "/opt/My Apps/100% kestrin", "\"/opt/My Apps/100%% kestrin\""},
        {"double quote", "/opt/a\"b/kestrin", "\"/opt/a\\\\\"b/kestrin\""},
        {"backslash", "/opt/a\\b/kestrin", "\"/opt/a\\\\\\\\b/kestrin\""},
        {"dollar", "/opt/$HOME/kestrin", "\"/opt/\\\\$HOME/kestrin\""},
        {"backtick", "/opt/`id`/kestrin", "\"/opt/\\\\`id\\\\`/kestrin\""},
        {"field code look-alike", "/opt/%u/kestrin", "\"/opt/%%u/kestrin\""},
        {"newline", "/opt/a\nb/kestrin", "\"/opt/a\\nb/kestrin\""},
    };
    for (const Case& c : cases) EXPECT_EQ(AutostartEntry::execValue(c.path), c.expected) << c.name;
}

TEST(AutostartEntryTest, StatusFollowsTheEntryGroup) {
    struct Case {
        const char* name;
        QString text;
        Status expected;
    };
    // Ends in a newline so that each case can append whole lines, which stay in the entry group
    // until another group header follows.
    const QString head = "[Desktop Entry]\nType=Application\nExec=\"/usr/bin/kestrin\"\n";
    const Case cases[] = {
        {"plain entry", head, Status::enabled},
        {"hidden", head + "Hidden=true\n", Status::disabled},
        {"hidden with spaces", head + "Hidden = true\n", Status::disabled},
        {"not hidden", head + "Hidden=false\n", Status::enabled},
        {"switched off in the session settings", head + "X-GNOME-Autostart-enabled=false\n",
         Status::disabled},
        {"hidden in another group only", head + "[Desktop Action x]\nHidden=true\n", Status::enabled},
        {"no entry group", "Type=Application\nExec=kestrin\n", Status::disabled},
        {"empty file", "", Status::disabled},
    };
    for (const Case& c : cases) EXPECT_EQ(AutostartEntry::statusOfText(c.text), c.expected) << c.name;
}

TEST(LoginItemTest, TurningOnWritesAQuotedEntryAndTurningOffRemovesIt) {
    QTemporaryDir scratch;
    const QString folder = scratch.path() + "/autostart";
    const QString program = "/opt/My Apps/100% kestrin";
    const AutostartEntry entry(folder, program);

    // The autostart folder does not exist yet, so this starts as disabled, and turning it on has
    // to create the folder as well as the file.
    LoginItem item(entry);
    EXPECT_FALSE(item.enabled());
    int changes = 0;
    QObject::connect(&item, &LoginItem::enabledChanged, [&] { ++changes; });

    EXPECT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.enabled());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(entry.filePath(), folder + "/app.brightwell.desktop");
    const QString text = readFile(entry.filePath());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nExec=\"/opt/My Apps/100%% kestrin\"\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(LoginItem(entry).enabled()) << "a new object reads the same state";

    EXPECT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(item.enabled());
    EXPECT_FALSE(QFile::exists(entry.filePath()));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(item.setEnabled(false)) << "removing what is not there succeeds";
}

TEST(LoginItemTest, AnEnabledEntryIsLeftAloneAndAHiddenOneIsWrittenAgain) {
    QTemporaryDir scratch;
    const AutostartEntry entry(scratch.path(), "/usr/bin/kestrin");
    // The extra comment line makes the file differ from the generated text, so a needless rewrite
    // would show up in the comparison below.
    const QString ownEdit = AutostartEntry::entryText("/usr/bin/kestrin") + "# the user's own line\n";
    writeFile(entry.filePath(), ownEdit);

    LoginItem item(entry);
    EXPECT_TRUE(item.enabled());
    EXPECT_TRUE(item.setEnabled(true));
    EXPECT_EQ(readFile(entry.filePath()), ownEdit) << "turning on an enabled entry registers nothing";

    writeFile(entry.filePath(), ownEdit + "Hidden=true\n");
    LoginItem hidden(entry);
    EXPECT_FALSE(hidden.enabled());
    EXPECT_TRUE(hidden.setEnabled(true));
    EXPECT_TRUE(hidden.enabled());
    // Writing again replaces the whole file: the Hidden line goes, and so does the user's own
    // line.
    EXPECT_EQ(readFile(entry.filePath()), AutostartEntry::entryText("/usr/bin/kestrin"));
}

TEST(LoginItemTest, AFailedWriteReportsFailureAndShowsTheRealState) {
    QTemporaryDir scratch;
    // A file where the autostart folder should be: nothing can be written inside it.
    const QString blocked = scratch.path() + "/autostart";
    writeFile(blocked, "not a folder");
    LoginItem item(AutostartEntry(blocked, "/usr/bin/kestrin"));
    EXPECT_FALSE(item.setEnabled(true));
    EXPECT_FALSE(item.enabled());
}

}  // namespace
