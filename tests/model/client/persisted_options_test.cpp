#include "core/prefs/shared_preferences.h"
#include "model/client/autofill_options.h"
#include "model/client/locking_options.h"
#include "model/client/search_options.h"
#include "support/json_keys.h"
#include "support/net_fakes.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane {
namespace {

QJsonObject parse(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

class StoredLockingOptions : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SharedPreferences prefs{dir.filePath(QStringLiteral("prefs.json"))};
};

TEST_F(StoredLockingOptions, ReadsDefaultsPartialObjectsAndTruncatedNumbers) {
    struct Case {
        const char* name;
        std::optional<QString> stored;
        LockingOptions expected;
    };
    LockingOptions pinOnly;
    pinOnly.usePIN = true;
    LockingOptions twoMinutes;
    twoMinutes.selectedInactiveTime = 2;
    twoMinutes.lockWhenInactive = true;
    const Case cases[] = {
        {"absent", std::nullopt, {}},
        {"only usePIN", QStringLiteral(R"({"usePIN":true})"), pinOnly},
        {"nulls", QStringLiteral(R"({"usePIN":true,"appIsLocked":null,"selectedPauseTime":null})"), pinOnly},
        {"real index", QStringLiteral(R"({"selectedInactiveTime":2.7,"lockWhenInactive":true})"), twoMinutes},
        // Damage never stops start-up: it reads as the defaults.
        {"no object", QStringLiteral("not json at all"), {}},
        {"a list", QStringLiteral("[1,2]"), {}},
        {"wrong type", QStringLiteral(R"({"usePIN":"yes"})"), {}},
        {"text number", QStringLiteral(R"({"usePIN":true,"selectedInactiveTime":"3"})"), {}},
        {"trailing comma", QStringLiteral(R"({"usePIN":true,})"), pinOnly},
    };
    for (const Case& c : cases) {
        if (c.stored)
            prefs.setString(QStringLiteral("lockingOptions"), *c.stored);
        else
            prefs.remove(QStringLiteral("lockingOptions"));
        EXPECT_EQ(readLockingOptions(prefs), c.expected) << c.name;
    }
    EXPECT_EQ(autoLockTimeFor(twoMinutes.selectedInactiveTime), AutoLockTime::TwoMinutes);
}

TEST(LockingOptionsJson, WritesAllElevenKeysInOrderAndReadsThemBack) {
    const QString fresh = LockingOptions().toJsonText();
    EXPECT_EQ(test::keysOf(fresh.toUtf8()),
              (QStringList{"appIsLocked", "useBiometric", "usePIN", "useWindowsCredentials", "lockWhenPause",
                           "lockWhenPauseTimestamp", "selectedPauseTime", "lockWhenInactive",
                           "lockWhenInactiveTimestamp", "selectedInactiveTime", "skipLocked"}));
    EXPECT_TRUE(fresh.contains(QStringLiteral("\"lockWhenInactiveTimestamp\":0,")));
    EXPECT_FALSE(fresh.contains(QStringLiteral("0.0")));

    LockingOptions set;
    set.useWindowsCredentials = true;
    set.lockWhenInactive = true;
    set.lockWhenInactiveTimestamp = 1767225600123;
    set.selectedInactiveTime = 5;
    set.skipLocked = true;
    EXPECT_EQ(LockingOptions::fromJson(parse(set.toJsonText())), set);

    set.resetAuthentificationOptions();
    EXPECT_FALSE(set.hasUnlockMethod());
    EXPECT_TRUE(set.lockWhenInactive);
}

TEST(AutoLockTime, ClampsIndicesAndPicksTheLongestDelayNotAboveTheRequest) {
    EXPECT_EQ(autoLockTimeFor(-3), AutoLockTime::ThirtySeconds);
    EXPECT_EQ(autoLockTimeFor(42), AutoLockTime::FiveMinutes);
    EXPECT_EQ(AutoLockTimeHelper::getDurationFromAutoLockTime(AutoLockTime::FourMinutes).count(), 240);

    struct Case {
        qint64 seconds;
        AutoLockTime expected;
        const char* warning;
    };
    const Case cases[] = {
        {120, AutoLockTime::TwoMinutes, ""},
        {150, AutoLockTime::TwoMinutes,
         "Auto-lock duration 150s is not selectable, applying the closest shorter option of 120s"},
        {900, AutoLockTime::FiveMinutes,
         "Auto-lock duration 900s is not selectable, applying the closest shorter option of 300s"},
        {10, AutoLockTime::ThirtySeconds,
         "Auto-lock duration 10s is not selectable, applying the closest shorter option of 30s"},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        EXPECT_EQ(AutoLockTimeHelper::getAutoLockTimeFromDuration(c.seconds), c.expected) << c.seconds;
        if (*c.warning)
            EXPECT_EQ(log.count(QString::fromUtf8(c.warning)), 1) << c.seconds;
        else
            EXPECT_FALSE(log.text().contains(QStringLiteral("Auto-lock"))) << c.seconds;
    }
}

TEST(AutofillOptionsJson, ReadsRequiredKeysAndKeepsVaultSyncingAbsent) {
    const QString text = QStringLiteral(
        R"({"autofillEnabled":{"a":true},"autofillSyncing":{"a":false},"disabledVaultsId":[{"a":["v1","v2"]}]})");
    const std::optional<AutofillOptions> read = AutofillOptions::fromJson(parse(text));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->vaultSyncing.has_value());
    EXPECT_TRUE(read->isVaultDisabled(QStringLiteral("a"), QStringLiteral("v2")));
    EXPECT_FALSE(read->isVaultDisabled(QStringLiteral("b"), QStringLiteral("v2")));
    EXPECT_EQ(test::keysOf(read->toJsonText().toUtf8()),
              (QStringList{"autofillEnabled", "autofillSyncing", "vaultSyncing", "disabledVaultsId"}));
    EXPECT_TRUE(read->toJsonText().contains(QStringLiteral("\"vaultSyncing\":null")));
    EXPECT_EQ(AutofillOptions::fromJson(parse(read->toJsonText())), read);

