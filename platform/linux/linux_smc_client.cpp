/*
 * Answers controller key requests from the text files of the applesmc driver. `call` checks the
 * request, `readKey` finds the value by its label, and the result is packed into a reply record.
 * Only the driver's folder path is kept, so each request reads the files anew.
 */
#include "platform/linux/linux_smc_client.h"

#include "platform/sysfs_text.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

// The driver offers one controller, so one fixed handle serves every connection.
constexpr std::uint32_t kConnectionHandle = 1;
constexpr std::uint32_t kFloatSizeBytes = sizeof(float);
constexpr float kMillidegreesPerDegree = 1000.0F;

// Non-zero result codes for a key the driver does not list and a request that cannot be served.
constexpr std::uint8_t kResultBadArgument = 0x89;

// The rest of the record stays zero; only the result byte marks the failure.
SmcClient::Record failure(std::uint8_t result) {
    SmcClient::Record reply{};
    reply[SmcRecord::kResultOffset] = result;
    return reply;
}

QString driverFolderIn(const QString& sysfsRoot) {
    return sysfsRoot + "/devices/platform/applesmc.768";
}

}  // namespace

LinuxSmcClient::LinuxSmcClient(QString sysfsRoot) : driverFolder_(driverFolderIn(sysfsRoot)) {}

bool LinuxSmcClient::hasDriver(const QString& sysfsRoot) {
    return QFileInfo(driverFolderIn(sysfsRoot)).isDir();
}

std::optional<std::uint32_t> LinuxSmcClient::open() {
    if (!QFileInfo(driverFolder_).isDir()) return std::nullopt;
    return kConnectionHandle;
}

// `open` acquires nothing, so there is nothing to give back.
void LinuxSmcClient::close(std::uint32_t) {}

// The key's value in degrees; nothing when the driver does not list it or its value is unreadable.
std::optional<float> LinuxSmcClient::readKey(std::uint32_t keyCode) const {
    const QDir folder(driverFolder_);
    for (const QString& labelFile : folder.entryList({"temp*_label"}, QDir::Files, QDir::Name)) {
        const auto label = SysfsText::readLine(folder.filePath(labelFile));
        if (!label || label->isEmpty() || SmcRecord::fourCharCode(label->toUtf8()) != keyCode) continue;
        // "temp3_label" loses "label" and gains "input", giving "temp3_input".
        const QString inputFile = labelFile.chopped(QStringLiteral("label").size()) + "input";
        const auto millidegrees = SysfsText::readInteger(folder.filePath(inputFile));
        // The first matching label decides: if its value cannot be read, no later label is tried.
        if (!millidegrees) return std::nullopt;
        // A reading of 45250 becomes 45.25 degrees.
        return static_cast<float>(*millidegrees) / kMillidegreesPerDegree;
    }
    return std::nullopt;
}

// Fails at two levels: no record at all for a wrong handle, a wrong selector or an absent driver,
// and a record with a non-zero result code for a request that was understood but refused.
std::optional<SmcClient::Record> LinuxSmcClient::call(std::uint32_t connection, std::uint32_t selector,
                                                      const Record& input) {
    if (connection != kConnectionHandle || selector != kStructSelector || !open()) return std::nullopt;
    const std::uint8_t command = input[SmcRecord::kCommandOffset];
    if (command != SmcRecord::kReadKeyInfoCommand && command != SmcRecord::kReadBytesCommand)
        return failure(kResultBadArgument);
    // The value is read for key information too, so a listed key with an unreadable value is
    // reported as not found by both commands.
    const auto value = readKey(SmcRecord::readWord(input, SmcRecord::kKeyOffset));
    if (!value) return failure(SmcRecord::kResultKeyNotFound);
    // The caller must pass the size that key information reports, 4 bytes; another size is
    // refused.
    if (command == SmcRecord::kReadBytesCommand &&
        SmcRecord::readWord(input, SmcRecord::kDataSizeOffset) != kFloatSizeBytes)
        return failure(kResultBadArgument);

    // The result byte stays zero, which tells success from the failures above.
    Record reply{};
    SmcRecord::writeWord(reply, SmcRecord::kDataSizeOffset, kFloatSizeBytes);
    SmcRecord::writeWord(reply, SmcRecord::kDataTypeOffset, SmcRecord::fourCharCode("flt "));
    // Key information replies carry only size and type, with the data bytes left at zero.
    if (command == SmcRecord::kReadBytesCommand)
        std::memcpy(reply.data() + SmcRecord::kDataOffset, &*value, sizeof(float));
    return reply;
}
