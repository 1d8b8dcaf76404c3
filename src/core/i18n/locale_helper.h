#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace strovane {

// A user-interface locale: a language code and an optional country code (empty when absent).
// Codes are kept in canonical form, so deprecated codes ("iw", "BU") never appear.
struct Locale {
    QString languageCode;
    QString countryCode;

    Locale() = default;
    Locale(const QString& language, const QString& country = QString());

    bool hasCountry() const { return !countryCode.isEmpty(); }
    // "en-US", "zh-TW", "de".
    QString languageTag() const;

    friend bool operator==(const Locale&, const Locale&) = default;
};

// Replaces deprecated ISO 639 language codes and ISO 3166 region codes by their current ones.
QString canonicalLanguageCode(const QString& code);
QString canonicalCountryCode(const QString& code);

// The user-interface languages the program offers and how they are named.
class LocaleHelper {
public:
    struct LocaleNames {
        QString name;
        QString nativeName;
    };

    static constexpr const char* systemDefaultKey = "system-default";

    // A fresh list of the supported locales, in the order every language list shows them.
    static QList<Locale> getLocales();
    // "de", "en-US": the language code, plus "-" and the country code when there is one.
    static QString getLocalKey(const QString& languageCode, const QString& countryCode = QString());
    static std::optional<QString> getLocaleNameByCode(const QString& languageCode,
                                                      const QString& countryCode = QString());
    static std::optional<QString> getLocaleNativeNameByCode(const QString& languageCode,
                                                            const QString& countryCode = QString());

    // The supported locale that stands in for the operating system's locale.
    static Locale getSystemLocale();
    // The same choice for a given system language and country.
    static Locale matchSystemLocale(const QString& languageCode, const QString& countryCode);

private:
    static std::optional<LocaleNames> namesFor(const QString& key);
};

} // namespace strovane