    const char* broken[] = {
        R"({"autofillSyncing":{},"disabledVaultsId":[]})",
        R"({"autofillEnabled":{"a":1},"autofillSyncing":{},"disabledVaultsId":[]})",
        R"({"autofillEnabled":{},"autofillSyncing":{},"disabledVaultsId":[{"a":"v1"}]})",
        R"({"autofillEnabled":{},"autofillSyncing":{},"disabledVaultsId":[],"vaultSyncing":[3]})",
    };
    for (const char* text : broken)
        EXPECT_FALSE(AutofillOptions::fromJson(parse(QString::fromUtf8(text)))) << text;
}

TEST(OfflineOptionsJson, ReadsForceOfflineWithDefaults) {
    EXPECT_FALSE(OfflineOptions::fromJson({}).forceOffline);
    EXPECT_FALSE(OfflineOptions::fromJson(parse(QStringLiteral(R"({"forceOffline":"true"})"))).forceOffline);
    EXPECT_TRUE(OfflineOptions::fromJson(parse(OfflineOptions{true}.toJsonText())).forceOffline);
    EXPECT_EQ(OfflineOptions{true}.toJsonText(), QStringLiteral(R"({"forceOffline":true})"));
}

TEST(SearchOptionsJson, ReadsDefaultsCountsIncludesAndRejectsWrongTypes) {
    const SearchOptions empty = SearchOptions::fromJson({});
    EXPECT_EQ(empty, SearchOptions());
    EXPECT_FALSE(empty.hasAnyInclude());
    EXPECT_FALSE(
        SearchOptions::fromJson(parse(QStringLiteral(R"({"hideEntriesWithoutWebUrl":true})"))).hasAnyInclude());
    EXPECT_TRUE(SearchOptions::fromJson(parse(QStringLiteral(R"({"includeStatusMessage":true})"))).hasAnyInclude());

    SearchOptions set;
    set.includeTags = true;
    set.defaultVaultIds = {QStringLiteral("v1")};
    set.hideEntriesWithoutWebUrl = true;
    EXPECT_EQ(SearchOptions::fromJson(parse(set.toJsonText())), set);
    EXPECT_EQ(test::keysOf(set.toJsonText().toUtf8()).size(), 11);
    EXPECT_EQ(test::keysOf(set.toJsonText().toUtf8()).at(9), QStringLiteral("defaultVaultIds"));

    for (const char* text : {R"({"includeAll":"true"})", R"({"defaultVaultIds":"v1"})", R"({"defaultVaultIds":[1]})"})
        EXPECT_THROW(SearchOptions::fromJson(parse(QString::fromUtf8(text))), std::invalid_argument) << text;
}

} // namespace
} // namespace strovane
