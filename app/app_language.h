#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Defaults;

// The user's choice of interface language. It is stored as the program's own preferred-language
// list ("AppleLanguages", a list of language codes in the standard settings) and takes effect at
// the next launch: the running program keeps the language it started with.
class AppLanguage {
public:
    // In the order the settings window offers them.
    enum Case { system, en, de, zhHans, ko, fr };

    static constexpr const char* kDefaultsKey = "AppleLanguages";

    constexpr AppLanguage(Case value) : value_(value) {}

    static const QList<AppLanguage>& allCases();
    // The case whose raw value is exactly `rawValue`.
    static std::optional<AppLanguage> fromRawValue(const QString& rawValue);

    // The case named by the first entry of the stored list; `system` when the value is missing,
    // is no list of texts, is empty or names no case exactly ("en-US" names none).
    static AppLanguage current();
    static AppLanguage current(const Defaults& defaults);
    // `system` removes the stored list so the desktop's own language order applies again; any
    // other case stores the one-entry list of its raw value.
    static void apply(AppLanguage language);
    static void apply(AppLanguage language, Defaults& defaults);

    // The string table to use at launch: the chosen language's, or for `system` the first of the
    // desktop's preferred languages ("de-DE", "zh_CN", "C") that has a table; nothing means the
    // English forms.
    static QString tableLanguage(AppLanguage chosen, const QStringList& systemLanguages,
                                 const QStringList& shippedTables);
    // Chooses this process's string table from the stored choice and the desktop's languages. The
    // program entry calls it once, before anything is shown.
    static void useChosenLanguage();

    Case value() const { return value_; }
    // "system", "en", "de", "zh-Hans", "ko", "fr".
    QString rawValue() const;
    // Every language by its own name; only "System" is translated.
    QString displayName() const;
    // The name the settings window lists: its own, followed by its English name where no installed
    // font writes its script (a minimal install has none for Chinese or Korean, whose own names
    // would show as boxes).
    QString pickerName() const;
    static QString pickerName(const QString& ownName, const QString& englishName, bool scriptDrawable);

    bool operator==(const AppLanguage&) const = default;

private:
    Case value_;
};
