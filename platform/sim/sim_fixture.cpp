/*
 * Loads fixture files in layers: checked raw bytes, then parsed JSON, then a JSON object, each
 * layer passing on the empty result of the one below. The two number readers work on values
 * already parsed, and also take decimal strings in a tag object, since a JSON double loses digits
 * beyond 2^53. A failure gives an empty optional without its reason.
 */
#include "platform/sim/sim_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace SimFixture {

namespace {
constexpr double kLargestExactDouble = 9007199254740992.0;  // 2^53
// Far beyond any fixture; a file larger than this is not one.
constexpr qint64 kLargestFixtureBytes = 4 * 1024 * 1024;
}  // namespace

std::optional<QByteArray> readBytes(const QString& folder, const QString& file) {
    // The name must be a plain one directly in the folder: "sub/x.json", "../x.json" and ".x" all
    // give nothing.
    if (file.contains('/') || file.startsWith('.')) return std::nullopt;
    const QString path = folder + "/" + file;
    // Only a regular file (after links) is read: a device or a pipe could go on forever or block.
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QFile handle(path);
    if (!handle.open(QIODevice::ReadOnly)) return std::nullopt;
    // Asking for one byte past the limit tells a file of exactly 4 MiB, which passes, from a
    // larger one, without loading the rest.
    QByteArray bytes = handle.read(kLargestFixtureBytes + 1);
    if (bytes.size() > kLargestFixtureBytes) return std::nullopt;
    return bytes;
}

std::optional<QJsonValue> readValue(const QString& folder, const QString& file) {
    auto bytes = readBytes(folder, file);
    if (!bytes) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    if (document.isObject()) return QJsonValue(document.object());
    if (document.isArray()) return QJsonValue(document.array());
    return std::nullopt;
}

std::optional<QJsonObject> readObject(const QString& folder, const QString& file) {
    auto value = readValue(folder, file);
    if (!value || !value->isObject()) return std::nullopt;
    return value->toObject();
}

std::optional<qint64> integer(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The range is checked before the cast, because converting a double that does not fit
        // qint64 is undefined. 3.0 gives 3, 3.5 gives nothing.
        if (std::isfinite(number) && std::floor(number) == number &&
            std::fabs(number) <= kLargestExactDouble) {
            return static_cast<qint64>(number);
        }
        return std::nullopt;
    }
    if (value.isObject() && value.toObject().value("int").isString()) {
        bool ok = false;
        const qint64 number = value.toObject().value("int").toString().toLongLong(&ok);
        if (ok) return number;
    }
    return std::nullopt;
}

std::optional<quint64> unsignedInteger(const QJsonValue& value) {
    if (value.isObject() && value.toObject().value("uint64").isString()) {
        bool ok = false;
        const quint64 number = value.toObject().value("uint64").toString().toULongLong(&ok);
        if (ok) return number;
        return std::nullopt;
    }
    // Without a "uint64" string the signed reader decides, so {"int": "5"} gives 5 and -1 gives
    // nothing.
    auto signedValue = integer(value);
    if (signedValue && *signedValue >= 0) return static_cast<quint64>(*signedValue);
    return std::nullopt;
}

}  // namespace SimFixture
