/*
 * Checks how two helper registries turn what lies on disk into a HelperRegistration. The Linux
 * test builds a folder tree for each case, lets the case's own function add links or files to it,
 * and then asks a registry made on the tree's config and etc folders. The simulated registry is
 * made once and asked again after its JSON file has changed, so an answer kept from an earlier
 * read would fail. A mismatch prints the name of its case.
 */
#include "platform/linux/linux_helper_registry.h"
#include "platform/sim/sim_helper_registry.h"

#include "file_access.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

const QString kUnit = "app.brightwell.helper.socket";

// The socket unit enabled, installed, masked or left behind, in the user's configuration
// ("config/systemd/user"), the system's ("etc/systemd/user") or the installed units ("lib").
TEST(LinuxHelperRegistry, OnlyAnEnabledUnitCountsAsRegistered) {
    const struct {
        const char* name;
        std::function<void(const QString& root)> arrange;
        HelperRegistration registration;
    } cases[] = {
        {"installed only", [](const QString&) {}, HelperRegistration::NotRegistered},
        {"copied into the user's configuration, not enabled",
         [](const QString& root) { writeFile(root + "/config/systemd/user/" + kUnit, "[Socket]\n"); },
         HelperRegistration::NotRegistered},
        {"enabled for the user",
         [](const QString& root) {
             // QFile::link takes the target first and the path of the new link second.
             QFile::link(root + "/lib/" + kUnit, root + "/config/systemd/user/sockets.target.wants/" + kUnit);
         },
         HelperRegistration::Enabled},
        {"enabled for every user",
         [](const QString& root) {
             QFile::link(root + "/lib/" + kUnit, root + "/etc/systemd/user/sockets.target.wants/" + kUnit);
         },
         HelperRegistration::Enabled},
        {"link to a removed unit",
         [](const QString& root) {
             // Nothing creates gone.socket, so this link dangles: looking for the link's name
             // alone would wrongly give Enabled.
             QFile::link(root + "/lib/gone.socket",
                         root + "/config/systemd/user/sockets.target.wants/" + kUnit);
         },
         HelperRegistration::NotRegistered},
        {"enabled and masked",
         [](const QString& root) {
             QFile::link(root + "/lib/" + kUnit, root + "/config/systemd/user/sockets.target.wants/" + kUnit);
             // A unit name linked to /dev/null is systemd's mask. It lies in the system's folder
             // and the enabling link in the user's, so the mask has to win across folders.
             QFile::link("/dev/null", root + "/etc/systemd/user/" + kUnit);
         },
         HelperRegistration::NotRegistered},
        {"another unit enabled",
         [](const QString& root) {
             // The target is the right unit file but the link bears another unit's name: the name
             // in the wants folder counts, not where it leads.
             QFile::link(root + "/lib/" + kUnit,
                         root + "/config/systemd/user/sockets.target.wants/app.brightwell.other.socket");
         },
         HelperRegistration::NotRegistered},
    };
    for (const auto& c : cases) {
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString root = scratch.path();
        for (const char* folder :
             {"/lib", "/config/systemd/user/sockets.target.wants", "/etc/systemd/user/sockets.target.wants"})
            QDir().mkpath(root + folder);
        writeFile(root + "/lib/" + kUnit, "[Socket]\n");
        c.arrange(root);
        // The lib folder is not passed on; the registry can meet it only as the target of links.
        LinuxHelperRegistry registry(root + "/config", root + "/etc");
        EXPECT_EQ(registry.registration(), c.registration) << c.name;
    }
}

TEST(SimHelperRegistry, ReadsTheFixtureFlagAfreshAndNothingMeansNotRegistered) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SimHelperRegistry registry(folder.path());
    // A false "registered" outweighs "requiresApproval", and the text "yes" is not taken for true.
    const struct {
        const char* name;
        const char* file;  // nullptr: no file
        HelperRegistration registration;
    } cases[] = {
        {"no file", nullptr, HelperRegistration::NotRegistered},
        {"registered", R"({"registered": true})", HelperRegistration::Enabled},
        {"waiting for approval", R"({"registered": true, "requiresApproval": true})",
         HelperRegistration::RequiresApproval},
        {"not registered", R"({"registered": false, "requiresApproval": true})",
         HelperRegistration::NotRegistered},
        {"not a Boolean", R"({"registered": "yes"})", HelperRegistration::NotRegistered},
        {"malformed", "{", HelperRegistration::NotRegistered},
    };
    for (const auto& c : cases) {
        // Removed in each turn, so that the nullptr case really finds no file; in the first turn
        // there is nothing to remove, and the result is ignored.
        QFile::remove(folder.filePath("helper.json"));
        if (c.file) writeFile(folder.filePath("helper.json"), c.file);
        EXPECT_EQ(registry.registration(), c.registration) << c.name;
    }
}

}  // namespace
