#include "core/config/app_env.h"
#include "core/config/configuration.h"
#include "core/config/feature_flag_overrides.h"
#include "core/log/log_helper.h"
#include "core/prefs/shared_preferences.h"
#include "core/rx/provider_container.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane {
namespace {

class ConfigTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SharedPreferences prefs{dir.filePath(QStringLiteral("prefs.json"))};

    void SetUp() override { LogHelper::setDirectoryForTesting(dir.path()); }
    void TearDown() override {
        AppEnv::setEnvironment(EnvFile());
        LogHelper::dispose();
        LogHelper::setDirectoryForTesting({});
    }
    QString logText() const {
        QFile file(dir.filePath(LogHelper::getFileName()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static void useFlags(const QString& flagsLine) {
        EnvFile env;
        env.parse(QStringLiteral("FEATURE_FLAGS=") + flagsLine + QLatin1Char('\n'), QStringLiteral("test.env"));
        AppEnv::setEnvironment(env);
    }
};

TEST_F(ConfigTest, ProfileSelection) {
    Configuration config(&prefs);
    const QString productionHost = *config.environementText(QStringLiteral("oidc_url"));
    const QString developmentHost =
        std::get<QString>(*Configuration::find(config.developmentProfile(), QStringLiteral("oidc_url")));
    EXPECT_NE(productionHost, developmentHost);

    // Unset: production, for every key.
    for (const auto& [key, value] : config.productionProfile())
        EXPECT_EQ(config.environementVariable(key), value) << key.toStdString();
    EXPECT_FALSE(config.environementVariable(QStringLiteral("no_such_key")).has_value());

    prefs.setBool(QStringLiteral("useDev"), true);
    EXPECT_EQ(config.environementText(QStringLiteral("oidc_url")), developmentHost);
    EXPECT_EQ(Configuration(&prefs).environementText(QStringLiteral("cloud_base_url")),
              std::get<QString>(*Configuration::find(config.developmentProfile(), QStringLiteral("cloud_base_url"))));
    prefs.setString(QStringLiteral("devOpheltUrl"), QString());
    EXPECT_EQ(config.environementText(QStringLiteral("oidc_url")), developmentHost);
    prefs.setString(QStringLiteral("devOpheltUrl"), QStringLiteral("id.example.test"));
    EXPECT_EQ(config.environementText(QStringLiteral("oidc_url")), QStringLiteral("id.example.test"));
    EXPECT_FALSE(config.environementVariable(QStringLiteral("no_such_key")).has_value());

    // Only exactly true selects development.
    prefs.setString(QStringLiteral("useDev"), QStringLiteral("true"));
    EXPECT_EQ(Configuration(&prefs).environementText(QStringLiteral("oidc_url")), productionHost);
}

TEST_F(ConfigTest, ProfilesHoldTheSameSeventeenKeysInOrder) {
    Configuration config(&prefs);
    ASSERT_EQ(config.productionProfile().size(), 17);
    ASSERT_EQ(config.developmentProfile().size(), 17);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(config.productionProfile().at(i).first, config.developmentProfile().at(i).first);
    const auto scopes =
        std::get<QStringList>(*Configuration::find(config.productionProfile(), QStringLiteral("oidc_scopes")));
    EXPECT_EQ(scopes.at(3), QStringLiteral("ophelt:user:pubkey"));
    const auto devScopes =
        std::get<QStringList>(*Configuration::find(config.developmentProfile(), QStringLiteral("oidc_scopes")));
    EXPECT_EQ(devScopes.at(3), QStringLiteral("ophelt:account:write"));
}

TEST_F(ConfigTest, WithoutPreferencesLookupsFail) {
    Configuration config(nullptr);
    try {
        config.environementVariable(QStringLiteral("oidc_url"));
        FAIL() << "expected StateError";
    } catch (const StateError& e) {
        EXPECT_STREQ(e.what(), "RefHolder not initialized");
    }
}

TEST_F(ConfigTest, EnvFileSkipsMalformedLinesAndKeepsTheRest) {
    EnvFile env;
    env.parse(QStringLiteral("# comment\n\nnot a pair\nA=1\n=missing key\r\nB = two = parts \r\n"),
              QStringLiteral("x"));
    EXPECT_EQ(env.value(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(env.value(QStringLiteral("B")), QStringLiteral("two = parts"));
    EXPECT_EQ(env.values().size(), 2);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Environment file x, line 3:"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Environment file x, line 5:"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("line 1:")));

    QTemporaryDir d;
    EXPECT_FALSE(env.load(d.filePath(QStringLiteral("missing.env"))));
    QFile empty(d.filePath(QStringLiteral("empty.env")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("\n \n");
    empty.close();
    EXPECT_FALSE(env.load(empty.fileName()));
    EXPECT_FALSE(env.error().isEmpty());

    // The shipped file loads and declares its flags on one line.
    EXPECT_TRUE(AppEnv::load());
    EXPECT_TRUE(AppEnv::environment().value(QStringLiteral("FEATURE_FLAGS")).has_value());
}

TEST_F(ConfigTest, FeatureFlagList) {
    useFlags(
        QStringLiteral(R"([{"id":"a","name":"A","description":"first"},)"
                       R"({"id":"b","name":"B"},7,"x",{"id":"c","name":"C","description":"third","visible":false}])"));
    EXPECT_EQ(AppEnv::featureFlagsList(),
              (QList<FeatureFlag>{{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("first")},
                                  {QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("third")}}));
    for (const char* text : {R"({"id":"a","name":"A","description":"d"})", "not json", ""}) {
        useFlags(QString::fromUtf8(text));
        EXPECT_TRUE(AppEnv::featureFlagsList().isEmpty()) << text;
        EXPECT_TRUE(AppEnv::hideFeature(QStringLiteral("a"), nullptr)) << text;
    }
}

TEST_F(ConfigTest, HideFeatureRules) {
    useFlags(QStringLiteral(R"([{"id":"shown","name":"S","description":"d"},{"id":"nodesc","name":"N","visible":true},)"
                            R"({"id":"hidden","name":"H","description":"d","visible":false}])"));
    EXPECT_FALSE(AppEnv::hideFeature(QStringLiteral("shown"), &prefs));
    EXPECT_FALSE(AppEnv::hideFeature(QStringLiteral("nodesc"), &prefs)); // not listed, still decides
    EXPECT_TRUE(AppEnv::hideFeature(QStringLiteral("hidden"), &prefs));
    EXPECT_TRUE(AppEnv::hideFeature(QStringLiteral("undeclared"), &prefs));

    prefs.setBool(QStringLiteral("dev_ff_hidden"), true);
    prefs.setBool(QStringLiteral("dev_ff_shown"), false);
    EXPECT_FALSE(AppEnv::hideFeature(QStringLiteral("hidden"), &prefs));
    EXPECT_TRUE(AppEnv::hideFeature(QStringLiteral("shown"), &prefs));
    // Overrides are not seen without the preferences store.
    EXPECT_TRUE(AppEnv::hideFeature(QStringLiteral("hidden"), nullptr));
}

TEST_F(ConfigTest, PruneRemovesOverridesOfUndeclaredFlags) {
    useFlags(QStringLiteral(R"([{"id":"kept","name":"K","description":"d"},{"id":"nodesc","name":"N"}])"));
    prefs.setBool(QStringLiteral("dev_ff_kept"), true);
    prefs.setBool(QStringLiteral("dev_ff_gone"), false);
    prefs.setBool(QStringLiteral("dev_ff_nodesc"), true);
    prefs.setBool(QStringLiteral("useDev"), true);
    AppEnv::pruneStaleFeatureFlagOverrides(prefs);
    EXPECT_TRUE(prefs.containsKey(QStringLiteral("dev_ff_kept")));
    EXPECT_FALSE(prefs.containsKey(QStringLiteral("dev_ff_gone")));
    EXPECT_FALSE(prefs.containsKey(QStringLiteral("dev_ff_nodesc"))); // only listed flags count as declared
    EXPECT_TRUE(prefs.containsKey(QStringLiteral("useDev")));

    useFlags(QStringLiteral("[]"));
    AppEnv::pruneStaleFeatureFlagOverrides(prefs);
    EXPECT_FALSE(prefs.containsKey(QStringLiteral("dev_ff_kept")));
}

TEST_F(ConfigTest, OverrideSwitchesBumpTheWatchedCounter) {
    rx::ProviderContainer container;
    EXPECT_EQ(container.read(featureFlagOverridesProvider), 0);
    int changes = 0;
    auto sub = container.listen(featureFlagOverridesProvider, [&](const int*, const int&) { ++changes; });
    container.notifier(featureFlagOverridesProvider).update([](int v) { return v + 1; });
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace strovane
