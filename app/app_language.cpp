/*
 * Turns the stored language choice and the desktop's language list into the one string table this
 * process uses. The first entry of the stored list is matched against the raw values; with no
 * usable entry the choice is `system`, and the desktop's tags are then normalised to table names
 * and tried in order. An empty table name stands for English. The raw values serve both as stored
 * codes and as table names, so changing one affects settings already saved as well as the table
 * lookup.
 */
#include "app/app_language.h"

#include "platform/defaults.h"
#include "platform/localization.h"

#include <QFontDatabase>
#include <QLocale>

namespace {

constexpr const char* kEnglish = "en";
constexpr const char* kSimplifiedChinese = "zh-Hans";

// A desktop language tag ("de-DE", "de_DE.UTF-8", "zh-Hant-TW") as the name of our table for it;
// nothing for the C locale. Chinese is told apart by script: traditional Chinese has no table.
std::optional<QString> tableNameForTag(QString tag) {
    // The encoding is cut off before the checks below, so "C.UTF-8" is caught as "C";
    // "de_DE.UTF-8" becomes "de-DE".
    tag = tag.section('.', 0, 0).section('@', 0, 0).replace('_', '-');
    if (tag.isEmpty() || tag == "C" || tag == "POSIX") return std::nullopt;
    const QStringList parts = tag.split('-');
    const QString primary = parts.first().toLower();
    if (primary != "zh") return primary;
    static const QStringList traditional = {"Hant", "TW", "HK", "MO"};
    // Either a script or a region can mark traditional Chinese: "zh_TW" gives "zh-Hant", while
    // "zh_CN" and a bare "zh" fall through to "zh-Hans".
    for (const QString& part : parts.mid(1)) {
        if (traditional.contains(part, Qt::CaseInsensitive)) return QString("zh-Hant");
    }
    return QString(kSimplifiedChinese);
}

}  // namespace

const QList<AppLanguage>& AppLanguage::allCases() {
    static const QList<AppLanguage> cases = {system, en, de, zhHans, ko, fr};
    return cases;
}

std::optional<AppLanguage> AppLanguage::fromRawValue(const QString& rawValue) {
    for (const AppLanguage& language : allCases()) {
        if (language.rawValue() == rawValue) return language;
    }
    return std::nullopt;
}

QString AppLanguage::rawValue() const {
    switch (value_) {
        case system:
            return "system";
        case en:
            return kEnglish;
        case de:
            return "de";
        case zhHans:
            return kSimplifiedChinese;
        case ko:
            return "ko";
        case fr:
            return "fr";
    }
    return "system";
}

QString AppLanguage::displayName() const {
    switch (value_) {
        case system:
            return localized("System");
        case en:
            return "English";
        case de:
            return "Deutsch";
        case zhHans:
            return QString::fromUtf8("简体中文");
        case ko:
            return QString::fromUtf8("한국어");
        case fr:
            return QString::fromUtf8("Français");
    }
    return {};
}

QString AppLanguage::pickerName(const QString& ownName, const QString& englishName, bool scriptDrawable) {
    // Without an English name the own name stands alone, so no empty brackets appear.
    if (scriptDrawable || englishName.isEmpty()) return ownName;
    return QStringLiteral("%1 (%2)").arg(ownName, englishName);
}

QString AppLanguage::pickerName() const {
    const auto named = [this](QFontDatabase::WritingSystem script, const char* english) {
        // A script counts as drawable as soon as one installed font family supports it.
        return pickerName(displayName(), QString::fromLatin1(english), !QFontDatabase::families(script).isEmpty());
    };
    switch (value_) {
        case zhHans:
            return named(QFontDatabase::SimplifiedChinese, "Chinese, Simplified");
        case ko:
            return named(QFontDatabase::Korean, "Korean");
        case system:
        case en:
        case de:
        case fr:
            break;
    }
    return displayName();
}

AppLanguage AppLanguage::current(const Defaults& defaults) {
    const auto list = defaults.textList(kDefaultsKey);
    if (!list || list->isEmpty()) return system;
    return fromRawValue(list->first()).value_or(system);
}

AppLanguage AppLanguage::current() {
    return current(Defaults::standard());
}

void AppLanguage::apply(AppLanguage language, Defaults& defaults) {
    if (language == system) {
        defaults.remove(kDefaultsKey);
        return;
    }
    defaults.setTextList(kDefaultsKey, {language.rawValue()});
}

void AppLanguage::apply(AppLanguage language) {
    Defaults defaults = Defaults::standard();
    apply(language, defaults);
}

QString AppLanguage::tableLanguage(AppLanguage chosen, const QStringList& systemLanguages,
                                   const QStringList& shippedTables) {
    // An explicit choice without a shipped table gives the English forms; the desktop's list is
    // not consulted.
    if (chosen != system) return shippedTables.contains(chosen.rawValue()) ? chosen.rawValue() : QString();
    for (const QString& tag : systemLanguages) {
        const auto name = tableNameForTag(tag);
        if (!name) continue;
        // English needs no table, so it ends the search: "en-US" ahead of "de-DE" gives English,
        // not German.
        if (*name == kEnglish) return {};
        // A language without a table is passed over: "it-IT" followed by "fr-FR" gives "fr" when
        // only the French table ships.
        if (shippedTables.contains(*name)) return *name;
    }
    return {};
}

void AppLanguage::useChosenLanguage() {
    Localization::setLanguage(
        tableLanguage(current(), QLocale::system().uiLanguages(), Localization::availableLanguages()));
}
