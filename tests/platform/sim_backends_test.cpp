/*
 * Checks the simulated platform, whose backends answer from JSON and text files in a fixture
 * folder. Each test of the folder starts with it empty, creates the backend, then writes or
 * replaces files and asks again, so the answers must follow the files without a new object. Across
 * the backends a missing file gives no value, which is kept distinct from an empty list. Commands
 * go through a table that maps a full command line to the name of a file with its output.
 */
#include "platform/sim/sim_backends.h"
#include "platform/linux/linux_backup_status.h"
#include "platform/sim/sim_backup_status.h"
#include "platform/sim/sim_fixture.h"
#include "platform/sim/sim_property_json.h"
#include "platform/sim/sim_running_apps.h"
#include "platform/sim/sim_window_list.h"
#include "platform/sim/sim_system_commands.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstring>

#include <sys/stat.h>

namespace {

// The value is wrapped in an array because a JSON document holds an array or object at its top,
// while the cases also include bare numbers, strings, true and null.
std::optional<PropertyValue> fromJson(const char* json) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + json + "]");
    return SimPropertyJson::toProperty(document.array().at(0));
}

// Plain JSON cannot tell the integer and real kinds apart or carry bytes, so an object with a
// single tag key names the kind of its value.
TEST(SimPropertyJson, NumbersAndTags) {
    struct Case {
        const char* json;
        std::optional<PropertyValue> expected;
    };
    // Large integers are given as strings because a double cannot hold them exactly:
    // 9007199254740993 is 2^53 + 1. A tag whose value does not fit, such as -1 for uint64, gives
    // nothing. A tag counts only when it is the sole key, so int beside other stays an ordinary
    // dictionary. Nulls inside lists and dictionaries are dropped, while a null alone gives no
    // value.
    const Case cases[] = {
        {"3000", PropertyValue::signedInteger(3000)},
        {"-12", PropertyValue::signedInteger(-12)},
        {"29.5", PropertyValue::real(29.5)},
        {"1e300", PropertyValue::real(1e300)},
        {R"({"int": "-9007199254740993"})", PropertyValue::signedInteger(-9007199254740993LL)},
        {R"({"uint64": "18446744073709550376"})", PropertyValue::unsignedInteger(18446744073709550376ULL)},
        {R"({"real": 3000})", PropertyValue::real(3000.0)},
        {R"({"data": "AAEC"})", PropertyValue::data(QByteArray("\x00\x01\x02", 3))},
        {R"({"uint64": "-1"})", std::nullopt},
        {R"({"data": "***"})", std::nullopt},
        {"true", PropertyValue::boolean(true)},
        {R"("AC Power")", PropertyValue::text("AC Power")},
        {"[1, null, \"a\"]",
         PropertyValue::list({PropertyValue::signedInteger(1), PropertyValue::text("a")})},
        {R"({"Watts": 96, "Name": null})",
         PropertyValue::dictionary({{"Watts", PropertyValue::signedInteger(96)}})},
        {R"({"int": 5, "other": 1})",
         PropertyValue::dictionary(
             {{"int", PropertyValue::signedInteger(5)}, {"other", PropertyValue::signedInteger(1)}})},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fromJson(c.json), c.expected) << c.json;
}

