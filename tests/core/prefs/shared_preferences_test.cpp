#include "core/prefs/shared_preferences.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane {
namespace {

class SharedPreferencesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("prefs.json")); }
    void writeRaw(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(SharedPreferencesTest, ValuesSurviveARestartWithTheirTypes) {
    {
        SharedPreferences prefs(path());
        EXPECT_TRUE(prefs.setString(QStringLiteral("languageCode"), QStringLiteral("fr")));
        prefs.setInt(QStringLiteral("treeviewSize"), 320);
        prefs.setDouble(QStringLiteral("windowWidth"), 1200.0);
        prefs.setBool(QStringLiteral("configDone"), true);
        prefs.setStringList(QStringLiteral("recent"), {QStringLiteral("a"), QStringLiteral("b")});
        prefs.setInt(QStringLiteral("big"), 1'700'000'000'123LL);
    }
    SharedPreferences prefs(path());
    EXPECT_EQ(prefs.getString(QStringLiteral("languageCode")), QStringLiteral("fr"));
    EXPECT_EQ(prefs.getInt(QStringLiteral("treeviewSize")), 320);
    EXPECT_EQ(prefs.getInt(QStringLiteral("big")), 1'700'000'000'123LL);
    // A whole-number real stays a real: it is not read back as an integer.
    EXPECT_EQ(prefs.getDouble(QStringLiteral("windowWidth")), 1200.0);
    EXPECT_FALSE(prefs.getInt(QStringLiteral("windowWidth")).has_value());
    EXPECT_EQ(prefs.getBool(QStringLiteral("configDone")), true);
    EXPECT_EQ(prefs.getStringList(QStringLiteral("recent")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(prefs.corruptFileNote().isEmpty());
}

TEST_F(SharedPreferencesTest, WrongTypeAndMissingKeysReadAsAbsent) {
    SharedPreferences prefs(path());
    prefs.setString(QStringLiteral("k"), QStringLiteral("1"));
    EXPECT_FALSE(prefs.getInt(QStringLiteral("k")).has_value());
    EXPECT_FALSE(prefs.getBool(QStringLiteral("k")).has_value());
    EXPECT_FALSE(prefs.getString(QStringLiteral("missing")).has_value());
    // An integer widens to a real.
    prefs.setInt(QStringLiteral("i"), 7);
    EXPECT_EQ(prefs.getDouble(QStringLiteral("i")), 7.0);
}

TEST_F(SharedPreferencesTest, RemoveAndClear) {
    SharedPreferences prefs(path());
    prefs.setBool(QStringLiteral("windowFullScreen"), true);
    prefs.setBool(QStringLiteral("other"), true);
    prefs.remove(QStringLiteral("windowFullScreen"));
    EXPECT_FALSE(prefs.containsKey(QStringLiteral("windowFullScreen")));
    EXPECT_FALSE(SharedPreferences(path()).containsKey(QStringLiteral("windowFullScreen")));
    prefs.clear();
    EXPECT_TRUE(SharedPreferences(path()).getKeys().isEmpty());
}

TEST_F(SharedPreferencesTest, CorruptFileIsKeptAsideAndDefaultsApply) {
    for (const QByteArray& bytes : {QByteArray("{not json"), QByteArray("[1,2,3]"), QByteArray("\x00\xff", 2)}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        QFile::remove(path() + QStringLiteral(".corrupt"));
        writeRaw(bytes);
        SharedPreferences prefs(path());
        EXPECT_TRUE(prefs.getKeys().isEmpty());
        EXPECT_FALSE(prefs.corruptFileNote().isEmpty());
        QFile aside(path() + QStringLiteral(".corrupt"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes);
        // The store works normally afterwards.
        EXPECT_TRUE(prefs.setBool(QStringLiteral("configDone"), true));
        EXPECT_EQ(SharedPreferences(path()).getBool(QStringLiteral("configDone")), true);
    }
}

TEST_F(SharedPreferencesTest, DamagedEntryCostsOnlyItsKey) {
    writeRaw(R"({"good": {"int": 3}, "bad": {"int": "x"}, "odd": 5, "list": {"stringList": ["a", 1]}})");
    SharedPreferences prefs(path());
    EXPECT_EQ(prefs.getInt(QStringLiteral("good")), 3);
    EXPECT_EQ(prefs.getKeys(), QStringList{QStringLiteral("good")});
    EXPECT_TRUE(prefs.corruptFileNote().isEmpty());
}

TEST_F(SharedPreferencesTest, TwoProcessesKeepEachOthersWrites) {
    SharedPreferences mainWindow(path());
    SharedPreferences quickAccess(path());
    mainWindow.setInt(QStringLiteral("quickAccessWindowId"), 1);
    quickAccess.setString(QStringLiteral("languageCode"), QStringLiteral("de"));
    // The second writer merged instead of overwriting.
    SharedPreferences fresh(path());
    EXPECT_EQ(fresh.getInt(QStringLiteral("quickAccessWindowId")), 1);
    EXPECT_EQ(fresh.getString(QStringLiteral("languageCode")), QStringLiteral("de"));
    // reload() picks up the other window's writes.
    EXPECT_FALSE(mainWindow.containsKey(QStringLiteral("languageCode")));
    mainWindow.reload();
    EXPECT_EQ(mainWindow.getString(QStringLiteral("languageCode")), QStringLiteral("de"));
}

TEST_F(SharedPreferencesTest, FileIsPrivateToTheUser) {
    SharedPreferences prefs(path());
    prefs.setBool(QStringLiteral("x"), true);
    const auto perms = QFile::permissions(path());
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
}

} // namespace
} // namespace strovane
