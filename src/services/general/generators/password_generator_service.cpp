#include "services/general/generators/password_generator_service.h"

#include "core/config/state_error.h"
#include "services/general/generators/pattern_password_generator.h"

#include <QFile>

#include <cmath>
#include <mutex>

// Resources of a static library are registered by hand; the macro cannot sit in a namespace.
static void initWordListResources() {
    Q_INIT_RESOURCE(password_wordlists);
}

namespace strovane {

using biz::PasswordQualityEstimator;

namespace {

const QString kLengthError = QStringLiteral("PasswordLengthMustBeEqualOrGreaterThanTheAmountOfRequiredCharacters");
const QString kExcludedError = QStringLiteral("AllCharactersOfARequiredSetAreExcluded");
const QString kPassphraseError = QStringLiteral("NoPassphraseCouldBeGeneratedWithYourCurrentSettings");

struct ClassRow {
    bool PasswordTemplateParameters::*usage;
    int PasswordTemplateParameters::*count;
    const char16_t* characters; // null: high ANSI; empty: the custom characters
};

QString exclusionText(const PasswordTemplateParameters& p) {
    QString text = p.charactersToExclude;
    if (p.xmlCompliant)
        text += QStringLiteral("&<>'\"");
    if (p.excludeLookAlike)
        text += QStringLiteral("O0l1I|");
    if (p.excludeAmbiguousCharacters)
        text += QStringLiteral("O0l1I|,.;:");
    return text;
}

QString classText(const ClassRow& row, const PasswordTemplateParameters& p) {
    if (!row.characters)
        return PasswordGeneratorService::highAnsiCharacters();
    if (row.characters[0] == 0)
        return p.customChars;
    return QString::fromUtf16(row.characters);
}

const ClassRow kClasses[] = {
    {&PasswordTemplateParameters::lowercaseCharUsage, &PasswordTemplateParameters::lowercaseCharCount,
     u"abcdefghijklmnopqrstuvwxyz"},
    {&PasswordTemplateParameters::uppercaseCharUsage, &PasswordTemplateParameters::uppercaseCharCount,
     u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {&PasswordTemplateParameters::digitCharUsage, &PasswordTemplateParameters::digitCharCount, u"0123456789"},
    {&PasswordTemplateParameters::symbolCharUsage, &PasswordTemplateParameters::symbolCharCount, u"!#$%*+-._?@"},
    {&PasswordTemplateParameters::minusCharUsage, &PasswordTemplateParameters::minusCharCount, u"-"},
    {&PasswordTemplateParameters::underlineCharUsage, &PasswordTemplateParameters::underlineCharCount, u"_"},
    {&PasswordTemplateParameters::spaceCharUsage, &PasswordTemplateParameters::spaceCharCount, u" "},
    {&PasswordTemplateParameters::bracketCharsUsage, &PasswordTemplateParameters::bracketCharsCount, u"[]{}()<>"},
    {&PasswordTemplateParameters::highAnsiCharUsage, &PasswordTemplateParameters::highAnsiCharCount, nullptr},
    {&PasswordTemplateParameters::customCharUsage, &PasswordTemplateParameters::customCharCount, u""},
};

bool classEnabled(const ClassRow& row, const PasswordTemplateParameters& p) {
    if (!(p.*row.usage))
        return false;
    if (row.characters && row.characters[0] == 0)
        return !p.customChars.isEmpty();
    return true;
}

int roundHalfAway(double v) {
    return static_cast<int>(std::round(v));
}

} // namespace

PasswordGeneratorService::PasswordGeneratorService(std::shared_ptr<PasswordStrengthService> strength,
                                                   RandomSource& random)
    : capitalisation_(QStringLiteral("^[A-Za-z0-9_]")), strength_(std::move(strength)), random_(random) {}

const QString& PasswordGeneratorService::highAnsiCharacters() {
    return PatternPasswordGenerator::highAnsi();
}

QList<QChar> PasswordGeneratorService::uniqueCharacters(const QString& text) {
    QList<QChar> out;
    QSet<char16_t> seen;
    for (const QChar c : text) {
        if (!seen.contains(c.unicode())) {
            seen.insert(c.unicode());
            out.append(c);
        }
    }
    return out;
}

QList<QChar> PasswordGeneratorService::filterCharacters(const QString& text, const PasswordTemplateParameters& p) {
    const QString excluded = exclusionText(p);
    QList<QChar> out = uniqueCharacters(text);
    out.removeIf([&](QChar c) { return excluded.contains(c); });
    return out;
}

int PasswordGeneratorService::requiredCharacters(const PasswordTemplateParameters& p) {
    qint64 total = 0;
    for (const ClassRow& row : kClasses) {
        if (classEnabled(row, p))
            total += p.*row.count;
    }
    return static_cast<int>(std::clamp<qint64>(total, INT_MIN, INT_MAX));
}

QList<PasswordGeneratorService::Group>
PasswordGeneratorService::buildCharacterGroups(const PasswordTemplateParameters& p) const {
    QList<Group> groups;
    for (const ClassRow& row : kClasses) {
        if (!classEnabled(row, p))
            continue;
        Group g{filterCharacters(classText(row, p), p), std::max(0, p.*row.count)};
        if (g.count == 0 && g.characters.isEmpty())
            continue;
        groups.append(std::move(g));
    }
    return groups;
}

QString PasswordGeneratorService::buildPassword(QList<QChar>& characters) const {
    for (qsizetype i = characters.size() - 1; i > 0; --i)
        std::swap(characters[i], characters[random_.uniform(static_cast<std::uint32_t>(i + 1))]);
    return QString(characters.constData(), characters.size());
}

PasswordGeneratedResult PasswordGeneratorService::generatePassword(const PasswordTemplateParameters& p,
                                                                   bool computeStrength,
                                                                   const std::optional<QStringList>& dictionary) const {
    switch (p.passwordGeneratorMode) {
    case 3:
        return generatePasswordPattern(p);
    case 6:
        return generatePasswordPassphrase(p, dictionary, computeStrength);
    default:
        return generatePasswordDefault(p, computeStrength);
    }
}

PasswordGeneratedResult PasswordGeneratorService::generatePasswordDefault(const PasswordTemplateParameters& p,
                                                                          bool computeStrength) const {
    if (p.passwordLength < requiredCharacters(p))
        return PasswordGeneratedResult::failure(kLengthError);
    const QList<Group> groups = buildCharacterGroups(p);
    if (groups.isEmpty())
        return PasswordGeneratedResult::failure(kExcludedError);
    QString poolText;
    for (const Group& g : groups)
        poolText.append(g.characters.constData(), g.characters.size());
    const QList<QChar> pool = uniqueCharacters(poolText);
    if (pool.isEmpty())
        return PasswordGeneratedResult::failure(kExcludedError);
    if (p.noRepeatingCharacters && pool.size() < p.passwordLength)
        return PasswordGeneratedResult::failure(kLengthError);

    QList<QChar> chosen;
    QSet<char16_t> chosenSet;
    double entropy = 0.0;
    auto choose = [&](const QList<QChar>& from) -> bool {
        QList<QChar> candidates = from;
        if (p.noRepeatingCharacters)
            candidates.removeIf([&](QChar c) { return chosenSet.contains(c.unicode()); });
        if (candidates.isEmpty())
            return false;
        const QChar c = candidates[random_.uniform(static_cast<std::uint32_t>(candidates.size()))];
        chosen.append(c);
        chosenSet.insert(c.unicode());
        if (candidates.size() > 1)
            entropy += std::log2(static_cast<double>(candidates.size()));
        return true;
    };
    for (const Group& g : groups) {
        for (int k = 0; k < g.count; ++k) {
            if (!choose(g.characters))
                return PasswordGeneratedResult::failure(g.characters.isEmpty() ? kExcludedError : kLengthError);
        }
    }
    while (chosen.size() < p.passwordLength) {
        if (!choose(pool))
            return PasswordGeneratedResult::failure(kLengthError);
    }
    PasswordGeneratedResult r;
    r.password = buildPassword(chosen);
    r.strength = computeStrength ? strength_->getPasswordStrength(*r.password)
                                 : PasswordStrengthService::getPasswordStrengthFromEntropyBits(entropy);
    r.entropyBits = roundHalfAway(entropy);
    return r;
}

PasswordGeneratedResult PasswordGeneratorService::generatePasswordPassphrase(
    const PasswordTemplateParameters& p, const std::optional<QStringList>& dictionary, bool computeStrength) const {
    if (!dictionary || dictionary->isEmpty())
        return PasswordGeneratedResult::failure(kPassphraseError);
    const auto& config = p.passphraseConfiguration;
    const qint64 wordCount = config ? config->passphraseLength : 5;
    const QString separator = config ? config->wordSeperator : QStringLiteral("-");
    const qint64 maxLength = config ? config->passphraseMaxLength : 0;
    // The word count comes from stored settings: keep a damaged one from filling memory.
    const int words = static_cast<int>(std::clamp<qint64>(wordCount, 0, 1000));
    const double entropy = dictionary->size() > 1 ? words * std::log2(static_cast<double>(dictionary->size())) : 0.0;

    QString joined;
    const int maxDraws = maxLength > 0 ? 10 : 1;
    bool fits = false;
    for (int draw = 0; draw < maxDraws && !fits; ++draw) {
        QStringList chosen;
        chosen.reserve(words);
        for (int k = 0; k < words; ++k)
            chosen.append(dictionary->at(random_.uniform(static_cast<std::uint32_t>(dictionary->size()))));
        applyPassphraseSettings(chosen, p);
        joined = chosen.join(separator);
        fits = maxLength <= 0 || joined.size() <= maxLength;
    }
    if (!fits)
        return PasswordGeneratedResult::failure(kPassphraseError);
    PasswordGeneratedResult r;
    r.password = QString(joined).remove(u'\r');
    r.strength = computeStrength ? strength_->getPasswordStrength(joined)
                                 : PasswordStrengthService::getPasswordStrengthFromEntropyBits(entropy);
    return r;
}

PasswordGeneratedResult PasswordGeneratorService::generatePasswordPattern(const PasswordTemplateParameters& p) const {
    const PatternPasswordGenerator generator(p, random_);
    const QString password = generator.generate(p.pattern);
    if (password.isEmpty())
        return PasswordGeneratedResult::failure(kExcludedError);
    PasswordGeneratedResult r;
    r.password = password;
    r.strength = strength_->getPasswordStrength(password);
    return r;
}

QStringList& PasswordGeneratorService::applyPassphraseSettings(QStringList& words,
                                                               const PasswordTemplateParameters& p) const {
    passPhraseAppendNumbers(words, p);
    passPhraseAppendSpecialChars(words, p);
    return passPhraseCapitalizeFirstLetter(words, p);
}

QStringList& PasswordGeneratorService::passPhraseAppendNumbers(QStringList& words,
                                                               const PasswordTemplateParameters& p) const {
    if (!p.passphraseConfiguration || words.isEmpty())
        return words;
    const auto& c = *p.passphraseConfiguration;
    auto digit = [&] {
        return QString::number(random_.uniform(10));
    };
    if (c.passphraseAppendNumber == 2) {
        words.last() += digit();
    } else if (c.passphraseAppendNumber == 1) {
        const qint64 times = std::clamp<qint64>(c.passphraseAppendNumberFrequency, 0, 1000);
        for (qint64 k = 0; k < times; ++k)
            words[random_.uniform(static_cast<std::uint32_t>(words.size()))] += digit();
    }
    return words;
}

QStringList& PasswordGeneratorService::passPhraseAppendSpecialChars(QStringList& words,
                                                                    const PasswordTemplateParameters& p) const {
    if (!p.passphraseConfiguration || words.isEmpty())
        return words;
    const auto& c = *p.passphraseConfiguration;
    if (c.passphraseSpecialChar.isEmpty())
        return words;
    if (c.passphraseAppendSpecialChar == 2) {
        words.last() += c.passphraseSpecialChar;
    } else if (c.passphraseAppendSpecialChar == 1) {
        const qint64 times = std::clamp<qint64>(c.passphraseAppendSpecialCharFrequency, 0, 1000);
        for (qint64 k = 0; k < times; ++k)
            words[random_.uniform(static_cast<std::uint32_t>(words.size()))] += c.passphraseSpecialChar;
    }
    return words;
}

QStringList& PasswordGeneratorService::passPhraseCapitalizeFirstLetter(QStringList& words,
                                                                       const PasswordTemplateParameters& p) const {
    if (!p.passphraseConfiguration || words.isEmpty())
        return words;
    const qint64 mode = p.passphraseConfiguration->passphraseCapitalizeFirstLetter;
    auto capitalise = [&](QString& w) {
        if (capitalisation_.match(w).hasMatch())
            w[0] = w[0].toUpper();
    };
    if (mode == 1)
        capitalise(words.first());
    else if (mode == 2)
        for (QString& w : words)
            capitalise(w);
    return words;
}

bool PasswordGeneratorService::isUuid(const QString& text) {
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return uuid.match(text).hasMatch() || text == QLatin1String("00000000-0000-0000-0000-000000000000") ||
           text.compare(QLatin1String("ffffffff-ffff-ffff-ffff-ffffffffffff"), Qt::CaseInsensitive) == 0;
}

QStringList PasswordGeneratorService::builtInDictionary(int index) {
    static std::once_flag once;
    std::call_once(once, initWordListResources);
    static const char* const files[] = {"en", "fr", "de"};
    const char* code = index >= 0 && index < 3 ? files[index] : files[0];
    QFile file(QStringLiteral(":/lib/shared/assets/password_wordlist_%1.txt").arg(QLatin1String(code)));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to load asset: password word list");
    QStringList words;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString word = line.trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

QCoro::Task<QStringList> PasswordGeneratorService::getDictionary(std::optional<int> dictionaryIndex,
                                                                 bool systemDictionary, QString linkedDictionaryId,
                                                                 CustomDictionarySource customSource) {
    if (isUuid(linkedDictionaryId) && linkedDictionaryId != QLatin1String("00000000-0000-0000-0000-000000000000")) {
        if (!customSource)
            throw StateError("RefHolder not initialized");
        QCoro::Task<QStringList> lines = customSource(linkedDictionaryId, systemDictionary);
        QStringList result = co_await std::move(lines);
        co_return result;
    }
    co_return builtInDictionary(dictionaryIndex.value_or(0));
}

} // namespace strovane
