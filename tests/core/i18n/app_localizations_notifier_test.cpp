#include "core/i18n/app_localizations.h"
#include "core/i18n/app_localizations_notifier.h"
#include "core/i18n/translate.h"
#include "core/prefs/shared_preferences.h"
#include "core/rx/rx.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane {
namespace {

class LocaleNotifierTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SharedPreferences prefs{dir.filePath(QStringLiteral("p.json"))};
    Locale system{QStringLiteral("de")};

    void SetUp() override { AppLocalizations::setCurrent(nullptr); }
    void TearDown() override {
        AppLocalizations::setCurrent(nullptr);
        QLocale::setDefault(QLocale::c());
    }
    rx::ProviderContainer container() {
        return rx::ProviderContainer({appLocalizationsNotifierOverride(&prefs, [this] { return system; })});
    }
};

TEST_F(LocaleNotifierTest, InitialLocaleFromTheStoredChoice) {
    struct Case {
        std::optional<const char*> language;
        std::optional<const char*> country;
        Locale expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, Locale(QStringLiteral("de"))},
        {"system-default", "", Locale(QStringLiteral("de"))},
        {"fr", "", Locale(QStringLiteral("fr"))},
        {"fr", std::nullopt, Locale(QStringLiteral("fr"))},
        {"zh", "TW", Locale(QStringLiteral("zh"), QStringLiteral("TW"))},
    };
    for (const Case& c : cases) {
        prefs.clear();
        if (c.language)
            prefs.setString(QStringLiteral("languageCode"), QString::fromUtf8(*c.language));
        if (c.country)
            prefs.setString(QStringLiteral("countryCode"), QString::fromUtf8(*c.country));
        EXPECT_EQ(AppLocalizationsNotifier::fetchLocale(prefs, [this] { return system; }), c.expected)
            << c.language.value_or("(none)");
    }
}

TEST_F(LocaleNotifierTest, ChangingTheLanguageStoresAndAppliesIt) {
    auto c = container();
    EXPECT_EQ(c.read(appLocalizationsNotifierProvider), Locale(QStringLiteral("de")));
    EXPECT_EQ(appLocalizations_GetLanguageTag(), QStringLiteral("de"));
    EXPECT_EQ(QLocale().language(), QLocale::German);

    int changes = 0;
    auto sub = c.listen(appLocalizationsNotifierProvider, [&](const auto*, const auto&) { ++changes; });
    c.notifier(appLocalizationsNotifierProvider).changeLanguage(Locale(QStringLiteral("fr")));
    EXPECT_EQ(prefs.getString(QStringLiteral("languageCode")), QStringLiteral("fr"));
    EXPECT_EQ(prefs.getString(QStringLiteral("countryCode")), QString());
    EXPECT_EQ(c.read(appLocalizationsNotifierProvider), Locale(QStringLiteral("fr")));
    EXPECT_EQ(Translate(QStringLiteral("lblCancel")), QStringLiteral("Annuler"));
    EXPECT_EQ(changes, 1);

    c.notifier(appLocalizationsNotifierProvider).changeToSystemDefault();
    EXPECT_EQ(prefs.getString(QStringLiteral("languageCode")), QStringLiteral("system-default"));
    EXPECT_EQ(prefs.getString(QStringLiteral("countryCode")), QString());
    EXPECT_EQ(Translate(QStringLiteral("lblCancel")), QStringLiteral("Abbrechen"));
    EXPECT_EQ(changes, 2);
}

TEST(DetectPlatformLanguageTest, StartUpLocale) {
    const Locale us(QStringLiteral("en"), QStringLiteral("US"));
    EXPECT_EQ(detectPlatformLanguage(std::nullopt, std::nullopt), us);
    EXPECT_EQ(detectPlatformLanguage(QStringLiteral("system-default"), QString()), us);
    EXPECT_EQ(detectPlatformLanguage(QStringLiteral("fr"), std::nullopt), Locale(QStringLiteral("fr")));
    EXPECT_EQ(detectPlatformLanguage(QStringLiteral("zh"), QStringLiteral("CHS")),
              Locale(QStringLiteral("zh"), QStringLiteral("CHS")));
    EXPECT_EQ(detectPlatformLanguage(std::nullopt, std::nullopt, QStringLiteral("fr_CA")),
              Locale(QStringLiteral("fr"), QStringLiteral("CA")));
    EXPECT_EQ(detectPlatformLanguage(std::nullopt, std::nullopt, QStringLiteral("fr")), us);
}

} // namespace
} // namespace strovane
