/*
 * Checks two tools that guard the translations: the self-test that compares the language tables
 * with the English one, and the strings-check script that compares tables with the sentences in
 * the code. Both are driven the same way: a test writes small tables into a temporary folder, runs
 * the check and compares its findings. The self-test reports through a global result list, which
 * has to be emptied around each run. The script runs as a separate process and reports through its
 * exit code and output. One test runs it on the real checkout instead.
 */
#include "tools/selftest/localization_checks.h"
#include "tools/selftest/self_test.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include "test_paths.h"

namespace {

TEST(LocalizationChecks, FormatSpecifiersComeInArgumentOrder) {
    const QRegularExpression pattern(SelfTest::kPlaceholderPattern);
    struct Case {
        const char* text;
        QStringList expected;
    };
    // A doubled percent sign is text, not a placeholder. Numbered placeholders are sorted by their
    // number and lose it, so "%2$@ then %1$lld" gives %lld, %@. An argument used twice is listed
    // twice, and a precision such as .1 stays.
    const Case cases[] = {
        {"%lld of %@ at 100%%", {"%lld", "%@"}},
        {"%2$@ then %1$lld", {"%lld", "%@"}},
        {"%@ then %lld", {"%@", "%lld"}},
        {"%d and %.1f and %s", {"%d", "%.1f", "%s"}},
        {"100%% sure", {}},
        {"%1$@ %1$@", {"%@", "%@"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SelfTest::formatSpecifiers(c.text, pattern), c.expected) << c.text;
}

class LocalizationChecksOnTables : public ::testing::Test {
protected:
    void write(const QString& language, const QByteArray& text) {
        QDir(folder.path()).mkpath(language + ".lproj");
        QFile file(folder.path() + "/" + language + ".lproj/Localizable.strings");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The result list is shared by the whole process, so it is cleared before the checks and again
    // after they have been copied. Without the first clear, earlier results would be counted here.
    QList<SelfTest::CheckResult> run() {
        SelfTest::results().clear();
        SelfTest::localizationChecks(folder.path());
        const auto results = SelfTest::results();
        SelfTest::results().clear();
        return results;
    }

    QTemporaryDir folder;
};

TEST_F(LocalizationChecksOnTables, CompleteTablesPass) {
    write("en",
          "\"Charging\" = \"Charging\";\n\"%lld of %@\" = \"%lld of %@\";\n\"At 100%%\" = \"At 100%%\";\n");
    // German swaps the two arguments by number, which still matches the source. Its additional key
    // is no fault, and the reported 4 keys include it.
    write("de",
          "\"Charging\" = \"Lädt\";\n\"%lld of %@\" = \"%2$@: %1$lld\";\n\"At 100%%\" = \"Bei 100 %%\";\n"
          "\"Extra\" = \"Zusatz\";\n");
    // A language folder without a table is not listed among the languages when it is the Base one.
    QDir(folder.path()).mkpath("Base.lproj");
    EXPECT_EQ(run(), (QList<SelfTest::CheckResult>{
                         {"l10n: languages shipped alongside English", true, "de"},
                         {"l10n de: every key translated", true, "4 keys"},
                         {"l10n de: placeholders match the source", true, ""},
                     }));
}

TEST_F(LocalizationChecksOnTables, MissingAndMismatchedKeysFail) {
    write("en",
          "\"A %lld\" = \"A %lld\";\n\"B %@\" = \"B %@\";\n\"C\" = \"C\";\n\"D\" = \"D\";\n"
          "\"E\" = \"E\";\n\"F\" = \"F\";\n");
    // French lacks C, D, E and F, hence 4 missing. Both keys it has are mismatched: %d in place of
    // %lld, and no placeholder in place of %@.
    write("fr", "\"A %lld\" = \"A %d\";\n\"B %@\" = \"B\";\n");
    write("ko", "not a table");
    const auto results = run();
    // One result for the language list, two for French and one for Korean. Fatal on a mismatch,
    // because the results are then read by index.
    ASSERT_EQ(results.size(), 4);
    EXPECT_EQ(results[0],
              (SelfTest::CheckResult{"l10n: languages shipped alongside English", true, "fr ko"}));
    EXPECT_EQ(results[1].name, "l10n fr: every key translated");
    EXPECT_FALSE(results[1].passed);
    EXPECT_TRUE(results[1].detail.startsWith("missing 4: [\"")) << results[1].detail.toStdString();
    // Each key is printed in a pair of quotes, so six quotes mean three keys, though four are
    // missing.
    EXPECT_EQ(results[1].detail.count('"'), 6) << "the first three keys";
    EXPECT_EQ(results[2].name, "l10n fr: placeholders match the source");
    EXPECT_FALSE(results[2].passed);
    EXPECT_TRUE(results[2].detail.startsWith("2 e.g. [\"")) << results[2].detail.toStdString();
    EXPECT_EQ(results[3], (SelfTest::CheckResult{"l10n ko: table present", false, ""}));
}

TEST_F(LocalizationChecksOnTables, WithoutAnEnglishTableOnlyThatFails) {
    // A table with nothing but a comment counts as absent. The check then stops after one result,
    // so the German table is not reported on.
    write("en", "/* nothing */\n");
    write("de", "\"C\" = \"C\";\n");
    EXPECT_EQ(run(), (QList<SelfTest::CheckResult>{{"l10n: English table present", false, ""}}));
}

// scripts/strings-check, on the checkout or on a scratch one a test writes (its sources and tables).
class StringTables : public ::testing::Test {
protected:
    struct Outcome {
        int exitCode = -1;  // also when it crashed or never finished
        QString report;
    };

    void SetUp() override { ASSERT_TRUE(scratch.isValid()); }

    void write(const QString& relative, const QByteArray& text) {
        QDir().mkpath(QFileInfo(scratch.filePath(relative)).path());
        QFile file(scratch.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Runs the script with both output channels merged, so error text ends up in the report. With
    // no arguments it checks the checkout.
    static Outcome check(const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start("python3", QStringList{testpaths::sourceDir() + "/scripts/strings-check"} + arguments);
        // Also false when python3 can't be started, so both cases give -1 and the reason. A
        // process still running after 60 seconds is killed when the QProcess is destroyed.
        if (!process.waitForFinished(60000))
            return {-1, "strings-check did not finish: " + process.errorString()};
        const QString report = QString::fromUtf8(process.readAll());
        // An exit code means something only after a normal exit; a crash gives -1 instead.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, report};
    }
    Outcome checkScratch() const { return check({"--source", scratch.path()}); }

    QTemporaryDir scratch;
};

// The shipped tables against the sentences in the code.
TEST_F(StringTables, MatchTheSentencesInTheCode) {
    const Outcome shipped = check({});
    EXPECT_EQ(shipped.exitCode, 0) << shipped.report.toStdString();
}

// The same check finds a sentence that claims a Mac's hardware or system, in English or in a
// translation, and lets the allowed device names and sentences through.
TEST_F(StringTables, NameNothingThisComputerLacks) {
    // The sentences pair hits with near misses: "Apple Watch" and "Apple device" are allowed, and
    // "Smack", "macOSX" and "Machine" contain the letters of Mac but not the word.
    write("tabs/view.cpp",
          "void f() {\n"
          "    localized(\"Your Mac is at %lld%%.\");\n"
          "    localized(\"Shown in the menu bar.\");\n"
          "    localized(\"Your Apple Watch is low.\");\n"
          "    localized(\"Apple device low\");\n"
          "    localized(\"Plug in to see it.\");\n"
          "    localized(\"Smack the macOSX-free Machine.\");\n"
          "}\n");
    const QByteArray keys[] = {"Your Mac is at %lld%%.",   "Shown in the menu bar.",
                               "Your Apple Watch is low.", "Apple device low",
                               "Plug in to see it.",       "Smack the macOSX-free Machine."};
    QByteArray english, german;
    for (const QByteArray& key : keys) english += "\"" + key + "\" = \"" + key + "\";\n";
    german = english;
    // The search text ends in a semicolon, so it matches the value and leaves the key alone. Only
    // the German text then names a Mac.
    german.replace("\"Plug in to see it.\";", "\"Schließ deinen Mac an.\";");
    write("resources/en.lproj/Localizable.strings", english);
    write("resources/de.lproj/Localizable.strings", german);

    const auto [exitCode, report] = checkScratch();
    EXPECT_EQ(exitCode, 1) << report.toStdString();
    const QStringList named = report.split('\n').filter("  names ");
    // German has three finds and English two. Each line quotes the key, even where only the
    // translation is at fault, and within a language the keys are in order.
    EXPECT_EQ(named, (QStringList{"  names Mac: \"Plug in to see it.\"",  // German first
                                  "  names the menu bar: \"Shown in the menu bar.\"",
                                  "  names Mac: \"Your Mac is at %lld%%.\"",
                                  "  names the menu bar: \"Shown in the menu bar.\"",
                                  "  names Mac: \"Your Mac is at %lld%%.\""}))
        << report.toStdString();
}

// The same check finds a label a translation left in English, in its own capitals or another's,
// and lets through the names every language keeps and the words a language writes as English does.
TEST_F(StringTables, LeaveNoLabelInEnglish) {
    const QByteArray keys[] = {"Wide Awake", "WIDE AWAKE", "Bluetooth", "Apps",
                               "%lld%%",     "24 h",       "L",         "iPhone, iPad & Apple Watch"};
    QByteArray code = "void f() {\n";
    QByteArray english;
    for (const QByteArray& key : keys) {
        code += "    localized(\"" + key + "\");\n";
        english += "\"" + key + "\" = \"" + key + "\";\n";
    }
    write("tabs/view.cpp", code + "}\n");
    write("resources/en.lproj/Localizable.strings", english);
    QByteArray french = english;
    // Changes only the value, so the French heading is still English but in other capitals than
    // its key, and it must be found all the same.
    french.replace("\"WIDE AWAKE\";", "\"Wide Awake\";");
    write("resources/fr.lproj/Localizable.strings", french);
    QByteArray korean = english;
    // Here the whole entry is replaced, key and value together. Korean translates both labels and
    // leaves "Apps" as it is.
    korean.replace("\"Wide Awake\" = \"Wide Awake\";", "\"Wide Awake\" = \"덮개 닫힘\";");
    korean.replace("\"WIDE AWAKE\" = \"WIDE AWAKE\";", "\"WIDE AWAKE\" = \"덮개 닫힘\";");
    write("resources/ko.lproj/Localizable.strings", korean);

    const auto [exitCode, report] = checkScratch();
    EXPECT_EQ(exitCode, 1) << report.toStdString();
    const QStringList left = report.split('\n').filter("  untranslated: ");
    // French may keep "Apps", since it writes the word that way, but Korean may not. Bluetooth,
    // the bare placeholder, "24 h", "L" and the device names pass in both.
    EXPECT_EQ(left, (QStringList{"  untranslated: \"WIDE AWAKE\"",  // French: its label and heading
                                 "  untranslated: \"Wide Awake\"",
                                 "  untranslated: \"Apps\""}))  // Korean writes it otherwise
        << report.toStdString();
}

}  // namespace
