#include "platform/autostart_entry.h"

#include "platform/atomic_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <optional>

namespace {

constexpr const char* kEntryGroup = "[Desktop Entry]";

// The value of `key` in the desktop-entry group of `text`, trimmed; nothing when absent.
std::optional<QString> entryValue(const QString& text, const QString& key) {
    bool inEntryGroup = false;
    for (const QString& rawLine : text.split('\n')) {
        const QString line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inEntryGroup = line == kEntryGroup;
            continue;
        }
        if (!inEntryGroup || line.startsWith('#')) continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || line.left(equals).trimmed() != key) continue;
        return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

}  // namespace

AutostartEntry AutostartEntry::standard() {
    return AutostartEntry(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart",
        QCoreApplication::applicationFilePath());
}

AutostartEntry::AutostartEntry(QString folder, QString programPath)
    : folder_(std::move(folder)), programPath_(std::move(programPath)) {}

QString AutostartEntry::filePath() const {
    return folder_ + "/" + kFileName;
}

AutostartEntry::Status AutostartEntry::status() const {
    QFile file(filePath());
    if (!file.exists()) return Status::notRegistered;
    // A file the desktop cannot read does not start anything either.
    if (!file.open(QIODevice::ReadOnly)) return Status::disabled;
    return statusOfText(QString::fromUtf8(file.readAll()));
}

bool AutostartEntry::registerEntry() const {
    if (!QDir().mkpath(folder_)) return false;
    return AtomicFile::write(filePath(), entryText(programPath_).toUtf8());
}

bool AutostartEntry::unregisterEntry() const {
    QFile file(filePath());
    if (!file.exists()) return true;
    return file.remove();
}

QString AutostartEntry::entryText(const QString& programPath) {
    return QString(kEntryGroup) +
           "\n"
           "Type=Application\n"
           "Name=Brightwell\n"
           "Comment=Battery companion in the status area\n"
           "Exec=" +
           execValue(programPath) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

QString AutostartEntry::execValue(const QString& programPath) {
    // First the Exec key's own quoting: the program is one quoted argument.
    QString quoted = "\"";
    for (const QChar c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '%') {
            quoted += "%%";
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    // Then the escapes of every string value, which a reader undoes before the quoting: so a
    // backslash in the path ends up as four in the file.
    QString value;
    for (const QChar c : quoted) {
        if (c == '\\') {
            value += "\\\\";
        } else if (c == '\n') {
            value += "\\n";
        } else if (c == '\t') {
            value += "\\t";
        } else if (c == '\r') {
            value += "\\r";
        } else {
            value += c;
        }
    }
    return value;
}

AutostartEntry::Status AutostartEntry::statusOfText(const QString& text) {
    // Without its desktop-entry group the file is not an entry the desktop would run.
    bool hasEntryGroup = false;
    for (const QString& line : text.split('\n'))
        hasEntryGroup = hasEntryGroup || line.trimmed() == kEntryGroup;
    if (!hasEntryGroup) return Status::disabled;
    if (entryValue(text, "Hidden") == QString("true")) return Status::disabled;
    if (entryValue(text, "X-GNOME-Autostart-enabled") == QString("false")) return Status::disabled;
    return Status::enabled;
}
