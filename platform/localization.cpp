/*
 * Looks up whole English sentences in the chosen language's table and fills their placeholders.
 * One process-wide table, guarded by one mutex, holds the language and its entries. setLanguage()
 * only empties the table, and the next localized() call reads the file through loadTable() and
 * parseStringsFile(). A sentence without an entry comes back in English, so a missing or malformed
 * table never stops a lookup. Filling needs no shared state and happens after the lock is
 * released.
 */
#include "platform/localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The loaded flag means that loading was tried, not that entries were found.
struct Table {
    QString language = "en";
    QHash<QString, QString> entries;
    bool loaded = false;
};

// Sentences are looked up from the shortcuts' worker thread too.
QMutex& tableMutex() {
    static QMutex mutex;
    return mutex;
}

Table& table() {
    static Table instance;
    return instance;
}

// Returns an empty table when the file cannot be opened or parsed, which makes each lookup fall
// back to English.
QHash<QString, QString> loadTable(const QString& code) {
    QFile file(Localization::resourceFolder() + "/" + code + ".lproj/Localizable.strings");
    if (!file.open(QIODevice::ReadOnly)) return {};
    auto parsed = Localization::parseStringsFile(QString::fromUtf8(file.readAll()));
    return parsed.value_or(QHash<QString, QString>{});
}

// The caller holds tableMutex(). The flag is set before the file is read, so a missing table costs
// one attempt and not one per lookup; setLanguage() clears it to allow another. English has no
// table to read, because the keys are the English sentences themselves.
void ensureLoaded(Table& current) {
    if (current.loaded) return;
    current.loaded = true;
    if (current.language != "en") current.entries = loadTable(current.language);
}

}  // namespace

QString LocArg::asText() const {
    if (const auto* number = std::get_if<qint64>(&value_)) return QString::number(*number);
    return std::get<QString>(value_);
}

// A text argument in an integer placeholder is parsed as a decimal number, and gives 0 when it is
// not one.
qint64 LocArg::asInteger() const {
    if (const auto* number = std::get_if<qint64>(&value_)) return *number;
    return std::get<QString>(value_).toLongLong();
}

// The lock also covers the first reading of the file, so a second thread waits for the full table
// and does not see an empty one.
QString localized(const QString& english) {
    QMutexLocker lock(&tableMutex());
    Table& current = table();
    ensureLoaded(current);
    const auto found = current.entries.constFind(english);
    return found == current.entries.constEnd() ? english : *found;
}

QString localized(const QString& english, std::initializer_list<LocArg> args) {
    return Localization::fill(localized(english), QList<LocArg>(args));
}

namespace Localization {

// Scans once from left to right and never rescans inserted text, so a percent sign inside an
// argument stays as it is. With the arguments 3 and "Mail", "%2$@: %1$lld" becomes "Mail: 3".
QString fill(const QString& pattern, const QList<LocArg>& args) {
    QString out;
    out.reserve(pattern.size() + 16);
    int next = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A percent sign at the very end has nothing after it and is kept as text.
        if (c != '%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        int j = i + 1;
        if (pattern[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        // Optional position: digits followed by '$'.
        int position = -1;
        int k = j;
        while (k < pattern.size() && pattern[k].isDigit()) ++k;
        // The digits count as a position only when '$' follows them. Positions start at 1 in the
        // pattern and at 0 in the list, so "%2$@" gives 1.
        if (k > j && k < pattern.size() && pattern[k] == '$') {
            position = pattern.mid(j, k - j).toInt() - 1;
            j = k + 1;
        }
        const bool isText = pattern.mid(j, 1) == "@";
        const bool isInteger = pattern.mid(j, 3) == "lld";
        // An unknown placeholder keeps its percent sign, and the characters after it are copied by
        // the following rounds.
        if (!isText && !isInteger) {
            out += c;
            continue;
        }
        // Only placeholders without a position move the counter on.
        const int index = position >= 0 ? position : next++;
        // A placeholder without a matching argument is dropped from the output.
        if (index >= 0 && index < args.size()) {
            out += isText ? args[index].asText() : QString::number(args[index].asInteger());
        }
        // Stops on the placeholder's last character, since the loop adds one more: "@" is one
        // character long, "lld" three.
        i = j + (isText ? 0 : 2);
    }
    return out;
}

QString language() {
    QMutexLocker lock(&tableMutex());
    return table().language;
}

// The old entries must go together with the flag, or sentences of the previous language would
// remain in use.
void setLanguage(const QString& code) {
    QMutexLocker lock(&tableMutex());
    Table& current = table();
    current.language = code.isEmpty() ? QString("en") : code;
    current.entries.clear();
    current.loaded = false;
}

QStringList availableLanguages() {
    QStringList codes;
    const QDir folder(resourceFolder());
    // The suffix ".lproj" has six characters, so "fr.lproj" gives "fr".
    for (const QString& entry : folder.entryList({"*.lproj"}, QDir::Dirs)) codes.append(entry.chopped(6));
    codes.sort();
    return codes;
}

// Reads entries of the form "key" = "value"; with white space and comments allowed between the
// parts. One malformed entry rejects the whole text, while an empty text is a valid empty table.
// When a key occurs twice, the later value wins.
std::optional<QHash<QString, QString>> parseStringsFile(const QString& text) {
    QHash<QString, QString> entries;
    int i = 0;
    const int n = text.size();
    auto skipSpaceAndComments = [&]() -> bool {
        while (i < n) {
            if (text[i].isSpace()) {
                ++i;
            } else if (text.mid(i, 2) == "//") {
                while (i < n && text[i] != '\n') ++i;
            } else if (text.mid(i, 2) == "/*") {
                const int end = text.indexOf("*/", i + 2);
                // A block comment that is never closed makes the text malformed.
                if (end < 0) return false;
                i = end + 2;
            } else {
                break;
            }
        }
        return true;
    };
    auto readQuoted = [&]() -> std::optional<QString> {
        if (i >= n || text[i] != '"') return std::nullopt;
        ++i;
        QString value;
        while (i < n && text[i] != '"') {
            if (text[i] == '\\' && i + 1 < n) {
                const QChar escaped = text[i + 1];
                // Only \n and \t are translated; any other escaped character stands for itself,
                // which covers \" and \\.
                value += escaped == 'n' ? QChar('\n') : escaped == 't' ? QChar('\t') : escaped;
                i += 2;
            } else {
                value += text[i++];
            }
        }
        // The text ended before the closing quote.
        if (i >= n) return std::nullopt;
        ++i;
        return value;
    };
    while (true) {
        if (!skipSpaceAndComments()) return std::nullopt;
        if (i >= n) break;
        auto key = readQuoted();
        if (!key || !skipSpaceAndComments() || i >= n || text[i] != '=') return std::nullopt;
        ++i;
        if (!skipSpaceAndComments()) return std::nullopt;
        auto value = readQuoted();
        if (!value || !skipSpaceAndComments() || i >= n || text[i] != ';') return std::nullopt;
        ++i;
        entries.insert(*key, *value);
    }
    return entries;
}

QString resourceFolder() {
    const QString fromEnvironment = qEnvironmentVariable("KESTRIN_RESOURCES");
    // A folder named by the environment is taken as given, without checking that it exists.
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString beside = appDir + "/resources";
    if (QDir(beside).exists()) return beside;
    return QDir::cleanPath(appDir + "/../share/kestrin/resources");
}

}  // namespace Localization
