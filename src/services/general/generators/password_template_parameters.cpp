#include "services/general/generators/password_template_parameters.h"

#include "core/json/json_writer.h"

#include <QJsonValue>

#include <limits>

namespace strovane {

namespace {

int clampToInt(qint64 v) {
    return static_cast<int>(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Numbers or numeric texts; anything else keeps the default.
int readInt(const QJsonObject& o, const char* key, int fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
        return fallback;
    }
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? clampToInt(n) : fallback;
    }
    return fallback;
}

// Booleans, non-zero numbers, or the texts true and false in any case.
bool readBool(const QJsonObject& o, const char* key, bool fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    if (v.isString()) {
        const QString s = v.toString().toLower();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    return fallback;
}

QString readText(const QJsonObject& o, const char* key, const QString& fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

} // namespace

PasswordTemplateParameters PasswordTemplateParameters::fromTemplate(const biz::PasswordTemplate& t) {
    PasswordTemplateParameters p;
    p.passwordLength = clampToInt(t.minPasswordLength.value_or(10));
    p.name = t.name.value_or(QString());
    p.minPasswordLength = clampToInt(t.minPasswordLength.value_or(0));
    p.charactersToExclude = t.excludedChars.value_or(QString());
    p.customChars = t.customChars.value_or(QString());
    p.customCharCount = clampToInt(t.minCustomCharCount.value_or(0));
    p.digitCharCount = clampToInt(t.minDigitCharCount.value_or(0));
    p.lowercaseCharCount = clampToInt(t.minLowercaseLetterCount.value_or(0));
    p.symbolCharCount = clampToInt(t.minSymbolCharCount.value_or(0));
    p.uppercaseCharCount = clampToInt(t.minUppercaseLetterCount.value_or(0));
    p.customCharUsage = t.customCharUsage.value_or(false);
    p.digitCharUsage = t.digitCharUsage.value_or(false);
    p.lowercaseCharUsage = t.lowercaseCharUsage.value_or(false);
    p.symbolCharUsage = t.symbolCharUsage.value_or(false);
    p.uppercaseCharUsage = t.uppercaseCharUsage.value_or(false);
    p.passwordGeneratorMode = clampToInt(t.passwordGeneratorMode.value_or(0));
    p.expirationAfterXDays = clampToInt(t.expirationAfterXDays.value_or(0));
    if (t.passphraseConfiguration)
        p.passphraseConfiguration = *t.passphraseConfiguration;
    p.underlineCharUsage = p.highAnsiCharUsage = p.minusCharUsage = p.spaceCharUsage = p.bracketCharsUsage = false;
    p.xmlCompliant = p.excludeAmbiguousCharacters = p.excludeLookAlike = false;
    p.noRepeatingCharacters = p.patternShuffleCharacters = false;
    p.underlineCharCount = p.highAnsiCharCount = p.minusCharCount = p.spaceCharCount = p.bracketCharsCount = 1;
    p.pattern.clear();
    return p;
}

QByteArray PasswordTemplateParameters::toPreferenceJson() const {
    JsonWriter w;
    w.beginObject();
    w.key("name").value(name);
    w.key("passwordLength").value(passwordLength);
    w.key("minPasswordLength").value(minPasswordLength);
    w.key("charactersToExclude").value(charactersToExclude);
    w.key("customChars").value(customChars);
    w.key("customCharCount").value(customCharCount);
    w.key("customCharUsage").value(customCharUsage);
    w.key("digitCharCount").value(digitCharCount);
    w.key("digitCharUsage").value(digitCharUsage);
    w.key("lowercaseCharCount").value(lowercaseCharCount);
    w.key("lowercaseCharUsage").value(lowercaseCharUsage);
    w.key("symbolCharCount").value(symbolCharCount);
    w.key("symbolCharUsage").value(symbolCharUsage);
    w.key("uppercaseCharCount").value(uppercaseCharCount);
    w.key("uppercaseCharUsage").value(uppercaseCharUsage);
    w.key("underlineCharCount").value(underlineCharCount);
    w.key("underlineCharUsage").value(underlineCharUsage);
    w.key("highAnsiCharCount").value(highAnsiCharCount);
    w.key("highAnsiCharUsage").value(highAnsiCharUsage);
    w.key("minusCharCount").value(minusCharCount);
    w.key("minusCharUsage").value(minusCharUsage);
    w.key("spaceCharCount").value(spaceCharCount);
    w.key("spaceCharUsage").value(spaceCharUsage);
    w.key("bracketCharsCount").value(bracketCharsCount);
    w.key("bracketCharsUsage").value(bracketCharsUsage);
    w.key("xmlCompliant").value(xmlCompliant);
    w.key("excludeAmbiguousCharacters").value(excludeAmbiguousCharacters);
    w.key("excludeLookAlike").value(excludeLookAlike);
    w.key("noRepeatingCharacters").value(noRepeatingCharacters);
    w.key("pattern").value(pattern);
    w.key("patternShuffleCharacters").value(patternShuffleCharacters);
    w.key("expirationAfterXDays").value(expirationAfterXDays);
    w.key("passwordGeneratorMode").value(passwordGeneratorMode);
    w.key("passphraseConfiguration");
    if (passphraseConfiguration)
        passphraseConfiguration->write(w);
    else
        w.value(nullptr);
    w.endObject();
    return w.take();
}

PasswordTemplateParameters PasswordTemplateParameters::fromPreferenceJson(const QJsonObject& o) {
    const PasswordTemplateParameters d;
    PasswordTemplateParameters p;
    p.name = readText(o, "name", d.name);
    p.passwordLength = readInt(o, "passwordLength", d.passwordLength);
    p.minPasswordLength = readInt(o, "minPasswordLength", d.minPasswordLength);
    p.charactersToExclude = readText(o, "charactersToExclude", d.charactersToExclude);
    p.customChars = readText(o, "customChars", d.customChars);
    p.customCharCount = readInt(o, "customCharCount", d.customCharCount);
    p.customCharUsage = readBool(o, "customCharUsage", d.customCharUsage);
    p.digitCharCount = readInt(o, "digitCharCount", d.digitCharCount);
    p.digitCharUsage = readBool(o, "digitCharUsage", d.digitCharUsage);
    p.lowercaseCharCount = readInt(o, "lowercaseCharCount", d.lowercaseCharCount);
    p.lowercaseCharUsage = readBool(o, "lowercaseCharUsage", d.lowercaseCharUsage);
    p.symbolCharCount = readInt(o, "symbolCharCount", d.symbolCharCount);
    p.symbolCharUsage = readBool(o, "symbolCharUsage", d.symbolCharUsage);
    p.uppercaseCharCount = readInt(o, "uppercaseCharCount", d.uppercaseCharCount);
    p.uppercaseCharUsage = readBool(o, "uppercaseCharUsage", d.uppercaseCharUsage);
    p.underlineCharCount = readInt(o, "underlineCharCount", d.underlineCharCount);
    p.underlineCharUsage = readBool(o, "underlineCharUsage", d.underlineCharUsage);
    p.highAnsiCharCount = readInt(o, "highAnsiCharCount", d.highAnsiCharCount);
    p.highAnsiCharUsage = readBool(o, "highAnsiCharUsage", d.highAnsiCharUsage);
    p.minusCharCount = readInt(o, "minusCharCount", d.minusCharCount);
    p.minusCharUsage = readBool(o, "minusCharUsage", d.minusCharUsage);
    p.spaceCharCount = readInt(o, "spaceCharCount", d.spaceCharCount);
    p.spaceCharUsage = readBool(o, "spaceCharUsage", d.spaceCharUsage);
    p.bracketCharsCount = readInt(o, "bracketCharsCount", d.bracketCharsCount);
    p.bracketCharsUsage = readBool(o, "bracketCharsUsage", d.bracketCharsUsage);
    p.xmlCompliant = readBool(o, "xmlCompliant", d.xmlCompliant);
    p.excludeAmbiguousCharacters = readBool(o, "excludeAmbiguousCharacters", d.excludeAmbiguousCharacters);
    p.excludeLookAlike = readBool(o, "excludeLookAlike", d.excludeLookAlike);
    p.noRepeatingCharacters = readBool(o, "noRepeatingCharacters", d.noRepeatingCharacters);
    p.pattern = readText(o, "pattern", d.pattern);
    p.patternShuffleCharacters = readBool(o, "patternShuffleCharacters", d.patternShuffleCharacters);
    p.expirationAfterXDays = readInt(o, "expirationAfterXDays", d.expirationAfterXDays);
    p.passwordGeneratorMode = readInt(o, "passwordGeneratorMode", d.passwordGeneratorMode);
    const QJsonValue pc = o.value(QLatin1String("passphraseConfiguration"));
    if (pc.isObject()) {
        try {
            p.passphraseConfiguration = biz::PassphraseGeneratorConfiguration::fromJson(pc.toObject());
        } catch (const std::exception&) {
            // A damaged stored configuration reads as none.
        }
    }
    return p;
}

bool PasswordTemplateParameters::hasCommonCharacters(const QString& a, const QString& b) const {
    if (!customCharUsage)
        return false;
    for (const QChar c : a) {
        if (b.contains(c))
            return true;
    }
    return false;
}

} // namespace strovane
