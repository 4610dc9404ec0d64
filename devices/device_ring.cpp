/*
 * Chooses the name of the symbol a device is drawn with. The family decides first; for an iPhone
 * or iPad the model text is then split into two numbers, which are compared with generation
 * limits, while the full text is looked up in a list of exceptions. Text that can't be split ends
 * in the family's plain symbol. No state is kept between calls.
 */
#include "devices/device_ring.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kIPhonePrefix = QStringLiteral("iPhone");
const QString kIPadPrefix = QStringLiteral("iPad");

// Models with a Home button from the generations that otherwise have the newer body.
const QStringList kIPhoneHomeButtonModels = {"iPhone8,4",  "iPhone12,8", "iPhone14,6", "iPhone10,1",
                                             "iPhone10,2", "iPhone10,4", "iPhone10,5"};
const QStringList kIPadHomeButtonModels = {"iPad11,1", "iPad11,2", "iPad11,3", "iPad11,4",
                                           "iPad11,6", "iPad11,7", "iPad12,1", "iPad12,2"};

constexpr qint64 kFirstIPhoneWithoutButton = 10;
constexpr qint64 kIPhoneNewestBodyGeneration = 15;  // from minor 2; every later generation
constexpr qint64 kIPhoneNewestBodyMinor = 2;
constexpr qint64 kLastIPadWithButton = 7;

// An optional sign and ASCII digits only: QString::toLongLong also takes blanks around the number.
std::optional<qint64> wholeNumber(const QString& piece) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(piece).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok);
    // The pattern sets no limit on length, so a number too large for qint64 gets this far and is
    // refused here.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

std::optional<std::pair<qint64, qint64>> DeviceRing::modelNumbers(const QString& model,
                                                                  const QString& prefix) {
    if (!model.startsWith(prefix)) return std::nullopt;
    // "iPhone15,2" leaves "15" and "2"; "iPhone15" leaves a single piece and is refused below.
    const QStringList pieces = model.mid(prefix.size()).split(',', Qt::SkipEmptyParts);
    if (pieces.size() != 2) return std::nullopt;
    const std::optional<qint64> major = wholeNumber(pieces[0]);
    const std::optional<qint64> minor = wholeNumber(pieces[1]);
    if (!major || !minor) return std::nullopt;
    return std::pair{*major, *minor};
}

QString DeviceRing::iPhoneSymbol(const std::optional<QString>& model) {
    const auto numbers = model ? modelNumbers(*model, kIPhonePrefix) : std::nullopt;
    if (!numbers) return QStringLiteral("iphone");
    const auto [major, minor] = *numbers;
    // The exceptions must be tested before the generations: "iPhone12,8" has major 12 and would
    // otherwise end as gen2.
    if (major < kFirstIPhoneWithoutButton || kIPhoneHomeButtonModels.contains(*model)) {
        return QStringLiteral("iphone.gen1");
    }
    // The minor number counts in generation 15 alone: 15,2 is gen3 and 15,1 is gen2, while 16,1 is
    // gen3 despite its low minor.
    if (major > kIPhoneNewestBodyGeneration ||
        (major == kIPhoneNewestBodyGeneration && minor >= kIPhoneNewestBodyMinor)) {
        return QStringLiteral("iphone.gen3");
    }
    return QStringLiteral("iphone.gen2");
}

QString DeviceRing::iPadSymbol(const std::optional<QString>& model) {
    const auto numbers = model ? modelNumbers(*model, kIPadPrefix) : std::nullopt;
    if (!numbers) return QStringLiteral("ipad");
    // "iPad7,11" passes by its major number and "iPad11,6" by the list; "iPad8,1" meets neither
    // test and becomes gen2.
    if (numbers->first <= kLastIPadWithButton || kIPadHomeButtonModels.contains(*model)) {
        return QStringLiteral("ipad.gen1");
    }
    return QStringLiteral("ipad.gen2");
}

QString DeviceRing::symbol(const IOSDevice& device) {
    switch (device.family()) {
        case IOSDevice::Family::watch:
            return QStringLiteral("applewatch.watchface");
        case IOSDevice::Family::iPad:
            // The family and the model are judged separately: an iPad whose model doesn't start
            // with "iPad" still gets the plain "ipad".
            return iPadSymbol(device.model);
        case IOSDevice::Family::iPod:
            return QStringLiteral("ipodtouch");
        case IOSDevice::Family::iPhone:
            break;
    }
    return iPhoneSymbol(device.model);
}
