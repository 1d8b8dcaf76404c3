#pragma once

#include "model/business/generated/all_records.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace strovane {

// Every setting of one password generation. Field order is the order of the preference JSON.
struct PasswordTemplateParameters {
    QString name;
    int passwordLength = 20;
    int minPasswordLength = 20;
    QString charactersToExclude;
    QString customChars;
    int customCharCount = 1;
    bool customCharUsage = false;
    int digitCharCount = 1;
    bool digitCharUsage = true;
    int lowercaseCharCount = 1;
    bool lowercaseCharUsage = true;
    int symbolCharCount = 1;
    bool symbolCharUsage = true;
    int uppercaseCharCount = 1;
    bool uppercaseCharUsage = true;
    int underlineCharCount = 1;
    bool underlineCharUsage = false;
    int highAnsiCharCount = 1;
    bool highAnsiCharUsage = false;
    int minusCharCount = 1;
    bool minusCharUsage = false;
    int spaceCharCount = 1;
    bool spaceCharUsage = false;
    int bracketCharsCount = 1;
    bool bracketCharsUsage = false;
    bool xmlCompliant = false;
    bool excludeAmbiguousCharacters = false;
    bool excludeLookAlike = false;
    bool noRepeatingCharacters = false;
    QString pattern;
    bool patternShuffleCharacters = false;
    int expirationAfterXDays = 0;
    int passwordGeneratorMode = 0;
    std::optional<biz::PassphraseGeneratorConfiguration> passphraseConfiguration;

    // Preference key under which the generator views keep the JSON text.
    static constexpr const char* preferenceKey = "passwordGeneratorSettings";

    static PasswordTemplateParameters fromTemplate(const biz::PasswordTemplate& t);
    // The 34 keys in field order.
    QByteArray toPreferenceJson() const;
    // Missing or unreadable keys take the values of a new record.
    static PasswordTemplateParameters fromPreferenceJson(const QJsonObject& json);

    // Whether custom characters are in use and any character of `a` occurs in `b`.
    bool hasCommonCharacters(const QString& a, const QString& b) const;
};

} // namespace strovane
