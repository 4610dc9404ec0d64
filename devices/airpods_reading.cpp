/*
 * Decodes the manufacturer data of a proximity advertisement into battery levels for left bud,
 * right bud and case, or one level for single-battery models. Decoding runs in two passes: the 10
 * % fields come first, then, when the data is long enough, the 1 % bytes replace them. That order
 * matters, because the 1 % bytes do not say which bud they belong to and are matched against the
 * coarse levels. A reading can afterwards borrow the case level of an earlier one, as the case is
 * not always heard.
 */
#include "devices/airpods_reading.h"

#include <algorithm>
#include <iterator>

// The manufacturer data, with offsets counted from the company identifier:
//   0-1   company 0x004C (4C 00)          2     message type 0x07
//   3     length of the rest (ignored)    4     0x01
//   5-6   model, low byte first           7     status; bit 5: the low nibble of byte 8 is the left bud
//   8     the buds' 10 % fields           9     case 10 % field (low nibble), bud charging (bits 4, 5),
//                                               case charging (bit 6)
//   14-15 the buds' 1 % bytes             16    the case's 1 % byte
namespace {

constexpr qsizetype kMinimumLength = 11;
// The last 1 % byte stands at index 16, so 17 bytes are the least that hold it.
constexpr qsizetype kPreciseLength = 17;
constexpr quint8 kCompanyLow = 0x4C;
constexpr quint8 kCompanyHigh = 0x00;
constexpr quint8 kProximityMessage = 0x07;
constexpr quint8 kProximityMarker = 0x01;
enum Offset : qsizetype {
    kCompanyLowByte = 0,
    kCompanyHighByte = 1,
    kMessageByte = 2,
    kMarkerByte = 4,
    kModelLowByte = 5,
    kModelHighByte = 6,
    kStatusByte = 7,
    kBudsByte = 8,
    kCaseByte = 9,
    kPreciseA = 14,
    kPreciseB = 15,
    kPreciseCase = 16,
};
constexpr quint8 kStatusLeftInLowNibble = 0x20;
constexpr quint8 kChargingBit4 = 0x10;
constexpr quint8 kChargingBit5 = 0x20;
constexpr quint8 kCaseChargingBit = 0x40;
// Also the factor from field to percent and the rounding step in `agrees`, so changing it alters
// all three.
constexpr int kNibbleTens = 10;  // a 10 % field above this means no level
constexpr quint8 kAbsentByte = 0xFF;
constexpr quint8 kPercentMask = 0x7F;
constexpr quint8 kPreciseChargingBit = 0x80;
constexpr qint64 kMaximumPercent = 100;
constexpr qint64 kAgreementSpan = 10;

// A field of 7 gives 70 and 10 gives 100, while 11 to 15 give no level.
std::optional<qint64> tensField(int nibble) {
    if (nibble > kNibbleTens) return std::nullopt;
    return qint64(nibble) * kNibbleTens;
}

struct PreciseLevel {
    qint64 percent;
    bool charging;
};

// The top bit is the charging flag and the rest the percentage: 0xD5 gives 85 and charging, 0x55
// gives 85 and not charging, and 0x65 is 101 and is refused.
std::optional<PreciseLevel> preciseByte(quint8 byte) {
    if (byte == kAbsentByte) return std::nullopt;
    const qint64 percent = byte & kPercentMask;
    if (percent > kMaximumPercent) return std::nullopt;
    return PreciseLevel{percent, (byte & kPreciseChargingBit) != 0};
}

// A 1 % percent agrees with a 10 % level when its tens lie within ten of it.
bool agrees(const std::optional<PreciseLevel>& precise, const std::optional<qint64>& level) {
    // An unknown value on either side counts as no agreement, so callers that want to tolerate one
    // must test for it themselves. For example, 87 is cut to 80, which agrees with 90 but not with
    // 100.
    if (!precise || !level) return false;
    const qint64 difference = (precise->percent / kNibbleTens) * kNibbleTens - *level;
    return difference >= -kAgreementSpan && difference <= kAgreementSpan;
}

// Whether byte A belongs to the left bud (and B to the right), from how each agrees with the 10 %
// levels; the three steps are kept exactly, an unknown side never decides against a byte.
bool keepsOrder(const std::optional<PreciseLevel>& a, const std::optional<PreciseLevel>& b,
                const std::optional<qint64>& left, const std::optional<qint64>& right) {
    // With left 50, right 90, A 92 and B 54, A does not fit left, B does fit left and A fits
    // right, so the result is false and the bytes are swapped.
    const bool aFitsLeft = !a || !left || agrees(a, left);
    const bool bFitsRight = !b || !right || agrees(b, right);
    if (aFitsLeft && bFitsRight) return true;
    // B cannot be the left bud, so swapping would not help and the order stays.
    if (b && left && !agrees(b, left)) return true;
    const bool swaps = !a || !right || agrees(a, right);
    return !swaps;
}

void applyPrecise(const std::optional<PreciseLevel>& precise, std::optional<qint64>& level, bool& charging) {
    // A missing 1 % byte leaves both the coarse level and the coarse charging flag in place.
    if (!precise) return;
    level = precise->percent;
    charging = precise->charging;
}

template <std::size_t N>
bool contains(const quint16 (&models)[N], quint16 model) {
    return std::find(std::begin(models), std::end(models), model) != std::end(models);
}

}  // namespace

