#include "core/i18n/app_localizations_notifier.h"

#include "core/i18n/app_localizations.h"
#include "core/prefs/shared_preferences.h"

#include <QLocale>

namespace strovane {

const rx::NotifierProvider<AppLocalizationsNotifier> appLocalizationsNotifierProvider{
    QStringLiteral("appLocalizationsNotifierProvider"), rx::AutoDispose};

rx::Override appLocalizationsNotifierOverride(SharedPreferences* preferences,
                                              AppLocalizationsNotifier::SystemLocale systemLocale) {
    return appLocalizationsNotifierProvider.overrideWith(
        [preferences, systemLocale] { return std::make_unique<AppLocalizationsNotifier>(preferences, systemLocale); });
}

AppLocalizationsNotifier::AppLocalizationsNotifier(SharedPreferences* preferences, SystemLocale systemLocale)
    : preferences_(preferences), systemLocale_(std::move(systemLocale)) {}

Locale AppLocalizationsNotifier::fetchLocale(const SharedPreferences& preferences, const SystemLocale& systemLocale) {
    const std::optional<QString> language = preferences.getString(QStringLiteral("languageCode"));
    if (language && *language != QLatin1String(LocaleHelper::systemDefaultKey))
        return Locale(*language, preferences.getString(QStringLiteral("countryCode")).value_or(QString()));
    return systemLocale();
}

std::optional<Locale> AppLocalizationsNotifier::build() {
    return applyDefaultLocale(preferences_ ? fetchLocale(*preferences_, systemLocale_) : systemLocale_());
}

void AppLocalizationsNotifier::changeLanguage(const Locale& locale) {
    if (preferences_) {
        preferences_->setString(QStringLiteral("languageCode"), locale.languageCode);
        preferences_->setString(QStringLiteral("countryCode"), locale.countryCode);
    }
    appLocalizations_PreloadLocale(locale);
    setState(applyDefaultLocale(locale));
}

void AppLocalizationsNotifier::changeToSystemDefault() {
    if (preferences_) {
        preferences_->setString(QStringLiteral("languageCode"), QString::fromLatin1(LocaleHelper::systemDefaultKey));
        preferences_->setString(QStringLiteral("countryCode"), QString());
    }
    const Locale locale = systemLocale_();
    appLocalizations_PreloadLocale(locale);
    setState(applyDefaultLocale(locale));
}

Locale AppLocalizationsNotifier::applyDefaultLocale(const Locale& locale) {
    QLocale::setDefault(QLocale(locale.languageTag()));
    // The bundles are in the cache by now, so the texts switch at once.
    AppLocalizations::setCurrent(AppLocalizations::load(locale));
    return locale;
}

Locale detectPlatformLanguage(const std::optional<QString>& languageCode, const std::optional<QString>& countryCode,
                              const QString& desktopPreferredLanguage) {
    const Locale english(QStringLiteral("en"), QStringLiteral("US"));
    if (!languageCode || *languageCode == QLatin1String(LocaleHelper::systemDefaultKey)) {
        if (desktopPreferredLanguage.size() < 2 || !desktopPreferredLanguage.contains(QLatin1Char('_')))
            return english;
        const QStringList parts = desktopPreferredLanguage.split(QLatin1Char('_'));
        return Locale(parts.at(0), parts.at(1));
    }
    return Locale(*languageCode, countryCode.value_or(QString()));
}

} // namespace strovane
