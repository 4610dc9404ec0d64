/*
 * Reads and replaces whole store files, decides whether a store may write its file again, and
 * turns loose JSON values into typed ones or nothing. A load passes through read, then the store's
 * own decoder and, when that refuses the bytes, the quarantine. The folder functions share one
 * setting, so recordInto has to run before a store asks for its default path: a path already
 * handed out does not follow a later change.
 */
#include "battery/store_file.h"

#include "platform/atomic_file.h"
#include "platform/quarantine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>

namespace StoreFile {

namespace {
// Above this, neighbouring whole numbers share a double: 2^53 + 1 is stored as 2^53.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53
}

namespace {

// Set once by the entry point, before any store is built; read on the main thread only.
QString& scratchFolder() {
    static QString folder;
    return folder;
}

}  // namespace

QString userFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Brightwell";
}

QString folder() {
    return scratchFolder().isEmpty() ? userFolder() : scratchFolder();
}

void recordInto(const QString& scratch) {
    scratchFolder() = scratch;
}

QString defaultPath(const QString& fileName) {
    const QString stores = folder();
    QDir().mkpath(stores);
    return stores + "/" + fileName;
}

ReadResult read(const QString& path) {
    QFile file(path);
    // A dangling link or a vanished file is missing; anything that is there but refuses to be
    // read (permissions, a folder in its place, an I/O error) is not.
    if (!QFileInfo(path).exists()) return {ReadResult::Status::Missing, {}};
    if (!file.open(QIODevice::ReadOnly)) return {ReadResult::Status::Unreadable, {}};
    QByteArray bytes = file.readAll();
    // readAll has no failure result and may return just the part read before an error, so the
    // error state decides; otherwise a cut-off store would pass for a whole one.
    if (file.error() != QFileDevice::NoError) return {ReadResult::Status::Unreadable, {}};
    return {ReadResult::Status::Read, std::move(bytes)};
}

WriteAccess load(const QString& path, const Clock& clock,
                 const std::function<bool(const QByteArray&)>& decode) {
    const ReadResult file = read(path);
    switch (file.status) {
        case ReadResult::Status::Missing:
            return WriteAccess::Allowed;
        case ReadResult::Status::Unreadable:
            return WriteAccess::Blocked;
        case ReadResult::Status::Read:
            break;
    }
    // A file of zero bytes gets here too, as an empty array, so the decoder decides whether that
    // counts as damage.
    if (decode(file.bytes)) return WriteAccess::Allowed;
    return quarantineCorruptFile(path, clock.now()) ? WriteAccess::Allowed : WriteAccess::Blocked;
}

bool writeAtomically(const QString& path, const QByteArray& bytes) {
    return AtomicFile::write(path, bytes);
}

std::optional<qint64> integer(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // 80.0 passes and 80.5 does not. The range test also keeps the cast below defined, since a
    // double outside qint64 has no valid conversion.
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > kLargestExactInteger)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<double> real(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble())) return std::nullopt;
    return value.toDouble();
}

std::optional<bool> boolean(const QJsonValue& value) {
    if (!value.isBool()) return std::nullopt;
    return value.toBool();
}

std::optional<QString> text(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

std::optional<Date> date(const QJsonValue& value) {
    auto seconds = real(value);
    if (!seconds) return std::nullopt;
    return Date{*seconds};
}

std::optional<QUuid> uuid(const QJsonValue& value) {
    // QUuid::fromString also takes text in braces, so this pattern is what narrows the form.
    static const QRegularExpression pattern(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$");
    // The variable hides the function of the same name within its own initializer, hence the
    // qualified call.
    auto text = StoreFile::text(value);
    if (!text || !pattern.match(*text).hasMatch()) return std::nullopt;
    return QUuid::fromString(*text);
}

}  // namespace StoreFile
