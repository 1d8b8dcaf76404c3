#pragma once

#include "core/i18n/locale_helper.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace strovane {

// One locale's texts by key.
using TranslationBundle = QHash<QString, QString>;

// The texts of one locale with the US-English bundle behind them.
//
// Bundles are read from the resources once per process and cached; the object that the window
// currently shows texts in is the "current" one, which Translate() reads. Until the window sets
// one, Translate() gives keys back unchanged.
class AppLocalizations {
public:
    static constexpr const char* defaultBundleRoot = ":/packages/strovane_translations/assets/i18n/";
    static constexpr const char* fallbackBundleName = "en_US.json";

    AppLocalizations(Locale locale, std::shared_ptr<const TranslationBundle> localizedStrings,
                     std::shared_ptr<const TranslationBundle> localizedStaticStrings);

    const Locale& locale() const { return locale_; }

    // The locale's text, else the fallback text, formatted with `valuesToReplace`; the key itself,
    // unformatted, when neither bundle has it.
    QString translate(const QString& key, const QStringList& valuesToReplace = {}) const;
    // The unformatted text, when one of the two bundles has the key.
    std::optional<QString> lookup(const QString& key) const;
    // Whether the locale's own bundle (not the fallback) holds `key`.
    bool exists(const QString& key) const;

    // Resource path of a locale's bundle: "<root><language><suffix>.json", the suffix being
    // "_US" for English, "-CHS" or "-TW" for Chinese and empty otherwise.
    static QString assetPathFor(const Locale& locale);
    static QString fallbackAssetPath();
    // Whether the language is one of the supported locales' (the country is not compared).
    static bool isSupported(const Locale& locale);

    // The bundle at `path`, from the cache or read and cached now. A missing or malformed bundle
    // gives nothing, is logged once per attempt with the file (and line) and is not cached.
    static std::shared_ptr<const TranslationBundle> loadBundle(const QString& path);
    // The localisation of `locale`: its bundle then the fallback. A bundle that cannot be read is
    // replaced by an empty one, so lookups fall through to the fallback or the key.
    static std::shared_ptr<const AppLocalizations> load(const Locale& locale);
    // Loads the bundles of `locale` and the fallback into the cache.
    static void preload(const Locale& locale);

    static std::shared_ptr<const AppLocalizations> current();
    static void setCurrent(std::shared_ptr<const AppLocalizations> localizations);

    // Test seams: where bundles are read from, and forgetting what was read.
    static void setBundleRoot(const QString& root);
    static QString bundleRoot();
    static void clearCache();

private:
    Locale locale_;
    std::shared_ptr<const TranslationBundle> localizedStrings_;
    std::shared_ptr<const TranslationBundle> localizedStaticStrings_;
};

// Replaces each "{i}" by element i of `values`; placeholders beyond the list stay as they are.
QString formatPlaceholders(const QString& text, const QStringList& values);

// The canonical language code and language tag of the current localisation; "" before the
// window has one.
QString appLocalizations_GetLanguageCode();
QString appLocalizations_GetLanguageTag();
// Whether the current locale's own bundle holds `key`; false before the window has one.
bool appLocalizations_TranslationExist(const QString& key);
void appLocalizations_PreloadLocale(const Locale& locale);

} // namespace strovane
