#include "core/i18n/app_localizations.h"
#include "core/i18n/text_formatters.h"
#include "core/i18n/translate.h"
#include "core/log/log_helper.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane {
namespace {

// Bundles of tests/data/i18n: an English one, a German and a French one that are partial, an
// Italian one that does not parse, and no Spanish one.
class TranslateTest : public ::testing::Test {
protected:
    QTemporaryDir logDir;

    QString logText() const {
        QFile file(logDir.filePath(LogHelper::getFileName()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void SetUp() override {
        LogHelper::setDirectoryForTesting(logDir.path());
        AppLocalizations::setCurrent(nullptr);
        AppLocalizations::clearCache();
        AppLocalizations::setBundleRoot(QStringLiteral(STROVANE_TEST_DATA_DIR "/i18n/"));
    }
    void TearDown() override {
        LogHelper::dispose();
        LogHelper::setDirectoryForTesting({});
        AppLocalizations::setCurrent(nullptr);
        AppLocalizations::clearCache();
        AppLocalizations::setBundleRoot(QString::fromLatin1(AppLocalizations::defaultBundleRoot));
    }
    static void use(const char* language, const char* country = "") {
        AppLocalizations::setCurrent(
            AppLocalizations::load(Locale(QString::fromUtf8(language), QString::fromUtf8(country))));
    }
};

TEST_F(TranslateTest, BeforeTheWindowHasALocalisationKeysComeBackUnchanged) {
    TranslateOptions options;
    options.toLowerCase = true;
    options.removeNewlines = true;
    EXPECT_EQ(Translate(QStringLiteral("Capitalised"), options), QStringLiteral("Capitalised"));
    EXPECT_EQ(Translate(QStringLiteral("greeting"), QStringLiteral("x")), QStringLiteral("greeting"));
    EXPECT_EQ(appLocalizations_GetLanguageCode(), QString());
    EXPECT_EQ(appLocalizations_GetLanguageTag(), QString());
    EXPECT_FALSE(appLocalizations_TranslationExist(QStringLiteral("shared")));
    EXPECT_EQ(TranslateRich(QStringLiteral("openNow"), 1), QList<TranslatedPiece>{{QStringLiteral("openNow")}});
}

TEST_F(TranslateTest, ReplacementsAndMissingKeys) {
    use("en", "US");
    EXPECT_EQ(Translate(QStringLiteral("greeting"), QStringLiteral("x")), QStringLiteral("Hello x and x"));
    EXPECT_EQ(Translate(QStringLiteral("pair"), QStringList{QStringLiteral("a")}), QStringLiteral("a-{1}"));
    EXPECT_EQ(Translate(QStringLiteral("pair"), QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a-b"));
    // A value that looks like a placeholder is not replaced again.
    EXPECT_EQ(Translate(QStringLiteral("pair"), QStringLiteral("{1}"), QStringLiteral("b")), QStringLiteral("{1}-b"));
    EXPECT_EQ(Translate(QStringLiteral("pair")), QStringLiteral("{0}-{1}"));
    EXPECT_EQ(Translate(QStringLiteral("aNumber")), QStringLiteral("42"));
    EXPECT_EQ(Translate(QStringLiteral("aBool")), QStringLiteral("true"));
    EXPECT_EQ(Translate(QStringLiteral("aFraction")), QStringLiteral("0.1"));
    EXPECT_EQ(Translate(QStringLiteral("aWholeReal")), QStringLiteral("1.0"));
    EXPECT_EQ(Translate(QStringLiteral("anExponent")), QStringLiteral("1000.0"));
    EXPECT_EQ(Translate(QString()), QString());

    // A key no bundle holds comes back as itself, unformatted but still lower-cased on request.
    EXPECT_EQ(Translate(QStringLiteral("No{0}Such")), QStringLiteral("No{0}Such"));
    EXPECT_EQ(Translate(QStringLiteral("No{0}Such"), QStringLiteral("x")), QStringLiteral("No{0}Such"));
    EXPECT_EQ(Translate(QStringLiteral("NoSuchKey"), {.toLowerCase = true}), QStringLiteral("nosuchkey"));
    EXPECT_EQ(Translate(QStringLiteral("twoLines"), {.removeNewlines = true}), QStringLiteral("a b"));
}

TEST_F(TranslateTest, PartialBundlesFallBackToEnglish) {
    use("fr");
    EXPECT_EQ(Translate(QStringLiteral("shared")), QString::fromUtf8("Texte partagé"));
    EXPECT_EQ(Translate(QStringLiteral("onlyEnglish")), QStringLiteral("Only in English"));
    EXPECT_TRUE(appLocalizations_TranslationExist(QStringLiteral("shared")));
    EXPECT_FALSE(appLocalizations_TranslationExist(QStringLiteral("onlyEnglish")));
    EXPECT_EQ(appLocalizations_GetLanguageTag(), QStringLiteral("fr"));

    use("en", "US");
    EXPECT_TRUE(appLocalizations_TranslationExist(QStringLiteral("onlyEnglish")));
}

TEST_F(TranslateTest, UnreadableBundlesAreSkippedAndEnglishApplies) {
    use("it"); // does not parse
    EXPECT_EQ(Translate(QStringLiteral("shared")), QStringLiteral("Shared text"));
    EXPECT_FALSE(appLocalizations_TranslationExist(QStringLiteral("shared")));
    use("es"); // missing
    EXPECT_EQ(Translate(QStringLiteral("shared")), QStringLiteral("Shared text"));
    EXPECT_EQ(AppLocalizations::loadBundle(AppLocalizations::assetPathFor(Locale(QStringLiteral("it")))), nullptr);
    // One line per unreadable bundle, naming the file and, for a parse error, the line.
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("it.json, line 3:"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("es.json could not be read"))) << log.toStdString();
}

TEST_F(TranslateTest, LowerIfGermanOnlyInGerman) {
    use("de");
    EXPECT_EQ(Translate(QStringLiteral("Capitalised"), {.lowerIfGerman = true}),
              QStringLiteral("gemischte schreibung"));
    use("fr");
    EXPECT_EQ(Translate(QStringLiteral("Capitalised"), {.lowerIfGerman = true}), QStringLiteral("Mixed Case Text"));
    EXPECT_EQ(Translate(QStringLiteral("Capitalised"), {.toLowerCase = true, .lowerIfGerman = false}),
              QStringLiteral("mixed case text"));
}

TEST_F(TranslateTest, BundlePaths) {
    const QString root = AppLocalizations::bundleRoot();
    struct Case {
        const char* language;
        const char* country;
        const char* file;
    };
    const Case cases[] = {
        {"en", "GB", "en_US.json"}, {"en", "", "en_US.json"}, {"zh", "", "zh-TW.json"}, {"zh", "CHS", "zh-CHS.json"},
        {"zh", "CN", "zh-TW.json"}, {"de", "AT", "de.json"},  {"iw", "", "he.json"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppLocalizations::assetPathFor(Locale(QString::fromUtf8(c.language), QString::fromUtf8(c.country))),
                  root + QString::fromUtf8(c.file));
    EXPECT_TRUE(AppLocalizations::isSupported(Locale(QStringLiteral("en"), QStringLiteral("GB"))));
    EXPECT_FALSE(AppLocalizations::isSupported(Locale(QStringLiteral("pt"))));
}

TEST_F(TranslateTest, BundlesAreCachedAndShared) {
    const QString path = AppLocalizations::fallbackAssetPath();
    const auto first = AppLocalizations::loadBundle(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AppLocalizations::loadBundle(path).get(), first.get());
    // English reads its one bundle for both roles.
    const auto english = AppLocalizations::load(Locale(QStringLiteral("en"), QStringLiteral("US")));
    EXPECT_TRUE(english->exists(QStringLiteral("onlyEnglish")));
}

TEST_F(TranslateTest, RichTextPieces) {
    use("en", "US");
    using P = TranslatedPiece;
    EXPECT_EQ(TranslateRich(QStringLiteral("openNow"), 1),
              (QList<P>{{QStringLiteral("Open ")}, {QString(), 0}, {QStringLiteral(" now")}}));
    EXPECT_EQ(TranslateRich(QStringLiteral("onlyHigh"), 1), QList<P>{{QStringLiteral("{1}")}});
    EXPECT_EQ(TranslateRich(QStringLiteral("pair"), 2),
              (QList<P>{{QString(), 0}, {QStringLiteral("-")}, {QString(), 1}}));
    EXPECT_EQ(TranslateRich(QStringLiteral("greeting"), 1),
              (QList<P>{{QStringLiteral("Hello ")}, {QString(), 0}, {QStringLiteral(" and ")}, {QString(), 0}}));
    EXPECT_EQ(TranslateRich(QStringLiteral("openNow"), 0), QList<P>{{QStringLiteral("Open {0} now")}});
}

TEST(TextFormattersTest, MfaCode) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"12a34", "123 4"}, {"1234567", "123 456"}, {"12", "12"},
                 {"", ""},           {"123", "123"},         {"12 3456", "123 456"}};
    for (const auto& c : cases) {
        const TextEditingValue v = MfaCodeFormatter::formatEditUpdate({}, {QString::fromUtf8(c.in), 1, 1});
        EXPECT_EQ(v.text, QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(v.selectionBase, v.text.size());
        EXPECT_EQ(v.selectionExtent, v.text.size());
    }
}

TEST(TextFormattersTest, UpperCaseKeepsSelection) {
    const TextEditingValue v = UpperCaseTextFormatter::formatEditUpdate({}, {QStringLiteral("ab"), 1, 2});
    EXPECT_EQ(v, (TextEditingValue{QStringLiteral("AB"), 1, 2}));
}

} // namespace
} // namespace strovane
