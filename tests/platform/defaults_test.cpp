/*
 * Exercises a typed settings store that keeps each suite in a JSON file, both through its handles
 * and by looking at the file itself. Most tests share one suite that the fixture wipes before and
 * after; they write through one handle and check through a second one or the raw JSON. Others
 * plant a hand-written, damaged or unreadable file before opening the store, to pin down what
 * loading accepts and what a later save must leave intact.
 */
#include "platform/defaults.h"
#include "file_access.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

// A suite that starts and ends empty.
class DefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { Defaults::removePersistentDomain(kSuite); }
    void TearDown() override { Defaults::removePersistentDomain(kSuite); }
    // The tests for damaged and unreadable files use suite names of their own, which SetUp and
    // TearDown do not wipe, so they remove their files themselves.
    static constexpr const char* kSuite = "test.defaults";
};

TEST_F(DefaultsTest, ReadsAreTyped) {
    Defaults store = Defaults::suite(kSuite);
    store.setBoolean("flag", true);
    // The largest 64-bit integer has no exact double, so a detour through a floating-point number
    // would show up as a different value.
    store.setInteger("count", std::numeric_limits<qint64>::max());
    store.setReal("ratio", 2.0);
    store.setText("word", "fahrenheit");
    store.setDate("when", Date{123.5});
    store.setTextList("names", {"power", "time"});
    store.setDictionary("map", {{"a", 1}, {"b", "two"}});
    // The length is given because the first byte is zero, where a plain C string would end.
    store.setData("bytes", QByteArray("\x00\x01", 2));

    EXPECT_EQ(store.boolean("flag"), true);
    EXPECT_EQ(store.integer("count"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(store.real("ratio"), 2.0);
    // A read of another kind gives nothing instead of a converted value, even where the conversion
    // would be exact, as for 2.0.
    EXPECT_FALSE(store.integer("ratio")) << "a real where an integer is asked";
    EXPECT_FALSE(store.real("count")) << "an integer where a real is asked";
    EXPECT_FALSE(store.real("when")) << "a date is not a number";
    EXPECT_FALSE(store.integer("when"));
    EXPECT_EQ(store.date("when"), Date{123.5});
    EXPECT_FALSE(store.list("word")) << "text where a list is asked";
    EXPECT_FALSE(store.textList("map"));
    EXPECT_EQ(store.textList("names"), QStringList({"power", "time"}));
    EXPECT_EQ(store.dictionary("map")->value("a").toLongLong(), 1);
    EXPECT_EQ(store.data("bytes"), QByteArray("\x00\x01", 2));
    EXPECT_FALSE(store.boolean("missing"));
    EXPECT_FALSE(store.text("flag"));

    // `textList` is all or nothing: the 3 makes it refuse the whole list rather than return the
    // one text, while `list` still gives both items.
    store.setList("mixed", {QString("power"), 3});
    EXPECT_FALSE(store.textList("mixed")) << "not every item is text";
    EXPECT_EQ(store.list("mixed")->size(), 2);
}

TEST_F(DefaultsTest, ValuesSurviveAReopenWithTheirKinds) {
    QString path;
    {
        // The block ends this handle's life before the suite is opened again below.
        Defaults store = Defaults::suite(kSuite);
        path = store.filePath();
        store.setInteger("count", -7);
        // JSON has a single number type, so a bare 3.0 could come back as the integer 3; the kind
        // has to be stored with the value.
        store.setReal("whole", 3.0);
        store.setDate("when", Date{1.0e9});
        store.setList("nested", {QVariantList{1, 2.5}, QVariantMap{{"k", true}}});
    }
    EXPECT_TRUE(QFile::exists(path)) << "written the moment a value changes";
    Defaults reopened = Defaults::suite(kSuite);
    EXPECT_EQ(reopened.integer("count"), -7);
    EXPECT_EQ(reopened.real("whole"), 3.0);
    EXPECT_FALSE(reopened.integer("whole")) << "3.0 stays a real";
    EXPECT_EQ(reopened.date("when"), Date{1.0e9});
    const QVariantList nested = *reopened.list("nested");
    // Kinds must survive inside containers too: 2.5 in the inner list and true in the inner map
    // are checked by their type.
    EXPECT_EQ(nested[0].toList()[1].typeId(), QMetaType::Double);
    EXPECT_EQ(nested[1].toMap()["k"].typeId(), QMetaType::Bool);
}

TEST_F(DefaultsTest, HandWrittenPlainValuesAreTakenInAndNothingIsDropped) {
    const QString path = Defaults::suite(kSuite).filePath();
    QDir().mkpath(Defaults::folder());
    // The first five entries are plain values whose kind follows from their JSON form, 15 an
    // integer and 0.5 a real. The rest cannot be read as a value: a null, a list of mixed items,
    // an object without a kind, or a kind that is unknown or does not fit its value.
    writeFile(path, R"({"values": {
        "AppleLanguages": ["de", "fr"],
        "tempUnit": "fahrenheit",
        "alertLowThreshold": 15,
        "ratio": 0.5,
        "mbSmart": true,
        "nested": {"kept": [1, {"x": null}]},
        "mixedList": ["a", 2],
        "nothing": null,
        "typedButBroken": {"kind": "integer", "value": "abc"},
        "gone": {"kind": "other"}
    }})");
    // Taken before a handle opens the suite, as the baseline for what the save must keep.
    const QJsonObject written = QJsonDocument::fromJson(readFile(path)).object()["values"].toObject();
    {
        Defaults store = Defaults::suite(kSuite);
        EXPECT_EQ(store.textList("AppleLanguages"), QStringList({"de", "fr"}));
        EXPECT_EQ(store.text("tempUnit"), QString("fahrenheit"));
        EXPECT_EQ(store.integer("alertLowThreshold"), 15);
        EXPECT_EQ(store.real("ratio"), 0.5);
        EXPECT_EQ(store.boolean("mbSmart"), true);
        // These count as absent for a reader, yet the save below has to carry them along.
        for (const char* key : {"nested", "mixedList", "nothing", "typedButBroken"})
            EXPECT_FALSE(store.contains(key)) << key;

        store.setBoolean("new", true);
        // Removing and setting must also work on entries the store could not read: "gone" has an
        // unknown kind and "nothing" is null.
        store.remove("gone");
        store.setText("nothing", "now something");
    }
    const QJsonObject saved = QJsonDocument::fromJson(readFile(path)).object()["values"].toObject();
    // "nothing" is left out because it was given a text above.
    for (const char* key : {"nested", "mixedList", "typedButBroken"})
        EXPECT_EQ(saved[key], written[key]) << key << ": kept as it stood";
    EXPECT_FALSE(saved.contains("gone")) << "removed on request";
    Defaults reopened = Defaults::suite(kSuite);
    EXPECT_EQ(reopened.text("nothing"), QString("now something"));
    EXPECT_EQ(reopened.textList("AppleLanguages"), QStringList({"de", "fr"}));
    EXPECT_EQ(reopened.integer("alertLowThreshold"), 15);
    EXPECT_EQ(reopened.boolean("new"), true);
}

