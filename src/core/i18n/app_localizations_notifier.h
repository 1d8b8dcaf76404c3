#pragma once

#include "core/i18n/locale_helper.h"
#include "core/rx/notifier.h"

#include <functional>
#include <optional>

namespace strovane {

class SharedPreferences;

// The application's current locale. It starts from the stored choice ("languageCode" and
// "countryCode", or the system's locale for "system-default" or no choice), stores what the user
// picks, and applies a locale by loading its texts before it becomes the state, so the window
// never shows a frame without texts.
class AppLocalizationsNotifier : public rx::Notifier<std::optional<Locale>> {
public:
    using SystemLocale = std::function<Locale()>;

    explicit AppLocalizationsNotifier(SharedPreferences* preferences,
                                      SystemLocale systemLocale = &LocaleHelper::getSystemLocale);

    // Stores, loads and applies a locale chosen by the user or by the deployment file.
    void changeLanguage(const Locale& locale);
    // The same for following the system.
    void changeToSystemDefault();

    // The locale the stored choice stands for.
    static Locale fetchLocale(const SharedPreferences& preferences, const SystemLocale& systemLocale);

protected:
    std::optional<Locale> build() override;

private:
    // Makes `locale` the one texts and number formats use.
    static Locale applyDefaultLocale(const Locale& locale);

    SharedPreferences* preferences_;
    SystemLocale systemLocale_;
};

// Provided per window; released when nothing watches it. It has no default factory: the window's
// container supplies the preferences store through appLocalizationsNotifierOverride().
extern const rx::NotifierProvider<AppLocalizationsNotifier> appLocalizationsNotifierProvider;
rx::Override
appLocalizationsNotifierOverride(SharedPreferences* preferences,
                                 AppLocalizationsNotifier::SystemLocale systemLocale = &LocaleHelper::getSystemLocale);

// The start-up locale from the stored codes: "system-default" or no code takes the desktop's
// preferred language ("en_US" here), split at "_"; anything unusable gives English (US).
Locale detectPlatformLanguage(const std::optional<QString>& languageCode, const std::optional<QString>& countryCode,
                              const QString& desktopPreferredLanguage = QStringLiteral("en_US"));

} // namespace strovane
