/*
 * Checks the self-test of the helper's descriptor by running it on bundles built for the purpose
 * and on this build's own. `SetUp` lays out a scratch bundle, `checkWith` writes a descriptor into
 * it, and `runChecks` runs the scenario and returns its results. Results collect in one list
 * shared by the process, so it is emptied around each run. One test uses a complete descriptor,
 * one uses none or an unreadable one, and one breaks a single entry at a time.
 */
#include "platform/app_bundle.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

#include "file_access.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

using SelfTest::CheckResult;

// In the order the checks are recorded; the test of a complete descriptor compares the whole list,
// so a new, renamed or moved check has to be changed here too.
const QStringList kHelperCheckNames = {
    "helper: LaunchDaemon plist ships in the bundle",
    "helper: plist filename matches HelperInfo.plistName",
    "helper: Label matches the Mach service name",
    "helper: MachServices publishes that same name",
    "helper: BundleProgram resolves to a real executable",
    "helper: app requirement pins the app identifier + team",
    "helper: helper requirement pins the helper identifier + team",
    "helper: the two requirements are not the same string",
    "helper: exposes versionWithReply:",
    "helper: exposes pingWithReply:",
};

const QByteArray kLabel = "<key>Label</key><string>app.brightwell.helper</string>";
const QByteArray kServices = "<key>MachServices</key><dict><key>app.brightwell.helper</key><true/></dict>";
const QByteArray kProgram = "<key>BundleProgram</key><string>kestrin-helper</string>";

// Clears the shared list first so that older results are not counted, copies it, and clears it
// again so that expected failures do not stay behind for other users of the list.
QList<CheckResult> runChecks(const QString& bundle) {
    SelfTest::results().clear();
    SelfTest::helperBundleChecks(bundle);
    const QList<CheckResult> results = SelfTest::results();
    SelfTest::results().clear();
    return results;
}

// A bundle with an executable helper and, unless `descriptor` is empty, a descriptor holding it.
class HelperBundle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        QDir().mkpath(scratch_.filePath("Library/LaunchDaemons"));
        writeFile(scratch_.filePath("kestrin-helper"), "#!/bin/sh\n");
        // The executable bit is what tells this file from `notes.txt`, which exists too but must
        // be refused as the program.
        setMode(scratch_.filePath("kestrin-helper"), 0755);
        writeFile(scratch_.filePath("notes.txt"), "text");
        setMode(scratch_.filePath("notes.txt"), 0644);
    }

    // Writes to the same path each time, so a later call replaces the earlier descriptor and a
    // loop can use one bundle for all its cases.
    QList<CheckResult> checkWith(const QByteArray& entries) {
        writeFile(scratch_.filePath("Library/LaunchDaemons/app.brightwell.helper.plist"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
                      "</dict></plist>\n");
        return runChecks(scratch_.path());
    }

    QTemporaryDir scratch_;
};

// The one check a descriptor breaks, by name; every other check passes.
void expectOnlyFailure(const QList<CheckResult>& results, const QString& name, const QString& detail) {
    // Without a usable descriptor only one result is recorded, so the count is checked first. A
    // failure here leaves only this function, and the caller goes on with its next case.
    ASSERT_EQ(results.size(), kHelperCheckNames.size());
    for (const CheckResult& result : results) {
        if (result.name == name) {
            EXPECT_FALSE(result.passed) << name.toStdString();
            EXPECT_EQ(result.detail, detail) << name.toStdString();
        } else {
            EXPECT_TRUE(result.passed) << result.name.toStdString() << ": " << result.detail.toStdString();
        }
    }
}

TEST_F(HelperBundle, AFaithfulDescriptorPassesAllTenChecks) {
    const QList<CheckResult> results = checkWith(kLabel + kServices + kProgram);
    QStringList names;
    for (const CheckResult& result : results) {
        names.append(result.name);
        EXPECT_TRUE(result.passed) << result.name.toStdString() << ": " << result.detail.toStdString();
    }
    EXPECT_EQ(names, kHelperCheckNames);
    EXPECT_EQ(results[1].detail, "app.brightwell.helper.plist");
    EXPECT_EQ(results[3].detail, "[\"app.brightwell.helper\"]");
    EXPECT_EQ(results[4].detail, "kestrin-helper");
}

TEST_F(HelperBundle, WithoutTheDescriptorOnlyItsAbsenceIsRecorded) {
    // `SetUp` makes the folder but no descriptor. The scenario then records that one failure and
    // skips the nine checks that would need its contents.
    const QList<CheckResult> results = runChecks(scratch_.path());
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0], (CheckResult{"helper: LaunchDaemon plist ships in the bundle", false,
                                       "expected Library/LaunchDaemons/app.brightwell.helper.plist"}));
    // A descriptor that is not a readable dictionary counts as absent.
    EXPECT_EQ(checkWith("<key>Extra</key><date>2025-01-01T00:00:00Z</date>").size(), 1);
}

TEST_F(HelperBundle, EachBrokenEntryFailsItsOwnCheck) {
    const QString services = "helper: MachServices publishes that same name";
    const QString program = "helper: BundleProgram resolves to a real executable";
    // The service must be present with the Boolean true; false or the text "true" fails although
    // the name is listed. The detail lists service names sorted, so b and a appear as a, b. The
    // outside path does lead to a real program: from a bundle at /tmp/x, ../x/../../bin/sh ends at
    // /bin/sh, so it is refused for leaving the bundle and not for being absent.
    const struct {
        const char* name;
        QByteArray entries;
        QString failing;
        QString detail;
    } cases[] = {
        {"service false",
         kLabel + kProgram + "<key>MachServices</key><dict><key>app.brightwell.helper</key><false/></dict>",
         services, "[\"app.brightwell.helper\"]"},
        {"service not a Boolean",
         kLabel + kProgram +
             "<key>MachServices</key><dict><key>app.brightwell.helper</key><string>true</string></dict>",
         services, "[\"app.brightwell.helper\"]"},
        {"another service",
         kLabel + kProgram + "<key>MachServices</key><dict><key>b</key><true/><key>a</key><true/></dict>",
         services, "[\"a\", \"b\"]"},
        {"no services", kLabel + kProgram, services, "[]"},
        {"program not executable", kLabel + kServices + "<key>BundleProgram</key><string>notes.txt</string>",
         program, "notes.txt"},
        {"program outside the bundle",
         kLabel + kServices + "<key>BundleProgram</key><string>../" +
             QDir(scratch_.path()).dirName().toUtf8() + "/../../bin/sh</string>",
         program, "../" + QDir(scratch_.path()).dirName() + "/../../bin/sh"},
        {"no program", kLabel + kServices, program, ""},
        {"no label", kServices + kProgram, "helper: Label matches the Mach service name", "nil"},
        {"another label", "<key>Label</key><string>app.brightwell</string>" + kServices + kProgram,
         "helper: Label matches the Mach service name", "app.brightwell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectOnlyFailure(checkWith(c.entries), c.failing, c.detail);
    }
}

// The scenario on this build's own bundle, as `kestrin --selftest` runs it.
TEST(HelperBundleOfThisBuild, PassesAllTenChecks) {
    const QList<CheckResult> results = runChecks(AppBundle::folder());
    // Stops with the folder's path when the count is wrong, as it is when the build placed no
    // descriptor there.
    ASSERT_EQ(results.size(), kHelperCheckNames.size()) << AppBundle::folder().toStdString();
    for (const CheckResult& result : results)
        EXPECT_TRUE(result.passed) << result.name.toStdString() << ": " << result.detail.toStdString();
}

}  // namespace
