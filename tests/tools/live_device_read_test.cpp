/*
 * Checks the text that the live device checks print, using devices built by hand, and the count of
 * open sockets. The device tests set only some fields, since most of the rules concern what is
 * printed for an absent value. Ages are measured from a fixed moment. The socket test uses a
 * folder of imitation links first and then the real process.
 */
#include "tools/selftest/live_device_read.h"

#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const Date kNow{780000000.0};

// The system version and charging state stay unset, so the line shows a question mark for each.
IOSDevice watch(std::optional<QString> phone) {
    IOSDevice device{.id = "watch:W", .name = "Apple Watch"};
    device.model = "Watch6,1";
    device.pairedPhoneName = phone;
    device.batteryPercent = 64;
    return device;
}

TEST(LiveDeviceRead, EachDeviceHasItsLine) {
    IOSDevice phone{.id = "p", .name = "Phone"};
    phone.batteryPercent = 80;
    IOSDevice untrusted{.id = "untrusted-1", .name = "iPhone / iPad"};
    untrusted.needsTrust = true;
    IOSDevice silent{.id = "s", .name = "Silent"};
    struct Case {
        IOSDevice device;
        SelfTest::CheckResult line;
    } const cases[] = {
        {phone, {"iOS device read: Phone", true, "80%"}},
        {untrusted, {"iOS device read: iPhone / iPad", true, "needs trust"}},
        {silent, {"iOS device read: Silent", true, "?"}},
        {watch("Phone"), {"Apple Watch read via Phone", true, "Apple Watch: 64%, Watch6,1, watchOS ?, charging ?"}},
        {watch(std::nullopt), {"Apple Watch read via ?", true, "Apple Watch: 64%, Watch6,1, watchOS ?, charging ?"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SelfTest::deviceReadCheck(c.device), c.line) << c.line.name.toStdString();
}

TEST(LiveDeviceRead, TheFullHealthLineHasThePartsThatArePresent) {
    IOSDevice device{.id = "p", .name = "Phone"};
    EXPECT_EQ(SelfTest::fullHealthDetail(device), std::nullopt);
    device.cycleCount = 412;
    device.fullChargemAh = 2551;
    // The full charge is known but the design capacity is not, so 2551 is left out until both
    // exist.
    EXPECT_EQ(SelfTest::fullHealthDetail(device), "412 cycles") << "capacities need both figures";
    device.designCapacitymAh = 3000;
    device.healthPercent = 85;
    // 31.25 lies exactly halfway, and with one decimal it is printed as 31.2, not 31.3.
    device.temperatureC = 31.25;
    EXPECT_EQ(SelfTest::fullHealthDetail(device), QString::fromUtf8("health 85%, 412 cycles, 2551/3000mAh, 31.2°C"));
}

TEST(LiveDeviceRead, SoakLines) {
    IOSDevice phone{.id = "p", .name = "Phone"};
    phone.batteryPercent = 80;
    phone.readAt = kNow.addingSeconds(-11.9);
    IOSDevice watchWithout = watch("Phone");
    watchWithout.batteryPercent.reset();
    // Seconds lose their fraction and are padded to five places, so 12.2 becomes three spaces and
    // 12. A longer number such as 123456 is kept whole.
    EXPECT_EQ(SelfTest::soakLine(12.2, 3, {}, kNow), QString::fromUtf8("   12s sockets 3 · no devices"));
    // An age of 11.9 is cut to 11, not rounded. The watch has neither a charge nor a reading time,
    // which gives "-" and -1.
    EXPECT_EQ(SelfTest::soakLine(123456, -1, {phone, watchWithout}, kNow),
              QString::fromUtf8("123456s sockets -1 · phone 80% age 11s, watch - age -1s"));
}

TEST(LiveDeviceRead, SocketsAreTheDescriptorLinksToSockets) {
    QTemporaryDir folder;
    // The targets don't exist; the links dangle, and only their text shows what kind of descriptor
    // they stand for.
    ASSERT_TRUE(QFile::link("socket:[4711]", folder.filePath("3")));
    ASSERT_TRUE(QFile::link("/dev/null", folder.filePath("4")));
    ASSERT_TRUE(QFile::link("pipe:[12]", folder.filePath("5")));
    EXPECT_EQ(SelfTest::openSocketCount(folder.path()), 1);
    // A folder that can't be listed gives -1, which keeps it apart from a count of zero.
    EXPECT_EQ(SelfTest::openSocketCount(folder.filePath("missing")), -1);

    const int before = SelfTest::openSocketCount();
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    // Not fatal on a mismatch, so the socket is still closed afterwards.
    EXPECT_EQ(SelfTest::openSocketCount(), before + 1);
    ::close(socket);
}

}  // namespace