TEST_F(DefaultsTest, ASaveReplacesTheFileWholeOrNotAtAll) {
    Defaults store = Defaults::suite(kSuite);
    store.setText("word", "first");
    const QString path = store.filePath();
    const QByteArray first = readFile(path);
    // A second name for the file as it is now: an atomic save puts a new file in its place and
    // leaves this one alone, while a write in place would change both.
    const QString earlier = path + ".earlier";
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(earlier).constData()), 0);
    store.setText("word", "second");
    EXPECT_EQ(readFile(earlier), first);
    EXPECT_TRUE(readFile(path).contains("second"));
    // The fixture removes the domain, not this extra link.
    QFile::remove(earlier);

    const QByteArray second = readFile(path);
    {
        // Half the current size is too little for the longer text, so the save has to fail. The
        // block lifts the limit again before the checks.
        const FileSizeLimit fullDisk(static_cast<rlim_t>(second.size()) / 2);
        store.setText("word", "a third value that does not fit");
    }
    EXPECT_EQ(readFile(path), second) << "a failed save leaves the file whole";
    // After a failed save the handle still answers with the new value, while the file holds the
    // old one.
    EXPECT_EQ(store.text("word"), QString("a third value that does not fit"));
}

TEST_F(DefaultsTest, SharedHandlesAndRemovingTheDomain) {
    Defaults one = Defaults::suite(kSuite);
    Defaults two = Defaults::suite(kSuite);
    one.setText("word", "x");
    EXPECT_EQ(two.text("word"), QString("x")) << "handles to one domain share it";
    two.remove("word");
    EXPECT_FALSE(one.contains("word"));
    one.setBoolean("flag", true);
    ASSERT_TRUE(QFile::exists(one.filePath()));
    // Removal by name reaches handles that are already open: `two` loses the flag as well.
    Defaults::removePersistentDomain(kSuite);
    EXPECT_FALSE(QFile::exists(one.filePath()));
    EXPECT_FALSE(two.contains("flag"));
}

