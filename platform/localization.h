#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <variant>

// User-visible sentences are looked up whole, keyed by their English form, in which an inserted
// integer stands as "%lld", an inserted text as "%@" and a literal percent sign as "%%".
// Translations may number their arguments ("%2$@ … %1$lld") to reorder them.
// Tables are <language>.lproj/Localizable.strings files in the program's resource folder.
class LocArg {
public:
    LocArg(int value) : value_(static_cast<qint64>(value)) {}
    LocArg(long value) : value_(static_cast<qint64>(value)) {}
    LocArg(long long value) : value_(static_cast<qint64>(value)) {}
    LocArg(const QString& value) : value_(value) {}
    LocArg(const char* value) : value_(QString::fromUtf8(value)) {}

    QString asText() const;
    qint64 asInteger() const;

private:
    std::variant<qint64, QString> value_;
};

// The localized form of an English sentence without arguments.
QString localized(const QString& english);
// The localized form with its placeholders filled in order.
QString localized(const QString& english, std::initializer_list<LocArg> args);

namespace Localization {

// Fills "%lld", "%@", "%%" and their numbered forms in `pattern` with `args`.
QString fill(const QString& pattern, const QList<LocArg>& args);

// The language whose table is in use ("en" when none is chosen).
QString language();
// Chooses the language for this process; an empty code means the English forms.
void setLanguage(const QString& code);
// The language codes that have a table in the resource folder.
QStringList availableLanguages();

// Parses the text of a .strings file; nothing when it is malformed.
std::optional<QHash<QString, QString>> parseStringsFile(const QString& text);

// The program's resource folder: $KESTRIN_RESOURCES, else resources/ beside the executable,
// else ../share/kestrin/resources.
QString resourceFolder();

}  // namespace Localization
