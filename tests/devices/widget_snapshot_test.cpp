/*
 * Pins the JSON form of a widget snapshot and the handling of the file that holds it. The first
 * tests round-trip a snapshot and feed malformed JSON to a parser that gives a whole snapshot or
 * nothing. The rest write and read through a container folder named by KESTRIN_GROUP_DIR, or under
 * XDG_DATA_HOME when that is unset. The container tests set up links, other owners and open modes,
 * then check both the result and the state of the folders afterwards. ScopedEnvironment puts the
 * variables back, so one test's settings do not reach the next.
 */
#include "widgetdata/widget_snapshot.h"
#include "widgetdata/widget_snapshot_file.h"

#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A moment a quarter of a second after a whole second, as the file must keep it.
const Date kSeen = Date::fromUnixSeconds(1781000000.25);

// Mixes present and absent optionals: minutesToEmpty is unset, minutesToFull is 47 and the health
// is 0, which must not be taken for unset. Quarters of a second are exact in binary, so the times
// can be compared for equality.
WidgetSnapshot fullSnapshot() {
    WidgetSnapshot snapshot;
    snapshot.written = Date::fromUnixSeconds(1781000100.75);
    snapshot.mac = WidgetSnapshot::Mac{64, true, true, std::nullopt, 47, 0};
    snapshot.devices = {{"p", "Ada’s iPhone", "iPhone", "iphone.gen3", 15, false, kSeen},
                        {"airpods:Pods", "Pods", "airPods", "airpods.pro", 80, true, kSeen.addingSeconds(-60)}};
    return snapshot;
}