TEST_F(DefaultsTest, DamagedFileIsMovedAsideNotOverwritten) {
    const QString path = Defaults::folder() + "/test.defaults.damaged.json";
    QDir().mkpath(Defaults::folder());
    {
        // The block closes the file, so its bytes are on disk before the store reads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
    }
    Defaults store = Defaults::suite("test.defaults.damaged");
    EXPECT_FALSE(store.contains("anything"));
    // The name of the moved file has a part that varies, hence the wildcard; exactly one such file
    // may exist.
    const QStringList aside = QDir(Defaults::folder()).entryList({"test.defaults.damaged.corrupt-*.json"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(Defaults::folder() + "/" + aside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ not json"));
    store.removePersistentDomain();
    kept.remove();
}

TEST_F(DefaultsTest, SuiteNamesCannotLeaveTheFolder) {
    for (const char* name : {"../escape", "a/b", ".hidden", ""}) {
        const QString path = Defaults::suite(name).filePath();
        // Comparing the parent folder catches a slash kept in the name: "a/b" would otherwise end
        // up in a subfolder "a". The next check rules out ".." anywhere in the path.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(Defaults::folder()).absoluteFilePath()) << name;
        EXPECT_FALSE(path.contains("..")) << name;
    }
}

}  // namespace

namespace {

TEST_F(DefaultsTest, UnreadableFileIsNeverSavedOver) {
    QDir().mkpath(Defaults::folder());
    const QString path = Defaults::folder() + "/test.defaults.locked.json";
    writeFile(path, R"({"values":{"kept":{"kind":"boolean","value":true}}})");
    // Unreadable yet replaceable, so only the store's own care keeps the file.
    setMode(path, 0222);
    {
        // Permission bits do not stop root from reading, so the mode alone is not enough when the
        // tests run as root. Where reading cannot be blocked, the test is skipped.
        FileAccessAsUser asUser(Defaults::folder());
        if (!asUser.active()) GTEST_SKIP() << "cannot make a file unreadable here";
        Defaults store = Defaults::suite("test.defaults.locked");
        EXPECT_FALSE(store.contains("kept"));
        // The store holds only "new" here, so writing it out would lose "kept".
        store.setBoolean("new", true);
    }
    // Reading is allowed again so that the test itself can look into the file.
    setMode(path, 0644);
    EXPECT_TRUE(readFile(path).contains("kept")) << "the settings we could not read are still there";
    EXPECT_FALSE(readFile(path).contains("new"));
    QFile::remove(path);
}

}  // namespace
