#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

// The string-table checks and the helpers they share with their unit tests.
namespace SelfTest {

// The placeholders of a sentence as the tables write them.
inline const char* const kPlaceholderPattern = R"(%(?:\d+\$)?(?:@|lld|ld|d|u|\.\d+f|f|s|%))";

// The table "<language>.lproj/Localizable.strings" in `resourceFolder`; nothing when it is
// missing or not a table of texts.
std::optional<QHash<QString, QString>> loadLocalizableStrings(const QString& language,
                                                              const QString& resourceFolder);
// The placeholders of `text` in argument order, "%%" left out and numbered ones ("%2$@") written
// plainly ("%@"), so a translation that reorders its arguments lists the same as its key.
QStringList formatSpecifiers(const QString& text, const QRegularExpression& pattern);
// The languages with a table beside English: the folder's "*.lproj" names except "en" and
// "Base", sorted.
QStringList shippedLanguages(const QString& resourceFolder);

// Every check of the scenario on the tables in `resourceFolder`.
void localizationChecks(const QString& resourceFolder);

}  // namespace SelfTest
