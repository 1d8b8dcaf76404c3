#include "core/config/state_error.h"
#include "services/general/generators/password_generator_service.h"
#include "services/general/generators/pattern_password_generator.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace strovane;
using biz::PasswordQualityEstimator;

namespace {

const QString kLength = QStringLiteral("PasswordLengthMustBeEqualOrGreaterThanTheAmountOfRequiredCharacters");
const QString kExcluded = QStringLiteral("AllCharactersOfARequiredSetAreExcluded");
const QString kPassphrase = QStringLiteral("NoPassphraseCouldBeGeneratedWithYourCurrentSettings");

// An estimator that answers one fixed result, so levels do not hang on zxcvbn's numbers.
class FixedEstimator final : public PasswordStrengthEstimator {
public:
    explicit FixedEstimator(std::optional<PasswordStrengthResult> r) : r_(r) {}
    std::optional<PasswordStrengthResult> estimate(const QString&) const override { return r_; }

private:
    std::optional<PasswordStrengthResult> r_;
};

PasswordTemplateParameters onlyClasses() {
    PasswordTemplateParameters p;
    p.lowercaseCharUsage = p.uppercaseCharUsage = p.digitCharUsage = p.symbolCharUsage = false;
    return p;
}

int countIn(const QString& s, const QString& set) {
    return static_cast<int>(std::count_if(s.begin(), s.end(), [&](QChar c) { return set.contains(c); }));
}

struct GeneratorFixture : ::testing::Test {
    SeededRandomSource random{42};
    PasswordGeneratorService service{std::make_shared<PasswordStrengthService>(
                                         std::make_shared<FixedEstimator>(PasswordStrengthResult{3, 1e5, 1e15})),
                                     random};
};

} // namespace

TEST_F(GeneratorFixture, CharacterClassErrorsAndLimits) {
    struct Case {
        const char* name;
        std::function<void(PasswordTemplateParameters&)> set;
        QString error; // empty: success
    };
    const Case cases[] = {
        {"length below the required total",
         [](auto& p) {
             p.lowercaseCharUsage = p.uppercaseCharUsage = true;
             p.lowercaseCharCount = p.uppercaseCharCount = 2;
             p.passwordLength = 3;
         },
         kLength},
        {"required class wholly excluded",
         [](auto& p) {
             p.digitCharUsage = true;
             p.digitCharCount = 1;
             p.charactersToExclude = "0123456789";
         },
         kExcluded},
        {"excluded class with count 0 is dropped",
         [](auto& p) {
             p.digitCharUsage = true;
             p.digitCharCount = 0;
             p.charactersToExclude = "0123456789";
             p.lowercaseCharUsage = true;
         },
         {}},
        {"no repeats with a pool too small",
         [](auto& p) {
             p.digitCharUsage = true;
             p.noRepeatingCharacters = true;
             p.passwordLength = 11;
         },
         kLength},
        {"nothing enabled", [](auto&) {}, kExcluded},
    };
    for (const Case& c : cases) {
        PasswordTemplateParameters p = onlyClasses();
        p.passwordLength = 12;
        c.set(p);
        const PasswordGeneratedResult r = service.generatePasswordDefault(p);
        if (c.error.isEmpty()) {
            ASSERT_TRUE(r.password) << c.name;
            EXPECT_EQ(r.password->size(), p.passwordLength) << c.name;
        } else {
            EXPECT_FALSE(r.password) << c.name;
            EXPECT_EQ(r.errorMessage, c.error) << c.name;
            EXPECT_EQ(r.strength, PasswordQualityEstimator::none) << c.name;
        }
    }
}

