#include "model/client/password_template_parameters.h"

#include <cmath>

namespace strovane {

namespace {

qint64 readInt(const QJsonObject& json, const char* key, qint64 fallback) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::abs(number) > 9.0e18)
            return fallback;
        return static_cast<qint64>(std::trunc(number));
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? parsed : fallback;
    }
    return fallback;
}

bool readBool(const QJsonObject& json, const char* key, bool fallback) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString().toLower();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return fallback;
}

QString readText(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

} // namespace

PasswordTemplateParameters PasswordTemplateParameters::fromPreferenceJson(const QJsonObject& json) {
    PasswordTemplateParameters p;
    p.name = readText(json, "name");
    p.passwordLength = readInt(json, "passwordLength", 20);
    p.minPasswordLength = readInt(json, "minPasswordLength", 20);
    p.charactersToExclude = readText(json, "charactersToExclude");
    p.customChars = readText(json, "customChars");
    p.customCharCount = readInt(json, "customCharCount", 1);
    p.customCharUsage = readBool(json, "customCharUsage", false);
    p.digitCharCount = readInt(json, "digitCharCount", 1);
    p.digitCharUsage = readBool(json, "digitCharUsage", true);
    p.lowercaseCharCount = readInt(json, "lowercaseCharCount", 1);
    p.lowercaseCharUsage = readBool(json, "lowercaseCharUsage", true);
    p.symbolCharCount = readInt(json, "symbolCharCount", 1);
    p.symbolCharUsage = readBool(json, "symbolCharUsage", true);
    p.uppercaseCharCount = readInt(json, "uppercaseCharCount", 1);
    p.uppercaseCharUsage = readBool(json, "uppercaseCharUsage", true);
    p.underlineCharCount = readInt(json, "underlineCharCount", 1);
    p.underlineCharUsage = readBool(json, "underlineCharUsage", false);
    p.highAnsiCharCount = readInt(json, "highAnsiCharCount", 1);
    p.highAnsiCharUsage = readBool(json, "highAnsiCharUsage", false);
    p.minusCharCount = readInt(json, "minusCharCount", 1);
    p.minusCharUsage = readBool(json, "minusCharUsage", false);
    p.spaceCharCount = readInt(json, "spaceCharCount", 1);
    p.spaceCharUsage = readBool(json, "spaceCharUsage", false);
    p.bracketCharsCount = readInt(json, "bracketCharsCount", 1);
    p.bracketCharsUsage = readBool(json, "bracketCharsUsage", false);
    p.xmlCompliant = readBool(json, "xmlCompliant", false);
    p.excludeAmbiguousCharacters = readBool(json, "excludeAmbiguousCharacters", false);
    p.excludeLookAlike = readBool(json, "excludeLookAlike", false);
    p.noRepeatingCharacters = readBool(json, "noRepeatingCharacters", false);
    p.pattern = readText(json, "pattern");
    p.patternShuffleCharacters = readBool(json, "patternShuffleCharacters", false);
    p.expirationAfterXDays = readInt(json, "expirationAfterXDays", 0);
    p.passwordGeneratorMode = readInt(json, "passwordGeneratorMode", 0);
    const QJsonValue passphrase = json.value(QLatin1String("passphraseConfiguration"));
    if (passphrase.isObject()) {
        try {
            p.passphraseConfiguration = biz::PassphraseGeneratorConfiguration::fromJson(passphrase.toObject());
        } catch (const std::exception&) {
            // A damaged nested object leaves the pass-phrase settings at their defaults.
            p.passphraseConfiguration.reset();
        }
    }
    return p;
}

} // namespace strovane
