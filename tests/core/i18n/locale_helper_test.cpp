#include "core/i18n/locale_helper.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(LocaleHelperTest, SupportedLocalesInOrderAndFreshEachTime) {
    QList<Locale> locales = LocaleHelper::getLocales();
    QStringList keys;
    for (const Locale& l : locales)
        keys << l.languageTag();
    EXPECT_EQ(keys.join(QLatin1Char(',')), QStringLiteral("cs,de,en-US,es,fr,hu,it,nl,pl,ru,sv,tr,uk,zh-CHS,zh-TW"));
    locales.clear();
    EXPECT_EQ(LocaleHelper::getLocales().size(), 15);
}

TEST(LocaleHelperTest, KeysAndNames) {
    EXPECT_EQ(LocaleHelper::getLocalKey(QStringLiteral("de"), QString()), QStringLiteral("de"));
    EXPECT_EQ(LocaleHelper::getLocalKey(QStringLiteral("de"), QStringLiteral("")), QStringLiteral("de"));
    EXPECT_EQ(LocaleHelper::getLocalKey(QStringLiteral("zh"), QStringLiteral("TW")), QStringLiteral("zh-TW"));

    EXPECT_FALSE(LocaleHelper::getLocaleNameByCode(QStringLiteral("en")).has_value());
    EXPECT_EQ(LocaleHelper::getLocaleNameByCode(QStringLiteral("en"), QStringLiteral("US")),
              QStringLiteral("English (United States)"));
    EXPECT_EQ(LocaleHelper::getLocaleNameByCode(QStringLiteral("system-default")), QStringLiteral("System Default"));
    EXPECT_EQ(LocaleHelper::getLocaleNativeNameByCode(QStringLiteral("system-default")),
              QStringLiteral("System Default"));
    EXPECT_EQ(LocaleHelper::getLocaleNativeNameByCode(QStringLiteral("zh"), QStringLiteral("TW")),
              QString::fromUtf8("中文（台灣)"));
    EXPECT_EQ(LocaleHelper::getLocaleNativeNameByCode(QStringLiteral("tr")), QString::fromUtf8("Türkçe"));
    EXPECT_FALSE(LocaleHelper::getLocaleNativeNameByCode(QStringLiteral("pt")).has_value());
}

TEST(LocaleHelperTest, SystemLocaleMatching) {
    struct Case {
        const char* language;
        const char* country;
        const char* expected;
    };
    const Case cases[] = {
        {"en", "GB", "en-US"}, {"zh", "CN", "zh-CHS"}, {"zh", "TW", "zh-TW"}, {"zh", "", "zh-CHS"},
        {"pt", "BR", "en-US"}, {"nb", "NO", "en-US"},  {"fr", "CA", "fr"},    {"de", "", "de"},
        {"C", "", "en-US"},    {"", "", "en-US"},      {"DE", "", "en-US"}, // comparison is case-sensitive
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            LocaleHelper::matchSystemLocale(QString::fromUtf8(c.language), QString::fromUtf8(c.country)).languageTag(),
            QString::fromUtf8(c.expected))
            << c.language << "_" << c.country;
    }
}

TEST(LocaleHelperTest, DeprecatedCodesAreCanonicalised) {
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("iw")), QStringLiteral("he"));
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("in")), QStringLiteral("id"));
    EXPECT_EQ(canonicalCountryCode(QStringLiteral("BU")), QStringLiteral("MM"));
    EXPECT_EQ(canonicalCountryCode(QStringLiteral("ZR")), QStringLiteral("CD"));
    EXPECT_EQ(Locale(QStringLiteral("mo"), QStringLiteral("DD")).languageTag(), QStringLiteral("ro-DE"));
    // "CHS" is no region code and stays as it is.
    EXPECT_EQ(Locale(QStringLiteral("zh"), QStringLiteral("CHS")).countryCode, QStringLiteral("CHS"));
}

} // namespace
} // namespace strovane