// Sets an environment variable for a scope, or removes it; puts the old value back.
class ScopedEnvironment {
public:
    // The old state is read in the initializer list, before the body changes the variable.
    ScopedEnvironment(const char* name, std::optional<QByteArray> value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        // nullopt removes the variable, while an empty value leaves it set. The two differ for
        // KESTRIN_GROUP_DIR: unset selects the default folder, empty means no container.
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    // had_ tells a variable that was set but empty from one that was not set; qgetenv gives an
    // empty array for both.
    ~ScopedEnvironment() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

private:
    // Kept as a pointer and not copied, so the name must outlive the object; the callers pass
    // literals.
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST(WidgetSnapshot, RoundTripKeepsFractionsAndLeavesOutAbsentOptionals) {
    const WidgetSnapshot snapshot = fullSnapshot();
    const QByteArray json = snapshot.toJson();
    EXPECT_FALSE(json.contains('\n')) << "compact";
    const QJsonObject mac = QJsonDocument::fromJson(json).object().value("mac").toObject();
    EXPECT_EQ(mac.value("healthPercent"), QJsonValue(0)) << "a health of 0 is written";
    EXPECT_FALSE(mac.contains("minutesToEmpty")) << "absent, not null";
    EXPECT_EQ(WidgetSnapshot::fromJson(json), snapshot);
    EXPECT_EQ(WidgetSnapshot::fromJson(json)->devices.first().seen.unixSeconds(), 1781000000.25);

    WidgetSnapshot bare = snapshot;
    bare.mac.reset();
    bare.devices.clear();
    const QByteArray bareJson = bare.toJson();
    // mac is left out when absent, but devices is a required key, so an empty list is still
    // written and the result can be read back.
    EXPECT_FALSE(bareJson.contains("\"mac\"")) << bareJson.constData();
    EXPECT_TRUE(bareJson.contains("\"devices\":[]")) << bareJson.constData();
    EXPECT_EQ(WidgetSnapshot::fromJson(bareJson), bare);
}

TEST(WidgetSnapshot, ReadsStrictlyAndNeverInPart) {
    const QByteArray device = R"({"id":"p","name":"P","kind":"iPhone","symbol":"iphone","percent":15,"charging":false,"seen":1781000000.25})";
    // rest is spliced in after the device list, inside the root object, so it must start with a
    // comma unless it is empty.
    const auto withDevice = [&device](const char* rest) { return QByteArray(R"({"written":1.5,"devices":[)") + device + "]" + rest + "}"; };
    struct Case {
        const char* name;
        QByteArray json;
        bool reads;
    } const cases[] = {
        {"plain", withDevice(""), true},
        {"an unknown key", withDevice(R"(,"future":{"x":1})"), true},
        {"null optionals", withDevice(R"(,"mac":{"percent":5,"charging":false,"plugged":false,"minutesToFull":null})"), true},
        {"a null mac", withDevice(R"(,"mac":null)"), true},
        {"no devices", R"({"written":1.5})", false},
        {"no written", R"({"devices":[]})", false},
        {"a device without seen", R"({"written":1.5,"devices":[{"id":"p","name":"P","kind":"iPhone","symbol":"s","percent":1,"charging":false}]})", false},
        {"a percent with a fraction", QByteArray(withDevice("")).replace("\"percent\":15", "\"percent\":15.5"), false},
        {"a percent as text", QByteArray(withDevice("")).replace("\"percent\":15", "\"percent\":\"15\""), false},
        {"a mac without plugged", withDevice(R"(,"mac":{"percent":5,"charging":false})"), false},
        {"a mac estimate as text", withDevice(R"(,"mac":{"percent":5,"charging":false,"plugged":false,"minutesToEmpty":"9"})"), false},
        {"a mac that is no object", withDevice(R"(,"mac":5)"), false},
        {"a list as root", "[]", false},
        {"cut short", withDevice("").left(40), false},
    };
    // An optional part may be missing or null, but once present it must be right: a mac without
    // plugged fails the whole snapshot although mac itself may be absent. The cut at 40 bytes ends
    // within the device's name key.
    for (const Case& c : cases) EXPECT_EQ(WidgetSnapshot::fromJson(c.json).has_value(), c.reads) << c.name;
}

TEST(WidgetSnapshotFile, WritesIntoAPrivateContainerAndReadsItBack) {
    QTemporaryDir data;
    const ScopedEnvironment home("XDG_DATA_HOME", data.path().toUtf8());
    const ScopedEnvironment group("KESTRIN_GROUP_DIR", std::nullopt);
    const QString expected = data.path() + "/Kestrin/group/widget-snapshot.json";
    EXPECT_EQ(WidgetSnapshotFile::fileURL(), expected);
    EXPECT_FALSE(WidgetSnapshotFile::read()) << "no file yet";

    ASSERT_TRUE(WidgetSnapshotFile::write(fullSnapshot()));
    // The mask keeps the owner, user, group and other bits of Qt's flags, so a permission for
    // group or others would fail the comparison. The expected set amounts to mode 0700.
    EXPECT_EQ(QFileInfo(data.path() + "/Kestrin/group").permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                  QFile::ExeUser);
    EXPECT_EQ(WidgetSnapshotFile::read(), fullSnapshot());

    // A damaged file counts as none; the next write replaces it whole.
    QFile damaged(expected);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Thirty bytes end inside the JSON, so read must give nothing, not the part that arrived.
    damaged.write(fullSnapshot().toJson().left(30));
    damaged.close();
    EXPECT_FALSE(WidgetSnapshotFile::read());
}

TEST(WidgetSnapshotFile, WithoutAContainerNothingIsWritten) {
    QTemporaryDir data;
    // Points the default location at an empty folder, so a fallback to it would show up in the
    // later check that nothing was created.
    const ScopedEnvironment home("XDG_DATA_HOME", data.path().toUtf8());
    for (const QByteArray& unusable : {QByteArray(), QByteArray("relative/folder")}) {
        const ScopedEnvironment group("KESTRIN_GROUP_DIR", unusable);
        EXPECT_FALSE(WidgetSnapshotFile::fileURL()) << unusable.constData();
        EXPECT_FALSE(WidgetSnapshotFile::write(fullSnapshot())) << unusable.constData();
        EXPECT_FALSE(WidgetSnapshotFile::read()) << unusable.constData();
    }
    EXPECT_TRUE(QDir(data.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) << "nothing created";

    // A file standing where the folder should be: the write fails, nothing is replaced.
    const ScopedEnvironment group("KESTRIN_GROUP_DIR", (data.path() + "/taken").toUtf8());
    QFile taken(data.path() + "/taken");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    EXPECT_FALSE(WidgetSnapshotFile::write(fullSnapshot()));
}

// Another user may reach the container when it is open to others or theirs: a link placed under
// the snapshot's name must never carry a write or a read elsewhere, and a folder that is not the
// user's own is not used at all.
class WidgetSnapshotContainer : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT macros return from the function, which a constructor does not allow, so the
        // preparation is done here. The victim file lies beside the container, not in it, so a
        // write that followed a link would change its text.
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(QDir(scratch.path()).mkdir("group"));
        QFile victim(victimPath());
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write(kVictim);
    }

    QString group() const { return scratch.filePath("group"); }
    QString snapshotPath() const { return group() + "/" + WidgetSnapshotFile::kFileName; }
    QString victimPath() const { return scratch.filePath("victim"); }
    QByteArray victim() const {
        QFile file(victimPath());
        // A file that cannot be opened gives an empty array, which differs from kVictim, so a lost
        // file fails the comparison too.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    mode_t groupMode() const {
        struct stat status {};
        ::stat(QFile::encodeName(group()).constData(), &status);
        // Drops the file type and keeps the permission bits with setuid, setgid and sticky. If
        // stat fails, the zeroed status gives 0, a mode that no test expects.
        return status.st_mode & 07777;
    }

    static inline const QByteArray kVictim = "the user's own file\n";
    QTemporaryDir scratch;
};

TEST_F(WidgetSnapshotContainer, ALinkInTheFilesPlaceIsReplacedNeverFollowed) {
    const ScopedEnvironment chosen("KESTRIN_GROUP_DIR", group().toUtf8());
    // QFile::link takes the target first: the snapshot's name now points at the victim file.
    ASSERT_TRUE(QFile::link(victimPath(), snapshotPath()));
    ASSERT_TRUE(WidgetSnapshotFile::write(fullSnapshot()));
    EXPECT_EQ(victim(), kVictim) << "written through the link";
    EXPECT_FALSE(QFileInfo(snapshotPath()).isSymLink());
    EXPECT_EQ(WidgetSnapshotFile::read(), fullSnapshot());
    EXPECT_EQ(QDir(group()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{WidgetSnapshotFile::kFileName})
        << "no temporary file is left";

    // A link to a good snapshot elsewhere is not read either.
    ASSERT_TRUE(QFile::remove(victimPath()));
    // Moves the good snapshot to where the link will point, so only the link itself can make read
    // fail. QFile::rename does not overwrite, which is why the victim file is removed first.
    ASSERT_TRUE(QFile::rename(snapshotPath(), victimPath()));
    ASSERT_TRUE(QFile::link(victimPath(), snapshotPath()));
    EXPECT_FALSE(WidgetSnapshotFile::read());
}

TEST_F(WidgetSnapshotContainer, AFolderOpenToOthersIsMadePrivateFirst) {
    const ScopedEnvironment chosen("KESTRIN_GROUP_DIR", group().toUtf8());
    ::chmod(QFile::encodeName(group()).constData(), 0777);
    ASSERT_TRUE(WidgetSnapshotFile::write(fullSnapshot()));
    EXPECT_EQ(groupMode(), 0700u);
    ::chmod(QFile::encodeName(group()).constData(), 0757);
    // Reading tightens the folder as well, here from 0757, and still returns the snapshot.
    EXPECT_EQ(WidgetSnapshotFile::read(), fullSnapshot());
    EXPECT_EQ(groupMode(), 0700u);
}

TEST_F(WidgetSnapshotContainer, AnotherUsersFolderOrFileIsNeverUsed) {
    // Giving a file away takes root. Root can also open files whatever their mode, so the refusals
    // below come from an ownership check and not from the system's permissions.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    constexpr uid_t kNobody = 65534;
    const ScopedEnvironment chosen("KESTRIN_GROUP_DIR", group().toUtf8());
    ASSERT_TRUE(WidgetSnapshotFile::write(fullSnapshot()));

    // A snapshot file of another user's in the user's folder is not read.
    ASSERT_EQ(::chown(QFile::encodeName(snapshotPath()).constData(), kNobody, kNobody), 0);
    EXPECT_FALSE(WidgetSnapshotFile::read());

    // Another user's folder: nothing is read, written or made private.
    ASSERT_TRUE(QFile::remove(snapshotPath()));
    ASSERT_TRUE(QFile::link(victimPath(), snapshotPath()));
    ASSERT_EQ(::chown(QFile::encodeName(group()).constData(), kNobody, kNobody), 0);
    ::chmod(QFile::encodeName(group()).constData(), 0777);
    // Ownership has to be checked before anything is changed: a chmod done first would leave 0700
    // instead of 0777, and a write would replace the link or alter the victim file.
    EXPECT_FALSE(WidgetSnapshotFile::write(fullSnapshot()));
    EXPECT_FALSE(WidgetSnapshotFile::read());
    EXPECT_EQ(victim(), kVictim);
    EXPECT_TRUE(QFileInfo(snapshotPath()).isSymLink());
    EXPECT_EQ(groupMode(), 0777u);
}

// What stands where the container belongs, or above it, when someone else prepared the place: a
// link to a folder of the user's or of another user, or a parent anyone may write. Nothing is
// written, read or made private, and the folders reached stay as they were.
TEST_F(WidgetSnapshotContainer, APlantedLinkOrAParentOthersCanWriteIsRefused) {
    constexpr uid_t kNobody = 65534;
    struct Case {
        const char* name;
        bool linked;           // a link to `target` stands in the container's place
        bool othersTarget;     // the target is another user's (needs root)
        mode_t parentMode;     // the mode of the container's parent
        bool targetExists;     // the target (or the real folder) is there before the write
    };
    // The linked cases keep the parent at 0700 and the cases with an open parent use no link, so
    // the two reasons for refusal are tested apart.
    const Case cases[] = {
        {"link to a folder of the user", true, false, 0700, true},
        {"link to another user's folder", true, true, 0700, true},
        {"real folder under a parent anyone may write", false, false, 0777, true},
        {"missing folder under a parent anyone may write", false, false, 0777, false},
    };
    for (const Case& c : cases) {
        // Without root only the case with another owner is skipped; the others still run.
        if (c.othersTarget && ::geteuid() != 0) continue;
        QTemporaryDir place;
        ASSERT_TRUE(place.isValid());
        const QString parent = place.filePath("parent");
        // Without a link, target and container are the same path, so the later checks on target
        // serve both kinds of case.
        const QString target = c.linked ? place.filePath("target") : parent + "/group";
        const QString container = parent + "/group";
        ASSERT_TRUE(QDir().mkpath(parent));
        // The mode is set explicitly because mkpath is subject to the umask. 0755 differs from
        // 0700, so a folder made private by mistake is noticed.
        if (c.targetExists) {
            ASSERT_TRUE(QDir().mkpath(target));
            ::chmod(QFile::encodeName(target).constData(), 0755);
        }
        if (c.othersTarget) {
            ASSERT_EQ(::chown(QFile::encodeName(target).constData(), kNobody, kNobody), 0);
        }
        if (c.linked) {
            ASSERT_TRUE(QFile::link(target, container));
        }
        ::chmod(QFile::encodeName(parent).constData(), c.parentMode);
        // Set afresh for each case and put back at the end of the pass, before the next case
        // builds its own folders.
        const ScopedEnvironment chosen("KESTRIN_GROUP_DIR", container.toUtf8());

        EXPECT_FALSE(WidgetSnapshotFile::write(fullSnapshot())) << c.name;
        EXPECT_FALSE(WidgetSnapshotFile::read()) << c.name;
        if (c.targetExists) {
            struct stat status {};
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0) << c.name;
            EXPECT_EQ(status.st_mode & 07777, 0755u) << c.name << ": made private";
            EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                << c.name << ": written into";
        } else {
            EXPECT_FALSE(QFileInfo::exists(container)) << c.name << ": made under a parent others can write";
        }
        // A link must still be there, neither removed nor replaced by a real folder; in the cases
        // without one, none may have appeared.
        EXPECT_EQ(QFileInfo(container).isSymLink(), c.linked) << c.name;
    }
}

}  // namespace