class SimBackendsTest : public ::testing::Test {
protected:
    // Replaces the whole file, and the file is closed on return, so a backend asked next sees the
    // new contents. A failed assertion here leaves just this helper; the calling test goes on.
    void write(const QString& name, const QByteArray& contents) {
        QFile file(folder_.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    QString folder() const { return folder_.path(); }

    // Made anew for each test and removed with it, so no fixture file carries over.
    QTemporaryDir folder_;
};

TEST_F(SimBackendsTest, OnlyRegularFixtureFilesOfAFixtureSizeAreRead) {
    write("small.json", "{}");
    EXPECT_EQ(SimFixture::readBytes(folder(), "small.json"), QByteArray("{}"));
    // A link to an endless device, a pipe without a writer and a huge file give nothing, at once.
    ASSERT_TRUE(QFile::link("/dev/zero", folder() + "/endless.json"));
    // Opening a pipe for reading normally blocks until a writer appears, so a reader that did not
    // check the file type would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder() + "/pipe.json").constData(), 0600), 0);
    QFile huge(folder() + "/huge.json");
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Resizing gives the file its 5 MiB length without writing that many bytes.
    ASSERT_TRUE(huge.resize(5 * 1024 * 1024));
    huge.close();
    for (const char* file : {"endless.json", "pipe.json", "huge.json", "missing.json"})
        EXPECT_EQ(SimFixture::readBytes(folder(), file), std::nullopt) << file;
}

// One registry object is kept throughout: it must notice a file that appears, changes, loses its
// pack entry and finally stops being valid JSON.
TEST_F(SimBackendsTest, RegistryAndPackAreReadAfreshOnEveryCall) {
    const auto registry = SimBackends::batteryRegistry(folder());
    EXPECT_EQ(registry->batteryProperties(), std::nullopt);
    EXPECT_EQ(registry->packBatteryData(), std::nullopt);

    write("registry.json",
          R"({"AppleSmartBattery": {"CycleCount": 187, "InstantAmperage": {"uint64": "18446744073709550376"}},
                               "AppleSmartBatteryPack": {"BatteryData": {"DailyMaxSoc": 96}}})");
    const auto properties = registry->batteryProperties();
    ASSERT_TRUE(properties);
    EXPECT_EQ(*findProperty(*properties, "CycleCount"), PropertyValue::signedInteger(187));
    // The value is 2^64 - 1240, the unsigned form of -1240 in 64 bits. It must come through with
    // all its digits, which a conversion to double would lose.
    EXPECT_EQ(findProperty(*properties, "InstantAmperage")->asUnsignedInteger(), 18446744073709550376ULL);
    EXPECT_EQ(registry->packBatteryData(),
              PropertyValue::dictionary({{"DailyMaxSoc", PropertyValue::signedInteger(96)}}));

    write("registry.json", R"({"AppleSmartBattery": {"CycleCount": 188}})");
    EXPECT_EQ(*findProperty(*registry->batteryProperties(), "CycleCount"), PropertyValue::signedInteger(188));
    // The pack entry is gone from the rewritten file, so the earlier 96 must not be remembered.
    EXPECT_EQ(registry->packBatteryData(), std::nullopt);

    write("registry.json", "{ not json");
    EXPECT_EQ(registry->batteryProperties(), std::nullopt);
}

TEST_F(SimBackendsTest, PowerSourcesAndLowPowerMode) {
    const auto sources = SimBackends::powerSources(folder());
    const auto lowPower = SimBackends::lowPowerMode(folder());
    EXPECT_EQ(sources->sources(), std::nullopt);
    EXPECT_FALSE(lowPower->isEnabled());

    write("powersources.json", R"({"lowPowerMode": true,
        "sources": [{"Type": "InternalBattery", "Current Capacity": 62, "Is Charging": false}, 7]})");
    const auto list = sources->sources();
    ASSERT_TRUE(list);
    // The stray 7 is not an object and is left out without spoiling the list.
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(*findProperty(list->front(), "Current Capacity"), PropertyValue::signedInteger(62));
    EXPECT_EQ(*findProperty(list->front(), "Is Charging"), PropertyValue::boolean(false));
    EXPECT_TRUE(lowPower->isEnabled());

    // An object where the list belongs gives no list at all, and a missing flag counts as off.
    write("powersources.json", R"({"sources": {}})");
    EXPECT_EQ(sources->sources(), std::nullopt);
    EXPECT_FALSE(lowPower->isEnabled());
}

TEST_F(SimBackendsTest, PortsPerRegistryClass) {
    const auto ports = SimBackends::portRegistry(folder());
    EXPECT_EQ(ports->services("AppleHPMInterfaceType10"), std::nullopt);
    write("ports.json", R"({"AppleHPMInterfaceType10": [
        {"properties": {"PortNumber": 3, "ConnectionActive": 1}, "descendants": ["IOPortFeaturePowerSource"]}]})");
    const auto usbC = ports->services("AppleHPMInterfaceType10");
    ASSERT_TRUE(usbC);
    ASSERT_EQ(usbC->size(), 1u);
    EXPECT_EQ(*findProperty(usbC->front().properties, "PortNumber"), PropertyValue::signedInteger(3));
    EXPECT_EQ(usbC->front().descendantClasses, QStringList{"IOPortFeaturePowerSource"});
    // The file exists but does not name this class, so the answer is an empty list; without the
    // file it was no value.
    const auto magSafe = ports->services("AppleHPMInterfaceType11");
    ASSERT_TRUE(magSafe);
    EXPECT_TRUE(magSafe->empty());
}

// One exchange of the 80-byte record: key at 0, data size at 28, type at 32, result at 40,
// command at 42, data from 48.
struct Exchange {
    // Zero means the key was found; an unknown key gives another value.
    std::uint8_t result = 0;
    std::uint32_t dataSize = 0;
    // Holds the four characters of the type name with the first in the highest byte.
    std::uint32_t dataType = 0;
    QByteArray data;
};

