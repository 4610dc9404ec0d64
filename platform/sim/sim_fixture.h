#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Reading the simulated machine's fixture files. Files are read afresh on every call so a test
// can edit one to simulate a change.
namespace SimFixture {

// The JSON object in `file` of `folder`; nothing when missing or malformed.
std::optional<QJsonObject> readObject(const QString& folder, const QString& file);
std::optional<QJsonValue> readValue(const QString& folder, const QString& file);
// The raw bytes of a file (canned command output); nothing when missing, not a regular file or
// larger than any fixture (4 MiB).
std::optional<QByteArray> readBytes(const QString& folder, const QString& file);

// An integer from a JSON number (whole, within ±2^53) or from {"int": "<decimal>"}.
std::optional<qint64> integer(const QJsonValue& value);
// An unsigned 64-bit integer from {"uint64": "<decimal>"} or a non-negative whole JSON number.
std::optional<quint64> unsignedInteger(const QJsonValue& value);

}  // namespace SimFixture
