/*
 * Builds a small bundle in a temporary folder and checks which paths count as executables inside
 * it, then checks the path composed for the helper's descriptor.
 */
#include "platform/app_bundle.h"

#include "file_access.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A bundle with an executable, a plain file, a folder and links in and out of it, beside an
// executable outside it.
TEST(AppBundle, HoldsOnlyExecutableFilesInsideItself) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString bundle = scratch.filePath("bundle");
    ASSERT_TRUE(QDir().mkpath(bundle + "/sub/folder"));
    writeFile(bundle + "/kestrin-helper", "#!/bin/sh\n");
    // Modes are set explicitly because they decide the answer: the helper at 0755 is accepted, the
    // notes at 0644 are not.
    setMode(bundle + "/kestrin-helper", 0755);
    writeFile(bundle + "/notes.txt", "text");
    setMode(bundle + "/notes.txt", 0644);
    writeFile(scratch.filePath("outside"), "#!/bin/sh\n");
    setMode(scratch.filePath("outside"), 0755);
    // Both links lie inside the bundle and lead to a 0755 file, so only where the target lies
    // tells them apart.
    QFile::link(bundle + "/kestrin-helper", bundle + "/sub/inner-link");
    QFile::link(scratch.filePath("outside"), bundle + "/outer-link");

    // A ".." is no reason to refuse by itself: "sub/../kestrin-helper" ends inside the bundle and
    // holds, while "../outside" names an existing executable and fails for its place alone.
    const struct {
        const char* relative;
        bool holds;
    } cases[] = {
        {"kestrin-helper", true}, {"sub/../kestrin-helper", true},
        {"sub/inner-link", true}, {"./kestrin-helper", true},
        {"notes.txt", false},     {"sub/folder", false},
        {"missing", false},       {"", false},
        {"../outside", false},    {"outer-link", false},
        {"/bin/sh", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppBundle::holdsExecutable(bundle, c.relative), c.holds) << c.relative;
    EXPECT_FALSE(AppBundle::holdsExecutable(scratch.filePath("no-bundle"), "kestrin-helper"));
}

TEST(AppBundle, TheDescriptorLiesUnderLibraryLaunchDaemons) {
    EXPECT_EQ(AppBundle::helperDescriptorPath("/opt/k/libexec/kestrin"),
              "/opt/k/libexec/kestrin/Library/LaunchDaemons/app.brightwell.helper.plist");
}

}  // namespace