// Builds a zeroed request, sends it through the client and copies the reply's fields out. The key
// needs at least four characters. The size must not exceed 32, as the data starts at 48 in a
// record of 80 bytes and that many bytes are copied from there.
std::optional<Exchange> exchange(SmcClient& client, std::uint32_t connection, const char* key,
                                 std::uint8_t command, std::uint32_t size) {
    SmcClient::Record request{};
    // The first character goes into the highest byte, so TB0T becomes 0x54423054. The casts to
    // unsigned bytes keep a character above 127 from spreading its sign into the other bytes.
    const std::uint32_t code = (std::uint32_t(std::uint8_t(key[0])) << 24) |
                               (std::uint32_t(std::uint8_t(key[1])) << 16) |
                               (std::uint32_t(std::uint8_t(key[2])) << 8) | std::uint8_t(key[3]);
    // The fields are copied in the byte order of the machine, and memcpy avoids any demand on the
    // alignment of the record.
    std::memcpy(request.data(), &code, 4);
    std::memcpy(request.data() + 28, &size, 4);
    request[42] = command;
    const auto reply = client.call(connection, SmcClient::kStructSelector, request);
    if (!reply) return std::nullopt;
    Exchange result;
    result.result = (*reply)[40];
    std::memcpy(&result.dataSize, reply->data() + 28, 4);
    std::memcpy(&result.dataType, reply->data() + 32, 4);
    // Takes the size the caller asked for and not the one in the reply, so a request for key
    // information with size 0 yields no data.
    result.data = QByteArray(reinterpret_cast<const char*>(reply->data() + 48), static_cast<qsizetype>(size));
    return result;
}

TEST_F(SimBackendsTest, SmcAnswersKeyInformationAndBytes) {
    const auto smc = SimBackends::smcClient(folder());
    EXPECT_EQ(smc->open(), std::nullopt);

    write("smc.json", R"({"keys": {"TB0T": {"type": "flt ", "value": 29.5},
                                   "TB2T": {"type": "ioft", "value": 32.5},
                                   "B0AC": {"type": "si16", "bytes": "28fb", "size": 40}}})");
    const auto connection = smc->open();
    ASSERT_TRUE(connection);
    // Only the number handed out by open is accepted; the next one is refused.
    EXPECT_EQ(smc->call(*connection + 1, SmcClient::kStructSelector, {}), std::nullopt);

    // Command 9 asks for the size and type of a key, command 5 for its bytes.
    const auto info = exchange(*smc, *connection, "TB0T", 9, 0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->result, 0);
    EXPECT_EQ(info->dataSize, 4u);
    // The bytes 66 6C 74 20 are the characters of "flt " including the trailing space.
    EXPECT_EQ(info->dataType, 0x666C7420u);
    const auto bytes = exchange(*smc, *connection, "TB0T", 5, 4);
    float value = 0;
    std::memcpy(&value, bytes->data.constData(), 4);
    // An exact comparison works because 29.5 has an exact float form.
    EXPECT_EQ(value, 29.5f);

    const auto fixed = exchange(*smc, *connection, "TB2T", 5, 8);
    std::uint64_t raw = 0;
    std::memcpy(&raw, fixed->data.constData(), 8);
    // This type stores the value with 16 fractional bits: 32.5 * 65536 = 2129920.
    EXPECT_EQ(raw, 2129920u);

    // The size given in the fixture wins over the length of its bytes, so 40 is reported though
    // two bytes are listed.
    EXPECT_EQ(exchange(*smc, *connection, "B0AC", 9, 0)->dataSize, 40u);
    EXPECT_EQ(exchange(*smc, *connection, "B0AC", 5, 2)->data, QByteArray::fromHex("28fb"));
    EXPECT_NE(exchange(*smc, *connection, "TB1T", 9, 0)->result, 0);
}

