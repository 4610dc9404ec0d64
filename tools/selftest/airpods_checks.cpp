/*
 * Checks how AirPods broadcasts become levels and how those levels and read times are judged. Two
 * fixed byte strings go through AirPodsReading::parse, sometimes with one byte swapped, and the
 * resulting fields are compared with known values. DeviceWatch's decisions are then asked about
 * times set at fixed distances from a single `now`, so no check waits for real time to pass. Built
 * devices finally go through makeLevels, and devicePillChecks runs last. Results are reported
 * through check(), often with the parsed value as text.
 */
#include "devices/airpods_reading.h"
#include "devices/device_watch.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

namespace SelfTest {

namespace {

// A broadcast heard from real AirPods Pro: 1 % levels of 87 for both buds, no case level.
const QByteArray kRealBroadcast = QByteArray::fromHex(
    "4C 00 07 19 01 27 20 21 88 8F 11 00 04 44 57 57 FF 7D 9A 84 00 00 00 01 1F 15 CF BB F6");
// Only the 10 % fields: left 30 charging, right 90, case 50.
const QByteArray kShortBroadcast = QByteArray::fromHex("4C 00 07 19 01 14 20 01 39 25 00");
// Offsets into kRealBroadcast, counted from 0. Adding or removing a byte before them in that
// constant means moving them too.
constexpr qsizetype kMarkerByte = 4;
constexpr qsizetype kFirstPreciseByte = 14;

// Spells the Boolean out, as QString's arg has no true/false form of its own.
QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Gives the detail text of the decoding checks, with "nil" for a broadcast that was not accepted.
QString describe(const std::optional<AirPodsReading>& reading) {
    if (!reading) return QStringLiteral("nil");
    // The first arg call fills the nine lowest place markers in one pass and leaves %10 for the
    // second call, so the arguments must stay in the order of the markers.
    return QString(
               "AirPodsReading(name: \"%1\", model: 0x%2, left: %3, right: %4, single: %5, caseLevel: %6, "
               "leftCharging: %7, rightCharging: %8, caseCharging: %9, precise: %10)")
        .arg(reading->name, QString::number(reading->model, 16).toUpper(),
             SelfTestText::optional(reading->left), SelfTestText::optional(reading->right),
             SelfTestText::optional(reading->single), SelfTestText::optional(reading->caseLevel),
             flag(reading->leftCharging), flag(reading->rightCharging), flag(reading->caseCharging))
        .arg(flag(reading->precise));
}

// Takes the array by value, so the edit lands in a copy and the shared constants stay as they are
// for later checks. `offset` must lie inside the array.
QByteArray withByte(QByteArray data, qsizetype offset, char value) {
    data[offset] = value;
    return data;
}

void decodingChecks(Date now) {
    const auto real = AirPodsReading::parse(kRealBroadcast, QString("Halvard’s AirPods Pro"), now);
    check("airpods: real broadcast gives the 1% levels",
          real && real->left == 87 && real->right == 87 && real->precise && !real->caseLevel &&
              real->model == 0x2027,
          describe(real));
    // The same bytes that parsed above are used here with no name, so the missing name alone must
    // cause the refusal.
    check("airpods: a stranger's (no name) is ignored",
          !AirPodsReading::parse(kRealBroadcast, std::nullopt, now));
    check("airpods: other message types are ignored",
          !AirPodsReading::parse(withByte(kRealBroadcast, kMarkerByte, 0x06), QString("x"), now));

    const auto halves = AirPodsReading::parse(kShortBroadcast, QString("AirPods Pro"), now);
    check("airpods: 10% fields with swapped halves",
          halves && halves->left == 30 && halves->right == 90 && halves->caseLevel == 50 &&
              halves->leftCharging && !halves->rightCharging && !halves->precise,
          describe(halves));
    // With 30 on the left and 90 on the right, level() has to give 30; an average would be 60.
    check("airpods: the warning watches the emptier bud", halves && halves->level() == 30);

    // 0xA8 is 0x80 plus 40: the level expected back is 40 with the top bit stripped, and that bit
    // has to surface as charging.
    const auto inCase =
        AirPodsReading::parse(withByte(kRealBroadcast, kFirstPreciseByte, char(0xA8)), QString("P"), now);
    // Either side's charging flag satisfies the check, while the level is pinned to the left bud.
    check("airpods: a bud back in the case counts as charging",
          inCase && inCase->left == 40 && (inCase->leftCharging || inCase->rightCharging), describe(inCase));
}

// The device watch's spacing decisions on the current time.
void watcherTimingChecks(Date now) {
    // Fixes `now` so that the cases differ in the age of the last window and the two conditions
    // that forbid one.
    const auto windowDue = [now](std::optional<Date> last, bool lowPower, bool displayAsleep) {
        return DeviceWatch::timedWindowDue(now, last, lowPower, displayAsleep);
    };
    check("watch: first window opens", windowDue(std::nullopt, false, false));
    // 60 and 121 seconds lie on either side of the 120-second spacing; the exact boundary is left
    // untested.
    check("watch: windows are two minutes apart", !windowDue(now.addingSeconds(-60), false, false) &&
                                                      windowDue(now.addingSeconds(-121), false, false));
    // No earlier window is given, a case that opens at once above, so the refusal can come only
    // from the flag that is set.
    check("watch: never in Low Power Mode or with the display asleep",
          !windowDue(std::nullopt, true, false) && !windowDue(std::nullopt, false, true));

    // The two calls differ in their third argument alone, which must decide whether background
    // reads are needed.
    const bool alertNeedsThem = DeviceWatch::needsBackgroundReads(true, true, true, false);
    const bool nothingNeedsThem = DeviceWatch::needsBackgroundReads(true, true, false, false);
    const auto readDue = [now](std::optional<Date> last, bool needed, bool devicesTab) {
        return DeviceWatch::backgroundReadDue(now, last, needed, true, devicesTab);
    };
    // An age of 301 seconds passes the five minutes and 100 does not. The last two cases have no
    // earlier read, so age cannot be what holds them back: one lacks the need, the other has the
    // Devices tab open.
    check("watch: iPhone re-read only when needed, every five minutes, not on the Devices tab",
          readDue(now.addingSeconds(-301), alertNeedsThem, false) &&
              !readDue(now.addingSeconds(-100), alertNeedsThem, false) &&
              !readDue(std::nullopt, nothingNeedsThem, false) &&
              !readDue(std::nullopt, alertNeedsThem, true));
}

void levelChecks(Date now) {
    IOSDevice phone{.id = "U1", .name = "iPhone"};
    phone.batteryPercent = 33;
    IOSDevice untrusted{.id = "U2", .name = "iPhone"};
    untrusted.needsTrust = true;
    const auto pods = [](const QString& name, Date seen) {
        AirPodsReading reading{.name = name, .model = 0x2027, .left = 50, .right = 40};
        reading.seen = seen;
        return reading;
    };
    // B was last heard 1860 seconds ago, 31 minutes, just past the limit of 30, while A was heard
    // at `now`.
    const QList<DeviceLevel> levels = DeviceWatch::makeLevels(
        {phone, untrusted}, {pods("A", now), pods("B", now.addingSeconds(-1860))}, now);
    QStringList ids;
    for (const DeviceLevel& level : levels) ids << level.id;
    // The order of the ids counts: phones come before AirPods. Comparing the ids first also
    // ensures that the list has a last entry to read, whose 40 is the lower of A's 50 and 40.
    check("watch: levels skip untrusted phones and AirPods unheard for 30 min",
          ids == QStringList{"U1", "airpods:A"} && levels.last().percent == 40,
          SelfTestText::quotedList(ids));
}

}  // namespace

// AirPods from their advertisements, the device watch's timing, the levels that reach the alerts
// and how the alerts warn of them.
void testDevices0329() {
    // Read once and handed down, so the ages used by these three groups are measured from the same
    // instant.
    const Date now = Date::now();
    decodingChecks(now);
    watcherTimingChecks(now);
    levelChecks(now);
    devicePillChecks();
}

}  // namespace SelfTest