TEST_F(GeneratorFixture, CharacterClassesCountsAndExclusions) {
    PasswordTemplateParameters p = onlyClasses();
    p.lowercaseCharUsage = p.uppercaseCharUsage = true;
    p.lowercaseCharCount = p.uppercaseCharCount = 2;
    p.passwordLength = 4;
    for (int i = 0; i < 20; ++i) {
        const QString pw = *service.generatePasswordDefault(p).password;
        EXPECT_EQ(countIn(pw, "abcdefghijklmnopqrstuvwxyz"), 2) << pw.toStdString();
        EXPECT_EQ(countIn(pw, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 2) << pw.toStdString();
    }

    p = onlyClasses();
    p.digitCharUsage = true;
    p.noRepeatingCharacters = true;
    p.passwordLength = 10;
    QString digits = *service.generatePasswordDefault(p).password;
    std::sort(digits.begin(), digits.end());
    EXPECT_EQ(digits, "0123456789");

    // Custom "aab" is the two characters a and b; symbols never include "&"; look-alikes vanish.
    p = PasswordTemplateParameters();
    p.customCharUsage = true;
    p.customChars = "aab";
    p.excludeLookAlike = true;
    p.passwordLength = 200;
    const QString mixed = *service.generatePasswordDefault(p).password;
    EXPECT_FALSE(mixed.contains(u'&'));
    for (const QChar c : QStringView(u"O0l1I|"))
        EXPECT_FALSE(mixed.contains(c));
    EXPECT_TRUE(mixed.contains(u'a') || mixed.contains(u'b'));

    // The entropy of only-digits, length 10, no repeats: log2(10!) = 21.79 -> 22, level good.
    p = onlyClasses();
    p.digitCharUsage = true;
    p.noRepeatingCharacters = true;
    p.passwordLength = 10;
    const PasswordGeneratedResult r = service.generatePasswordDefault(p, false);
    EXPECT_EQ(r.entropyBits, 22);
    EXPECT_EQ(r.strength, PasswordQualityEstimator::good);
    // An unknown mode makes a character-class password; the estimator decides the level.
    p.passwordGeneratorMode = 9;
    EXPECT_EQ(service.generatePassword(p).strength, PasswordQualityEstimator::strong);
}

TEST_F(GeneratorFixture, SeedReplaysTheSameDraws) {
    SeededRandomSource a(7), b(7), c(8);
    PasswordGeneratorService sa(std::make_shared<PasswordStrengthService>(), a),
        sb(std::make_shared<PasswordStrengthService>(), b), sc(std::make_shared<PasswordStrengthService>(), c);
    const PasswordTemplateParameters p;
    const QString first = *sa.generatePasswordDefault(p, false).password;
    EXPECT_EQ(first, *sb.generatePasswordDefault(p, false).password);
    EXPECT_NE(first, *sc.generatePasswordDefault(p, false).password);
}

TEST_F(GeneratorFixture, Passphrases) {
    PasswordTemplateParameters p;
    p.passwordGeneratorMode = 6;
    EXPECT_EQ(service.generatePassword(p).errorMessage, kPassphrase);
    EXPECT_EQ(service.generatePassword(p, true, QStringList{}).errorMessage, kPassphrase);

    // Without configuration: five words joined by "-", nothing added.
    const QStringList words{"alpha", "bravo", "charlie"};
    const QString plain = *service.generatePassword(p, false, words).password;
    EXPECT_TRUE(QRegularExpression("^([a-z]+-){4}[a-z]+$").match(plain).hasMatch()) << plain.toStdString();

    // One word: entropy 0, level veryWeak when the estimator is not asked.
    EXPECT_EQ(service.generatePassword(p, false, QStringList{"solo"}).strength, PasswordQualityEstimator::veryWeak);

    // Too long after ten draws.
    biz::PassphraseGeneratorConfiguration c;
    c.passphraseMaxLength = 10;
    p.passphraseConfiguration = c;
    EXPECT_EQ(service.generatePassword(p, false, QStringList{"extraordinary", "magnificent"}).errorMessage,
              kPassphrase);

    // Carriage returns of custom lists leave the password; settings apply in order.
    c = {};
    c.passphraseLength = 3;
    c.wordSeperator = "_";
    c.passphraseAppendNumber = 2;
    c.passphraseAppendSpecialChar = 2;
    c.passphraseSpecialChar = "!";
    c.passphraseCapitalizeFirstLetter = 2;
    p.passphraseConfiguration = c;
    const QString styled = *service.generatePassword(p, false, QStringList{"word\r"}).password;
    EXPECT_TRUE(QRegularExpression("^Word_Word_Word\\d!$").match(styled).hasMatch()) << styled.toStdString();
}

TEST_F(GeneratorFixture, PassphraseSettingsEdgeCases) {
    PasswordTemplateParameters p;
    biz::PassphraseGeneratorConfiguration c;
    c.passphraseCapitalizeFirstLetter = 1;
    c.passphraseAppendSpecialChar = 2; // no special text: nothing appended
    c.passphraseAppendNumber = 1;
    c.passphraseAppendNumberFrequency = 3;
    p.passphraseConfiguration = c;
    QStringList words{"école", "deux"};
    service.applyPassphraseSettings(words, p);
    EXPECT_TRUE(words[0].startsWith(QStringLiteral("école")));
    EXPECT_EQ(countIn(words.join(""), "0123456789"), 3);
}

TEST(PasswordDictionaryTest, BuiltInListsAndIds) {
    for (int index : {0, 1, 2}) {
        const QStringList list = PasswordGeneratorService::builtInDictionary(index);
        EXPECT_GT(list.size(), 5000) << index;
        EXPECT_TRUE(std::all_of(list.begin(), list.end(),
                                [](const QString& w) { return QRegularExpression("^[a-z]+$").match(w).hasMatch(); }));
    }
    EXPECT_NE(PasswordGeneratorService::builtInDictionary(1), PasswordGeneratorService::builtInDictionary(2));
    // The zero UUID loads the built-in list; a real one asks the cloud, which is not wired here.
    const QStringList zero = test::wait(
        PasswordGeneratorService::getDictionary(1, false, QStringLiteral("00000000-0000-0000-0000-000000000000")));
    EXPECT_EQ(zero, PasswordGeneratorService::builtInDictionary(1));
    EXPECT_THROW(test::wait(PasswordGeneratorService::getDictionary(0, false, "5ec83fd8-3e08-443d-bd95-b4f5edf123c2")),
                 StateError);
    const QStringList custom = test::wait(PasswordGeneratorService::getDictionary(
        0, true, "5ec83fd8-3e08-443d-bd95-b4f5edf123c2", [](QString id, bool system) -> QCoro::Task<QStringList> {
            co_return QStringList{id, system ? "s" : "u"};
        }));
    EXPECT_EQ(custom, (QStringList{"5ec83fd8-3e08-443d-bd95-b4f5edf123c2", "s"}));
    EXPECT_FALSE(PasswordGeneratorService::isUuid("5ec83fd8-3e08-943d-bd95-b4f5edf123c2"));
}

TEST(PasswordTemplateParametersTest, PreferenceJsonAndTemplate) {
    PasswordTemplateParameters p;
    p.pattern = "ddd";
    const QByteArray json = p.toPreferenceJson();
    EXPECT_TRUE(json.startsWith(R"({"name":"","passwordLength":20,"minPasswordLength":20,)"));
    EXPECT_TRUE(json.endsWith(R"("passwordGeneratorMode":0,"passphraseConfiguration":null})"));
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(o.size(), 34);
    const PasswordTemplateParameters back = PasswordTemplateParameters::fromPreferenceJson(o);
    EXPECT_EQ(back.toPreferenceJson(), json);

    const auto tolerant = PasswordTemplateParameters::fromPreferenceJson(
        QJsonDocument::fromJson(R"({"passwordLength":"12","digitCharUsage":"FALSE","xmlCompliant":2,)"
                                R"("symbolCharCount":"x","passphraseConfiguration":{"passphraseLength":"bad"}})")
            .object());
    EXPECT_EQ(tolerant.passwordLength, 12);
    EXPECT_FALSE(tolerant.digitCharUsage);
    EXPECT_TRUE(tolerant.xmlCompliant);
    EXPECT_EQ(tolerant.symbolCharCount, 1);
    EXPECT_FALSE(tolerant.passphraseConfiguration);

    const auto odd = PasswordTemplateParameters::fromPreferenceJson(
        QJsonDocument::fromJson(R"({"digitCharUsage":0,"name":7,"xmlCompliant":"TRUE","spaceCharUsage":"yes",)"
                                R"("minPasswordLength":12.9,"lowercaseCharUsage":[1],"passwordGeneratorMode":6,)"
                                R"("passphraseConfiguration":"no"})")
            .object());
    EXPECT_FALSE(odd.digitCharUsage);
    EXPECT_EQ(odd.name, QString());
    EXPECT_TRUE(odd.xmlCompliant);
    EXPECT_FALSE(odd.spaceCharUsage);
    EXPECT_EQ(odd.minPasswordLength, 12);
    EXPECT_TRUE(odd.lowercaseCharUsage);
    EXPECT_EQ(odd.passwordGeneratorMode, 6);
    EXPECT_FALSE(odd.passphraseConfiguration);
    EXPECT_TRUE(PasswordTemplateParameters::fromPreferenceJson(
                    QJsonDocument::fromJson(R"({"passphraseConfiguration":{}})").object())
                    .passphraseConfiguration);

    // A template without a minimum length (the cloud reader fills in 0 for a missing one).
    const auto fromEmpty = PasswordTemplateParameters::fromTemplate(biz::PasswordTemplate{});
    EXPECT_EQ(fromEmpty.passwordLength, 10);
    EXPECT_EQ(fromEmpty.minPasswordLength, 0);
    EXPECT_EQ(fromEmpty.bracketCharsCount, 1);
    EXPECT_FALSE(fromEmpty.digitCharUsage);

    p.customCharUsage = false;
    EXPECT_FALSE(p.hasCommonCharacters("abc", "c"));
    p.customCharUsage = true;
    EXPECT_TRUE(p.hasCommonCharacters("abc", "c"));
}

namespace {

QString pattern(const QString& text, std::function<void(PasswordTemplateParameters&)> set = {}) {
    static SeededRandomSource random(11);
    PasswordTemplateParameters p;
    if (set)
        set(p);
    return PatternPasswordGenerator(p, random).generate(text, QDateTime(QDate(2024, 3, 5), QTime(7, 8), Qt::UTC));
}

} // namespace

TEST(PatternPasswordGeneratorTest, Patterns) {
    struct Case {
        QString pattern;
        QString regex; // whole-text match
        std::function<void(PasswordTemplateParameters&)> set = {};
    };
    const Case cases[] = {
        {"dddd", "\\d{4}"},
        {"d{4}", "\\d{4}"},
        {"ulll", "[A-Z][a-z]{3}"},
        {"\\d", "d"},
        {"d\\", "\\d\\\\"},
        {"\\d{3}", "d\\d\\d"},
        {"[ab]", "[a-z0-9\\[\\]{}()<>]"},
        {"[\\a\\b]{3}", "[ab]{3}"},
        {"[vZ]", "[aeiouAEIOU]"},
        {"[\\]x]", "[\\]\\x{a1}-\\x{ff}]"},
        {"[a-c]", "[a-z0-9-]"},
        {"'abc'", "abc"},
        {"'it''s'", "it's"},
        {"'abc", "abc"},
        {"{{", "\\{"},
        {"}}", "\\}"},
        {"{foo}", "\\{foo\\}"},
        {"{date:%Y}", "\\{date:%Y\\}"},
        {"{UTC:HH}", "07"},
        {"{utc:yyyy-MM-dd}", "2024-03-05"},
        {"{utc:yMMMd}", "Mar 5, 2024"},
        {"{random:5}", "[A-Za-z0-9]{5}"},
        {"{random:3:d}", "\\d{3}"},
        {"{random:2:-_}", "[-_]{2}"},
        {"x{random:0}", "[\\x{a1}-\\x{ff}]"},
        {"{random:1000}", "[A-Za-z0-9]{256}"},
        {"{random:99999999999999999999999}", "[A-Za-z0-9]{256}"},
        {"{random:x}", "\\{random:x\\}"},
        {"{3}d", "\\d"},
        {"dd[ab", "\\d\\d"},
        {"d{0x3}", "\\d{3}"},
        {"uuu'-'ddd", "[A-Z]{3}-\\d{3}",
         [](auto& p) {
             p.patternShuffleCharacters = true;
         }},
        {"d{10}", "\\d{10}",
         [](auto& p) {
             p.noRepeatingCharacters = true;
         }},
        {"'5'", "5",
         [](auto& p) {
             p.charactersToExclude = "0123456789";
         }},
    };
    for (const Case& c : cases) {
        const QString out = pattern(c.pattern, c.set);
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(c.regex)).match(out).hasMatch())
            << c.pattern.toStdString() << " gave " << out.toStdString();
    }
    // Each of these makes nothing, which the service reports as excluded characters.
    const std::pair<QString, std::function<void(PasswordTemplateParameters&)>> empties[] = {
        {"", {}},
        {"a{0}", {}},
        {"]", {}},
        {"d{11}",
         [](auto& p) {
             p.noRepeatingCharacters = true;
         }},
        {"d",
         [](auto& p) {
             p.charactersToExclude = "0123456789";
         }},
    };
    for (const auto& [text, set] : empties)
        EXPECT_EQ(pattern(text, set), QString()) << text.toStdString();

    PasswordTemplateParameters p;
    p.passwordGeneratorMode = 3;
    p.pattern = "a{0}";
    EXPECT_EQ(PasswordGeneratorService().generatePassword(p).errorMessage, kExcluded);

    // The ten digits once each, in some order; shuffled classes keep their counts.
    QString digits = pattern("d{10}", [](auto& p) { p.noRepeatingCharacters = true; });
    std::sort(digits.begin(), digits.end());
    EXPECT_EQ(digits, "0123456789");
    const QString shuffled = pattern("uuuddd", [](auto& p) { p.patternShuffleCharacters = true; });
    EXPECT_EQ(countIn(shuffled, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 3);
    EXPECT_EQ(countIn(shuffled, "0123456789"), 3);
}

TEST(PatternPasswordGeneratorTest, HugeRepetitionCountsStayBounded) {
    const QList<QChar> expanded = PatternPasswordGenerator::expandPattern("d{2000000000}");
    EXPECT_EQ(expanded.size(), PatternPasswordGenerator::maxExpandedLength);
    // Beyond 64 bits the count is no integer, so it stays a token and comes out as text.
    EXPECT_EQ(pattern("{99999999999999999999}"), "{99999999999999999999}");
}