TEST_F(SimBackendsTest, ApplicationsTheirQuitProcessesAndOwners) {
    write("apps.json", R"({
      "apps": [ { "pid": 412, "name": "Safari", "wh": 1.25, "icon": "safari" },
                { "pid": 530, "name": "Mail", "launchedSecondsAgo": 60, "endsOnQuit": true },
                { "pid": 320, "name": "Finder", "fileManager": true } ],
      "self": { "name": "Brightwell", "wh": 0.02 },
      "executables": { "611": "/Applications/Xcode.app/Contents/MacOS/Xcode" } })");
    // The key must equal the whole command line that the process list runs; a changed argument
    // there needs the same change here.
    write("commands.json", R"({ "/usr/bin/top -l 2 -s 1 -n 30 -o power -stats pid,power": "top.txt" })");
    write("top.txt", "PID POWER\n611 12.5\n");
    SimRunningApps apps(folder());
    // The quitter shares the application list, so an application it ends also disappears from
    // later samples.
    SimApplicationQuitter quitter(folder(), apps);

    const QList<RunningApp> listed = apps.sample(std::nullopt);
    // The entry for the program itself is not among the samples; it is found only by asking for
    // its process.
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0].iconName, "safari");
    EXPECT_TRUE(listed[2].isFileManager);
    // The fixture cannot know the pid of the test run, so the self entry answers under the real
    // one.
    const qint32 ownPid = static_cast<qint32>(QCoreApplication::applicationPid());
    ASSERT_TRUE(apps.process(ownPid).has_value());
    EXPECT_EQ(apps.process(ownPid)->pid, ownPid);
    EXPECT_EQ(apps.process(ownPid)->energyWh, 0.02);
    EXPECT_EQ(apps.process(412)->name, "Safari");
    EXPECT_FALSE(apps.process(999).has_value());

    // Safari declines; Mail ends when asked; a pid not listed cannot be asked.
    EXPECT_TRUE(quitter.requestQuit(412, std::nullopt, "Safari"));
    EXPECT_TRUE(quitter.isRunning(412, std::nullopt));
    EXPECT_TRUE(quitter.requestQuit(530, std::nullopt, "Mail"));
    EXPECT_FALSE(quitter.isRunning(530, std::nullopt));
    EXPECT_FALSE(quitter.requestQuit(530, std::nullopt, "Mail"));
    EXPECT_FALSE(quitter.requestQuit(999, std::nullopt, "Ghost"));
    EXPECT_EQ(apps.sample(std::nullopt).size(), 2) << "an ended application is listed no more";

    EXPECT_EQ(SimProcessPower(folder()).processList(8), QByteArray("PID POWER\n611 12.5\n"));
    SimProcessOwners owners(folder());
    EXPECT_EQ(owners.executablePath(611), "/Applications/Xcode.app/Contents/MacOS/Xcode");
    EXPECT_FALSE(owners.executablePath(412).has_value());
    // Knowing the path of an executable does not make it belong to an application.
    EXPECT_FALSE(owners.owningApplication(611).has_value());
}

TEST_F(SimBackendsTest, WindowsFromTheFixtureOrNoListWithoutIt) {
    SimWindowList list(folder());
    EXPECT_FALSE(list.windows().has_value()) << "no file: no window list, as on Wayland";
    write("windows.json", R"({ "windowManagerPid": 310,
      "windows": [ { "id": 7, "pid": 412, "class": "Firefox", "instance": "Navigator" },
                   { "id": 8, "pid": 320, "class": "Panel", "type": "dock" },
                   { "id": 9, "pid": 412, "type": "dialog", "skipTaskbar": true },
                   { "id": 10, "pid": -4, "type": "tooltip" } ] })");
    const auto listing = list.windows();
    ASSERT_TRUE(listing.has_value());
    EXPECT_EQ(listing->windowManagerPid, 310);
    // Missing names become empty strings, the negative pid becomes 0 and the unknown type tooltip
    // becomes Other, so odd entries stay in the list with neutral values.
    const QList<ListedWindow> expected = {{7, 412, "Firefox", "Navigator"},
                                          {8, 320, "Panel", {}, ListedWindow::Kind::Dock},
                                          {9, 412, {}, {}, ListedWindow::Kind::Dialog, true},
                                          {10, 0, {}, {}, ListedWindow::Kind::Other}};
    EXPECT_EQ(listing->windows, expected);
    EXPECT_TRUE(expected[0].isApplicationWindow());
    EXPECT_FALSE(expected[1].isApplicationWindow());
    EXPECT_FALSE(expected[2].isApplicationWindow()) << "left out of the task bar";
}

TEST_F(SimBackendsTest, BackupStatusIsTheCannedStatusCommand) {
    // The status reads through this command runner and refers to the same folder, so the steps
    // below change its answer in turn: no table, a table naming a missing file, then the output
    // itself.
    SimSystemCommands commands(folder());
    SimBackupStatus status(commands);
    EXPECT_EQ(status.read(), std::nullopt) << "no command table";
    write("commands.json", R"({"/usr/bin/tmutil status -X": "tmutil-status.plist"})");
    EXPECT_EQ(status.read(), std::nullopt) << "no output file";
    write("tmutil-status.plist", "<plist><dict/></plist>");
    EXPECT_EQ(status.read(), QByteArray("<plist><dict/></plist>"));
    EXPECT_TRUE(status.exists());
    // The Linux counterpart has no status to give and says so through exists.
    EXPECT_EQ(LinuxBackupStatus().read(), std::nullopt);
    EXPECT_FALSE(LinuxBackupStatus().exists());
}

}  // namespace
