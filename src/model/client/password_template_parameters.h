#pragma once

#include "model/business/generated/passphrase_generator_configuration.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace strovane {

// The saved password-generator settings ("passwordGeneratorSettings").
struct PasswordTemplateParameters {
    QString name;
    qint64 passwordLength = 20;
    qint64 minPasswordLength = 20;
    QString charactersToExclude;
    QString customChars;
    qint64 customCharCount = 1;
    bool customCharUsage = false;
    qint64 digitCharCount = 1;
    bool digitCharUsage = true;
    qint64 lowercaseCharCount = 1;
    bool lowercaseCharUsage = true;
    qint64 symbolCharCount = 1;
    bool symbolCharUsage = true;
    qint64 uppercaseCharCount = 1;
    bool uppercaseCharUsage = true;
    qint64 underlineCharCount = 1;
    bool underlineCharUsage = false;
    qint64 highAnsiCharCount = 1;
    bool highAnsiCharUsage = false;
    qint64 minusCharCount = 1;
    bool minusCharUsage = false;
    qint64 spaceCharCount = 1;
    bool spaceCharUsage = false;
    qint64 bracketCharsCount = 1;
    bool bracketCharsUsage = false;
    bool xmlCompliant = false;
    bool excludeAmbiguousCharacters = false;
    bool excludeLookAlike = false;
    bool noRepeatingCharacters = false;
    QString pattern;
    bool patternShuffleCharacters = false;
    qint64 expirationAfterXDays = 0;
    qint64 passwordGeneratorMode = 0;
    std::optional<biz::PassphraseGeneratorConfiguration> passphraseConfiguration;

    // Lenient: a value of another kind is converted where it can be and gives the default otherwise; never fails.
    static PasswordTemplateParameters fromPreferenceJson(const QJsonObject& json);
};

} // namespace strovane
