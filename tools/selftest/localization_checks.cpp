/*
 * Compares each shipped translation table with the English one and reports, per language, the keys
 * it lacks and the keys whose placeholders differ. The English table is loaded first and drives
 * the comparison, so a key that exists only in a translation is not looked at. A translation table
 * that can't be loaded fails its own check and the loop moves on, while a missing or empty English
 * table ends the run.
 */
#include "tools/selftest/localization_checks.h"

#include "platform/localization.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace SelfTest {

namespace {

// How many of the offending keys a detail names.
constexpr qsizetype kMissingKeysShown = 3;
constexpr qsizetype kMismatchedKeysShown = 2;

}  // namespace

std::optional<QHash<QString, QString>> loadLocalizableStrings(const QString& language,
                                                              const QString& resourceFolder) {
    QFile file(resourceFolder + "/" + language + ".lproj/Localizable.strings");
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return Localization::parseStringsFile(QString::fromUtf8(file.readAll()));
}

QStringList formatSpecifiers(const QString& text, const QRegularExpression& pattern) {
    struct Placeholder {
        qsizetype position;
        QString text;
    };
    QList<Placeholder> found;
    qsizetype ordinal = 0;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QString match = matches.next().captured(0);
        // Skipped before the ordinal is raised, because "%%" takes no argument: in "%d%% %@" the
        // "%d" is number 1 and the "%@" number 2.
        if (match == "%%") continue;
        ++ordinal;
        const qsizetype dollar = match.indexOf('$');
        bool numbered = false;
        // In "%2$@" the dollar sits at index 2, so the single character "2" is converted and the
        // stored text becomes "%@". Without a dollar, indexOf gives -1, `numbered` stays false and
        // the match takes its ordinal as position.
        const qsizetype position = dollar > 1 ? match.mid(1, dollar - 1).toLongLong(&numbered) : 0;
        if (numbered) {
            found.append({position, "%" + match.mid(dollar + 1)});
        } else {
            found.append({ordinal, match});
        }
    }
    // Stable, so two placeholders with the same argument number keep the order in which the text
    // has them.
    std::stable_sort(found.begin(), found.end(),
                     [](const Placeholder& a, const Placeholder& b) { return a.position < b.position; });
    QStringList texts;
    for (const Placeholder& placeholder : found) texts.append(placeholder.text);
    return texts;
}

QStringList shippedLanguages(const QString& resourceFolder) {
    QStringList languages;
    const QDir folder(resourceFolder);
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (!name.endsWith(".lproj") || name == "en.lproj" || name == "Base.lproj") continue;
        // Six characters is the length of ".lproj": "de.lproj" becomes "de".
        languages.append(name.chopped(6));
    }
    languages.sort();
    return languages;
}

void localizationChecks(const QString& resourceFolder) {
    const auto english = loadLocalizableStrings("en", resourceFolder);
    // An empty table has to stop here too: the loop below would find nothing missing and pass each
    // language.
    if (!english || english->isEmpty()) {
        check("l10n: English table present", false);
        return;
    }
    const QRegularExpression pattern(kPlaceholderPattern);
    const QStringList languages = shippedLanguages(resourceFolder);
    check("l10n: languages shipped alongside English", !languages.isEmpty(), languages.join(" "));

    for (const QString& language : languages) {
        const QString prefix = "l10n " + language + ": ";
        const auto table = loadLocalizableStrings(language, resourceFolder);
        if (!table) {
            check(prefix + "table present", false);
            continue;
        }
        QStringList missing;
        QStringList mismatched;
        for (auto it = english->constBegin(); it != english->constEnd(); ++it) {
            const auto translation = table->constFind(it.key());
            if (translation == table->constEnd()) {
                // The placeholders are taken from the key itself, not from the English value, so
                // the keys must carry the same placeholders as the sentences.
                missing.append(it.key());
            } else if (formatSpecifiers(it.key(), pattern) != formatSpecifiers(*translation, pattern)) {
                mismatched.append(it.key());
            }
        }
        // QHash has no fixed order, so which keys the detail names can change from run to run; the
        // count doesn't.
        check(prefix + "every key translated", missing.isEmpty(),
              missing.isEmpty() ? QString("%1 keys").arg(table->size())
                                : QString("missing %1: %2")
                                      .arg(missing.size())
                                      .arg(SelfTestText::quotedList(
                                          missing.first(std::min(missing.size(), kMissingKeysShown)))));
        check(prefix + "placeholders match the source", mismatched.isEmpty(),
              mismatched.isEmpty() ? QString()
                                   : QString("%1 e.g. %2")
                                         .arg(mismatched.size())
                                         .arg(SelfTestText::quotedList(mismatched.first(
                                             std::min(mismatched.size(), kMismatchedKeysShown)))));
    }
}

// The string tables shipped in the program's resource folder.
void testLocalizations() {
    localizationChecks(Localization::resourceFolder());
}

}  // namespace SelfTest
