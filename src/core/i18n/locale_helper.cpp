#include "core/i18n/locale_helper.h"

#include <QHash>
#include <QLocale>

namespace strovane {
namespace {

// Deprecated-to-preferred replacements of the IANA language subtag registry that concern
// two-letter codes and the region codes withdrawn from ISO 3166.
const QHash<QString, QString>& deprecatedLanguages() {
    static const QHash<QString, QString> map{
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return map;
}

const QHash<QString, QString>& deprecatedRegions() {
    static const QHash<QString, QString> map{
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return map;
}

struct SupportedLocale {
    const char* language;
    const char* country;
    const char* name;
    const char* nativeName;
};

// Order matters: it is the order of every language list and of the system-locale match.
constexpr SupportedLocale supportedLocales[] = {
    {"cs", "", "Czech", "čeština"},
    {"de", "", "German", "Deutsch"},
    {"en", "US", "English (United States)", "English (United States)"},
    {"es", "", "Spanish", "español"},
    {"fr", "", "French", "français"},
    {"hu", "", "Hungarian", "Magyar"},
    {"it", "", "Italian", "Italiano"},
    {"nl", "", "Dutch", "Nederlands"},
    {"pl", "", "Polish", "polski"},
    {"ru", "", "Russian", "русский"},
    {"sv", "", "Swedish", "svenska"},
    {"tr", "", "Turkish", "Türkçe"},
    {"uk", "", "Ukrainian", "українська"},
    {"zh", "CHS", "Chinese", "中文"},
    // The full-width opening and ASCII closing parenthesis are intended.
    {"zh", "TW", "Chinese", "中文（台灣)"},
};

} // namespace

Locale::Locale(const QString& language, const QString& country)
    : languageCode(canonicalLanguageCode(language)), countryCode(canonicalCountryCode(country)) {}

QString Locale::languageTag() const {
    return LocaleHelper::getLocalKey(languageCode, countryCode);
}

QString canonicalLanguageCode(const QString& code) {
    return deprecatedLanguages().value(code, code);
}

QString canonicalCountryCode(const QString& code) {
    return deprecatedRegions().value(code, code);
}

QList<Locale> LocaleHelper::getLocales() {
    QList<Locale> locales;
    for (const SupportedLocale& l : supportedLocales)
        locales.append(Locale(QString::fromUtf8(l.language), QString::fromUtf8(l.country)));
    return locales;
}

QString LocaleHelper::getLocalKey(const QString& languageCode, const QString& countryCode) {
    if (countryCode.isEmpty())
        return languageCode;
    return languageCode + QLatin1Char('-') + countryCode;
}

std::optional<LocaleHelper::LocaleNames> LocaleHelper::namesFor(const QString& key) {
    if (key == QLatin1String(systemDefaultKey))
        return LocaleNames{QStringLiteral("System Default"), QStringLiteral("System Default")};
    for (const SupportedLocale& l : supportedLocales) {
        if (getLocalKey(QString::fromUtf8(l.language), QString::fromUtf8(l.country)) == key)
            return LocaleNames{QString::fromUtf8(l.name), QString::fromUtf8(l.nativeName)};
    }
    return std::nullopt;
}

std::optional<QString> LocaleHelper::getLocaleNameByCode(const QString& languageCode, const QString& countryCode) {
    const auto names = namesFor(getLocalKey(languageCode, countryCode));
    return names ? std::optional<QString>(names->name) : std::nullopt;
}

std::optional<QString> LocaleHelper::getLocaleNativeNameByCode(const QString& languageCode,
                                                               const QString& countryCode) {
    const auto names = namesFor(getLocalKey(languageCode, countryCode));
    return names ? std::optional<QString>(names->nativeName) : std::nullopt;
}

Locale LocaleHelper::getSystemLocale() {
    const QLocale system = QLocale::system();
    // "C" and "POSIX" carry no language: they fall through to English.
    const QString name = system.name(); // "fr_FR"
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    const QString country = name.section(QLatin1Char('_'), 1, 1);
    return matchSystemLocale(language, country);
}

Locale LocaleHelper::matchSystemLocale(const QString& languageCode, const QString& countryCode) {
    const Locale system(languageCode, countryCode);
    const QList<Locale> locales = getLocales();
    for (const Locale& l : locales) {
        if (l.languageCode == system.languageCode && l.countryCode == system.countryCode)
            return l;
    }
    for (const Locale& l : locales) {
        if (l.languageCode == system.languageCode)
            return l;
    }
    return Locale(QStringLiteral("en"), QStringLiteral("US"));
}

} // namespace strovane
