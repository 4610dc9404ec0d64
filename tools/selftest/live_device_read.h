#pragma once

#include "devices/ios_device.h"
#include "platform/date.h"
#include "tools/selftest/self_test.h"

#include <QList>
#include <QString>

#include <optional>

// The live read of whatever iOS devices are attached, and the device soak: their texts, on given
// values.
namespace SelfTest {

// "needs trust", else the percent ("80%"), else "?".
QString deviceStatus(const IOSDevice& device);
// The passing line of one device: "Apple Watch read via <phone>" for a watch, with its name,
// status, model, system version and charging state; else "iOS device read: <name>" with its status.
CheckResult deviceReadCheck(const IOSDevice& device);
// "health 85%, 412 cycles, 2551/3000mAh, 31.2°C" with the parts that are present; none when the
// device gave neither health nor a cycle count.
std::optional<QString> fullHealthDetail(const IOSDevice& device);
// One soak line: the seconds since the start right-aligned in five places, the socket count, then
// each device's kind, percent and age in whole seconds (or "no devices").
QString soakLine(double elapsedSeconds, int sockets, const QList<IOSDevice>& devices, Date now);
// The socket descriptors among the links of `descriptorFolder` ("socket:[n]"); -1 when the folder
// cannot be listed.
int openSocketCount(const QString& descriptorFolder);
// The process's own sockets (/proc/self/fd).
int openSocketCount();

}  // namespace SelfTest
