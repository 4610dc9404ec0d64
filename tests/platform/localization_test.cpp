/*
 * Checks the filling of placeholders, the parsing of .strings text and the lookup that joins the
 * two. The lookup test writes a German table into a temporary folder, points KESTRIN_RESOURCES at
 * it and then switches language. Both the variable and the chosen language are state of the whole
 * process, so the test resets the language and writes the variable's earlier value back.
 */
#include "platform/localization.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(LocalizationTest, FillsPlaceholdersInOrderOrByPosition) {
    using L = QList<LocArg>;
    EXPECT_EQ(Localization::fill("Capacity below %lld%%", L{80}), "Capacity below 80%");
    EXPECT_EQ(Localization::fill("%lldh %lldm", L{2, 15}), "2h 15m");
    EXPECT_EQ(Localization::fill("Charging with %@ W", L{"45.2"}), "Charging with 45.2 W");
    // Positions count from 1: 2$ takes "first" and 1$ takes 7, whatever their order in the text.
    EXPECT_EQ(Localization::fill("%2$@ then %1$lld", L{7, "first"}), "first then 7");
    EXPECT_EQ(Localization::fill("100%", L{}), "100%") << "a lone percent at the end stays";
    EXPECT_EQ(Localization::fill("%d stays", L{1}), "%d stays") << "only our placeholders are filled";
    EXPECT_EQ(Localization::fill("%lld and %lld", L{1}), "1 and ") << "a missing argument fills nothing";
}

TEST(LocalizationTest, ParsesStringsFiles) {
    // Once C++ has resolved its own escapes, the text still holds \" and \n as two characters
    // each, which the parser must decode.
    auto parsed = Localization::parseStringsFile(
        "/* comment */\n\"Charging\" = \"Lädt\";\n// line comment\n\"Say \\\"hi\\\"\" = \"Sag "
        "\\\"hallo\\\"\\n\";\n");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->value("Charging"), QString::fromUtf8("Lädt"));
    EXPECT_EQ(parsed->value("Say \"hi\""), "Sag \"hallo\"\n");
    // A malformed file yields no table at all, while an empty one yields an empty table.
    EXPECT_FALSE(Localization::parseStringsFile("\"a\" = \"b\"")) << "missing semicolon";
    EXPECT_FALSE(Localization::parseStringsFile("\"a\" \"b\";"));
    EXPECT_FALSE(Localization::parseStringsFile("/* never closed"));
    EXPECT_TRUE(Localization::parseStringsFile("")->isEmpty());
}

TEST(LocalizationTest, LooksUpTheChosenLanguagesTable) {
    QTemporaryDir resources;
    QDir(resources.path()).mkpath("de.lproj");
    QFile table(resources.path() + "/de.lproj/Localizable.strings");
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(
        QString::fromUtf8("\"%lldh %lldm\" = \"%lld Std. %lld Min.\";\n\"Normal\" = \"Normal\";\n").toUtf8());
    // Closing flushes the table to disk before the lookup reads it.
    table.close();
    const QByteArray previous = qgetenv("KESTRIN_RESOURCES");
    qputenv("KESTRIN_RESOURCES", resources.path().toUtf8());

    EXPECT_EQ(Localization::availableLanguages(), QStringList({"de"}));
    Localization::setLanguage("de");
    EXPECT_EQ(localized("%lldh %lldm", {2, 15}), QString::fromUtf8("2 Std. 15 Min."));
    EXPECT_EQ(localized("Untranslated"), "Untranslated") << "a missing entry falls back to English";
    Localization::setLanguage("");
    EXPECT_EQ(localized("%lldh %lldm", {2, 15}), "2h 15m") << "English is the identity";

    qputenv("KESTRIN_RESOURCES", previous);
}

}  // namespace
