/*
 * Follows the language choice from storage to the translation table used at launch. The choice
 * lives in the AppleLanguages list of a settings store: applying a language writes one entry,
 * applying system removes the list, and reading falls back to system for whatever does not name a
 * case exactly. At launch the choice, the desktop's languages and the available tables together
 * give one table name, or an empty text for none. The names shown in the picker are checked as
 * well.
 */
#include "app/app_language.h"

#include "platform/defaults.h"
#include "test_support.h"

#include <QFontDatabase>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A random suite name keeps each caller apart from the user's settings and from other tests. The
// caller has to remove the domain when done, or every run leaves one behind.
Defaults freshSuite() {
    return Defaults::suite("test.language." + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

TEST(AppLanguageTest, CurrentIsTheFirstStoredEntryWhenItNamesACaseExactly) {
    struct Case {
        const char* name;
        std::function<void(Defaults&)> store;
        AppLanguage expected;
    };
    const Case cases[] = {
        {"nothing stored", [](Defaults&) {}, AppLanguage::system},
        {"German", [](Defaults& d) { d.setTextList("AppleLanguages", {"de"}); }, AppLanguage::de},
        {"simplified Chinese before English",
         [](Defaults& d) {
             // Only the first entry decides; the English after it is ignored.
             d.setTextList("AppleLanguages", {"zh-Hans", "en"});
         },
         AppLanguage::zhHans},
        {"an entry with a region names no case",
         [](Defaults& d) { d.setTextList("AppleLanguages", {"de-DE"}); }, AppLanguage::system},
        {"an empty list", [](Defaults& d) { d.setTextList("AppleLanguages", {}); }, AppLanguage::system},
        {"a text, not a list", [](Defaults& d) { d.setText("AppleLanguages", "fr"); }, AppLanguage::system},
        {"a list holding a number",
         [](Defaults& d) {
             // One entry that is no text spoils the whole list: the reader does not move on to
             // "fr".
             d.setList("AppleLanguages", {QVariant::fromValue<qint64>(1), QString("fr")});
         },
         AppLanguage::system},
        {"case matters", [](Defaults& d) { d.setTextList("AppleLanguages", {"KO"}); }, AppLanguage::system},
    };
    for (const Case& c : cases) {
        Defaults store = freshSuite();
        c.store(store);
        EXPECT_EQ(AppLanguage::current(store).rawValue(), c.expected.rawValue()) << c.name;
        store.removePersistentDomain();
    }
}

TEST(AppLanguageTest, ApplyingStoresOneEntryOrRemovesTheList) {
    Defaults store = freshSuite();
    AppLanguage::apply(AppLanguage::zhHans, store);
    EXPECT_EQ(store.textList("AppleLanguages"), QStringList{"zh-Hans"});
    EXPECT_EQ(AppLanguage::current(store), AppLanguage::zhHans);

    AppLanguage::apply(AppLanguage::system, store);
    // System is stored as the absence of the key, not as the word "system".
    EXPECT_FALSE(store.contains("AppleLanguages"));
    EXPECT_EQ(AppLanguage::current(store), AppLanguage::system);
    store.removePersistentDomain();
}

TEST(AppLanguageTest, CasesRawValuesAndNames) {
    QStringList raw;
    QStringList names;
    for (const AppLanguage& language : AppLanguage::allCases()) {
        raw.append(language.rawValue());
        names.append(language.displayName());
        // Each raw value must lead back to its own case, since the raw value is what gets stored.
        // The two lists below also fix the order of the cases.
        EXPECT_EQ(AppLanguage::fromRawValue(language.rawValue()), language);
    }
    EXPECT_EQ(raw, QStringList({"system", "en", "de", "zh-Hans", "ko", "fr"}));
    EXPECT_EQ(names, QStringList({"System", "English", "Deutsch", QString::fromUtf8("简体中文"),
                                  QString::fromUtf8("한국어"), QString::fromUtf8("Français")}));
    // No prefix matching: "zh" does not find zh-Hans. An unknown word gives an empty optional
    // here, while current() turns it into system.
    EXPECT_FALSE(AppLanguage::fromRawValue("zh"));
    EXPECT_FALSE(AppLanguage::fromRawValue(""));
}

TEST(AppLanguageTest, ThePickerAddsTheEnglishNameWhereNoFontWritesTheScript) {
    const QString korean = QString::fromUtf8("한국어");
    EXPECT_EQ(AppLanguage::pickerName(korean, "Korean", true), korean);
    EXPECT_EQ(AppLanguage::pickerName(korean, "Korean", false), korean + " (Korean)");
    // Whether a Korean font is installed differs between machines, so the expected name is worked
    // out from the same font list. The two calls above cover both answers on any machine.
    const bool hasKoreanFont = !QFontDatabase::families(QFontDatabase::Korean).isEmpty();
    EXPECT_EQ(AppLanguage(AppLanguage::ko).pickerName(), hasKoreanFont ? korean : korean + " (Korean)");
    EXPECT_EQ(AppLanguage(AppLanguage::de).pickerName(), "Deutsch");
}

// An explicit choice settles it: Korean without a table gives an empty text, even though the
// desktop's German has one. Under system the desktop's list is walked in order: es-ES has no table
// and is passed over, so fr-CA gives "fr". English in first place ends the walk with an empty text
// although "en" is shipped, whereas choosing English gives "en". Chinese is matched by script or
// region, so zh-CN finds zh-Hans and zh-Hant-TW finds nothing.
TEST(AppLanguageTest, LaunchPicksTheChosenTableOrTheDesktopsFirstLanguageWithOne) {
    const QStringList shipped = {"de", "en", "fr", "ko", "zh-Hans"};
    struct Case {
        const char* name;
        AppLanguage chosen;
        QStringList desktop;
        QStringList tables;
        QString expected;
    };
    const Case cases[] = {
        {"chosen German", AppLanguage::de, {"fr-FR"}, shipped, "de"},
        {"chosen English", AppLanguage::en, {"de-DE"}, shipped, "en"},
        {"chosen language without its table", AppLanguage::ko, {"de-DE"}, {"en", "de"}, ""},
        {"desktop German", AppLanguage::system, {"de-DE", "de"}, shipped, "de"},
        {"desktop locale name", AppLanguage::system, {"fr_FR.UTF-8"}, shipped, "fr"},
        {"desktop Chinese by region", AppLanguage::system, {"zh-CN"}, shipped, "zh-Hans"},
        {"desktop Chinese by script", AppLanguage::system, {"zh-Hans-SG"}, shipped, "zh-Hans"},
        {"traditional Chinese has no table", AppLanguage::system, {"zh-Hant-TW", "ko-KR"}, shipped, "ko"},
        {"English first wins", AppLanguage::system, {"en-GB", "de-DE"}, shipped, ""},
        {"languages without a table are passed over", AppLanguage::system, {"es-ES", "fr-CA"}, shipped, "fr"},
        {"the C locale", AppLanguage::system, {"C"}, shipped, ""},
        {"nothing known", AppLanguage::system, {}, shipped, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppLanguage::tableLanguage(c.chosen, c.desktop, c.tables), c.expected) << c.name;
    }
}

}  // namespace
