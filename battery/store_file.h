#pragma once

#include "platform/clock.h"
#include "platform/date.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// What the stores (health history, heat log, charge timeline) share about their files.
namespace StoreFile {

// The user's data folder, $XDG_DATA_HOME/Brightwell: the one place that names it. Every store
// keeps its file there (and later stores follow `defaultPath`).
QString userFolder();
// Where the stores built without a path of their own keep their files: the user's data folder,
// or the scratch folder a developer mode records into (see `recordInto`).
QString folder();
// From now on stores built without a path keep their files in `scratchFolder`, so a developer
// mode (the self-test, the render modes) never writes the user's stores, nor shares a file with a
// running Brightwell. An empty text goes back to the user's folder.
void recordInto(const QString& scratchFolder);
// `fileName` in `folder()`; the folder is created when missing (a failure is ignored: the store's
// writes then fail quietly).
QString defaultPath(const QString& fileName);

// The outcome of reading a store file. Only a missing file is an ordinary empty store: a file that
// exists but cannot be read is the user's data all the same, so the store leaves it alone.
struct ReadResult {
    enum class Status { Missing, Unreadable, Read };
    Status status = Status::Missing;
    QByteArray bytes;
};
ReadResult read(const QString& path);

// Replaces the whole file atomically (a temporary file renamed over it); false on any failure,
// which leaves the old file as it was.
bool writeAtomically(const QString& path, const QByteArray& bytes);

// How a store that loaded its file may write it during this run.
enum class WriteAccess {
    Allowed,  // missing, decoded, or set aside: writing starts a fresh file
    Blocked,  // unreadable, or damaged and could not be set aside: never written over
};

// Loads a whole-file store: a missing file leaves the store empty and writable; an unreadable one
// leaves it empty and Blocked. Bytes that `decode` refuses (it returns false) are set aside with
// quarantineCorruptFile, stamped with `clock`: Allowed when moved, Blocked when they could not be.
WriteAccess load(const QString& path, const Clock& clock,
                 const std::function<bool(const QByteArray&)>& decode);

// Strict readers of decoded JSON values: a value of another kind gives nothing (QJsonValue's own
// toInt/toBool would quietly give a default).
std::optional<qint64> integer(const QJsonValue& value);  // a whole number within ±2^53
std::optional<double> real(const QJsonValue& value);     // any finite number
std::optional<bool> boolean(const QJsonValue& value);
std::optional<QString> text(const QJsonValue& value);
// Seconds since 2001-01-01 00:00:00 UTC.
std::optional<Date> date(const QJsonValue& value);
// A UUID in its hyphenated text form (either case), without braces.
std::optional<QUuid> uuid(const QJsonValue& value);
// How the stores write one: upper-case, hyphenated, without braces.
inline QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}
inline QJsonValue dateValue(Date date) {
    return QJsonValue(date.sinceReference);
}

}  // namespace StoreFile
