#pragma once

#include "model/business/generated/enums/password_quality_estimator.h"
#include "services/general/generators/password_strength_service.h"
#include "services/general/generators/password_template_parameters.h"
#include "services/general/generators/random_source.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace strovane {

struct PasswordGeneratedResult {
    std::optional<QString> password;
    biz::PasswordQualityEstimator strength = biz::PasswordQualityEstimator::none;
    std::optional<QString> errorMessage;
    std::optional<int> entropyBits;

    static PasswordGeneratedResult failure(const QString& key) {
        PasswordGeneratedResult r;
        r.errorMessage = key;
        return r;
    }
};

// Where custom word lists of a cloud data source come from (the cloud entries service): the
// dictionary id and the system-dictionary flag give the list's lines.
using CustomDictionarySource = std::function<QCoro::Task<QStringList>(QString id, bool systemDictionary)>;

// Makes character-class passwords, passphrases and pattern passwords from one set of parameters.
class PasswordGeneratorService {
public:
    explicit PasswordGeneratorService(
        std::shared_ptr<PasswordStrengthService> strength = std::make_shared<PasswordStrengthService>(),
        RandomSource& random = RandomSource::secure());

    static const QString& highAnsiCharacters();

    PasswordGeneratedResult generatePassword(const PasswordTemplateParameters& p, bool computeStrength = true,
                                             const std::optional<QStringList>& dictionary = std::nullopt) const;
    PasswordGeneratedResult generatePasswordDefault(const PasswordTemplateParameters& p,
                                                    bool computeStrength = true) const;
    PasswordGeneratedResult generatePasswordPassphrase(const PasswordTemplateParameters& p,
                                                       const std::optional<QStringList>& dictionary,
                                                       bool computeStrength = true) const;
    PasswordGeneratedResult generatePasswordPattern(const PasswordTemplateParameters& p) const;

    QStringList& applyPassphraseSettings(QStringList& words, const PasswordTemplateParameters& p) const;
    QStringList& passPhraseAppendNumbers(QStringList& words, const PasswordTemplateParameters& p) const;
    QStringList& passPhraseAppendSpecialChars(QStringList& words, const PasswordTemplateParameters& p) const;
    QStringList& passPhraseCapitalizeFirstLetter(QStringList& words, const PasswordTemplateParameters& p) const;

    // A custom list of the cloud when `linkedDictionaryId` is a UUID other than the zero one (through
    // `customSource`; without one, fails with "RefHolder not initialized"), else the built-in list
    // of the index (0 English, 1 French, 2 German).
    static QCoro::Task<QStringList> getDictionary(std::optional<int> dictionaryIndex, bool systemDictionary,
                                                  QString linkedDictionaryId, CustomDictionarySource customSource = {});
    // The built-in list of an index, read from the program's resources.
    static QStringList builtInDictionary(int index);
    static bool isUuid(const QString& text);

    std::uint32_t getRandomNumber(std::uint32_t n) const { return n > 0 ? random_.uniform(n) : 0; }
    QString buildPassword(QList<QChar>& characters) const;

private:
    struct Group {
        QList<QChar> characters;
        int count = 0;
    };
    QList<Group> buildCharacterGroups(const PasswordTemplateParameters& p) const;
    static int requiredCharacters(const PasswordTemplateParameters& p);
    static QList<QChar> filterCharacters(const QString& text, const PasswordTemplateParameters& p);
    static QList<QChar> uniqueCharacters(const QString& text);

    QRegularExpression capitalisation_;
    std::shared_ptr<PasswordStrengthService> strength_;
    RandomSource& random_;
};

} // namespace strovane