bool AirPodsReading::isSingleBatteryModel(quint16 model) {
    return contains(kSingleBatteryModels, model);
}

bool AirPodsReading::isProModel(quint16 model) {
    return contains(kProModels, model);
}

std::optional<AirPodsReading> AirPodsReading::parse(const QByteArray& data,
                                                    const std::optional<QString>& name, Date seen) {
    // The cast keeps bytes of 0x80 and above positive where char is signed; without it the shifts
    // and the comparison with 0xFF would go wrong. It may only be called once the length has been
    // checked.
    const auto byte = [&data](qsizetype offset) { return static_cast<quint8>(data.at(offset)); };
    if (data.size() < kMinimumLength) return std::nullopt;
    if (byte(kCompanyLowByte) != kCompanyLow || byte(kCompanyHighByte) != kCompanyHigh) return std::nullopt;
    if (byte(kMessageByte) != kProximityMessage || byte(kMarkerByte) != kProximityMarker) return std::nullopt;
    const QString trimmed = name.value_or(QString()).trimmed();
    // Listeners file readings by name, so data without a name, or with one of only spaces, gives
    // no reading.
    if (trimmed.isEmpty()) return std::nullopt;

    AirPodsReading reading;
    reading.name = trimmed;
    // Bytes 0x34 and 0x12 give model 0x1234.
    reading.model = quint16(byte(kModelLowByte) | (byte(kModelHighByte) << 8));
    reading.seen = seen;

    const int high = byte(kBudsByte) >> 4;
    const int low = byte(kBudsByte) & 0x0F;
    const quint8 caseByte = byte(kCaseByte);
    const bool leftInLowNibble = (byte(kStatusByte) & kStatusLeftInLowNibble) != 0;
    // The status bit swaps the nibbles and the charging bits together. With byte 8 at 0x95, a set
    // bit gives left 50 and right 90, a clear one left 90 and right 50.
    reading.left = tensField(leftInLowNibble ? low : high);
    reading.right = tensField(leftInLowNibble ? high : low);
    reading.leftCharging = (caseByte & (leftInLowNibble ? kChargingBit4 : kChargingBit5)) != 0;
    reading.rightCharging = (caseByte & (leftInLowNibble ? kChargingBit5 : kChargingBit4)) != 0;
    reading.caseLevel = tensField(caseByte & 0x0F);
    reading.caseCharging = (caseByte & kCaseChargingBit) != 0;

    const bool singleBattery = reading.isSingleBattery();
    if (singleBattery) {
        // The low nibble is used whatever the status bit says, and the other levels are emptied so
        // that they cannot pass for real ones.
        reading.single = tensField(low);
        reading.left = reading.right = reading.caseLevel = std::nullopt;
    }

    if (data.size() >= kPreciseLength) {
        const std::optional<PreciseLevel> a = preciseByte(byte(kPreciseA));
        const std::optional<PreciseLevel> b = preciseByte(byte(kPreciseB));
        if (singleBattery) {
            if (a) {
                // `leftCharging` serves as the charging flag of the single battery.
                applyPrecise(a, reading.single, reading.leftCharging);
                reading.precise = true;
            }
        } else if (a || b) {
            // Decided once, before either level is replaced: the next line overwrites the left
            // level this choice is based on.
            const bool keep = keepsOrder(a, b, reading.left, reading.right);
            applyPrecise(keep ? a : b, reading.left, reading.leftCharging);
            applyPrecise(keep ? b : a, reading.right, reading.rightCharging);
            applyPrecise(preciseByte(byte(kPreciseCase)), reading.caseLevel, reading.caseCharging);
            // Set as soon as one bud's byte is known, so the other levels may still be multiples
            // of ten.
            reading.precise = true;
        }
    }

    if (!reading.left && !reading.right && !reading.single && !reading.caseLevel) return std::nullopt;
    return reading;
}

// Two known buds give the lower one, so 80 and 60 give 60; a lone bud gives its own level, and the
// case never counts.
std::optional<qint64> AirPodsReading::level() const {
    if (single) return single;
    if (left && right) return std::min(*left, *right);
    return left ? left : right;
}

AirPodsReading AirPodsReading::carryingCase(const std::optional<AirPodsReading>& previous) const {
    AirPodsReading result = *this;
    if (caseLevel) {
        // Stamps the case level with the time it was heard, which later readings measure its age
        // from.
        result.caseSeen = caseSeen.value_or(seen);
        return result;
    }
    if (!previous || !previous->caseLevel) return result;
    const Date previousCase = previous->caseSeen.value_or(previous->seen);
    if (seen.secondsSince(previousCase) >= kCaseCarrySeconds) return result;
    result.caseLevel = previous->caseLevel;
    result.caseCharging = false;
    // The original time is passed on instead of this reading's, so repeated carrying cannot keep
    // an old case level alive beyond the limit.
    result.caseSeen = previousCase;
    return result;
}
