#include "core/i18n/app_localizations.h"

#include "core/i18n/i18n_log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <mutex>

// Resources of a static library are registered by hand, once, outside any namespace.
static void initTranslationResources() {
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(strovane_translations); });
}

namespace strovane {
namespace {

struct State {
    QMutex mutex;
    QString root = QString::fromLatin1(AppLocalizations::defaultBundleRoot);
    QHash<QString, std::shared_ptr<const TranslationBundle>> cache;
    std::shared_ptr<const AppLocalizations> current;
};

State& state() {
    static State s;
    return s;
}

int lineOfOffset(const QByteArray& data, int offset) {
    return static_cast<int>(data.left(offset).count('\n')) + 1;
}

// A number written with a fraction or an exponent ("1.0", "1e3") prints as a real does: with a
// fractional part ("1.0", "1000.0"); one written as an integer prints without ("42").
QString realText(double d) {
    const double magnitude = std::fabs(d);
    if (d == 0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
        QString text = QString::number(d, 'f', QLocale::FloatingPointShortest);
        if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        return text;
    }
    QString text = QString::number(d, 'e', QLocale::FloatingPointShortest);
    // "1e-07" reads "1e-7".
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    while (e >= 0 && text.size() > e + 3 && text.at(e + 2) == QLatin1Char('0'))
        text.remove(e + 2, 1);
    return text;
}

// The names of the top-level members whose value is a number written with a fraction or an
// exponent. The JSON reader keeps no trace of how a number was written, so the text is scanned
// (it has already been parsed, so it is well formed).
QSet<QString> realLiteralKeys(const QByteArray& data) {
    QSet<QString> keys;
    const char* p = data.constData();
    const char* end = p + data.size();
    const auto skipWs = [&] {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
    };
    const auto skipString = [&] {
        for (++p; p < end && *p != '"'; ++p)
            if (*p == '\\')
                ++p;
        ++p;
    };
    skipWs();
    if (p >= end || *p != '{')
        return keys;
    ++p;
    while (true) {
        skipWs();
        if (p >= end || *p != '"')
            return keys;
        const char* keyStart = p;
        skipString();
        const QByteArray keyLiteral(keyStart, p - keyStart);
        skipWs();
        ++p; // ':'
        skipWs();
        const char* valueStart = p;
        int depth = 0;
        while (p < end) {
            if (*p == '"') {
                skipString();
                continue;
            }
            if (*p == '{' || *p == '[')
                ++depth;
            else if (*p == '}' || *p == ']')
                --depth;
            if (depth < 0 || (depth == 0 && *p == ','))
                break;
            ++p;
        }
        const QByteArray value = QByteArray(valueStart, p - valueStart).trimmed();
        if (!value.isEmpty() && (value.at(0) == '-' || (value.at(0) >= '0' && value.at(0) <= '9')) &&
            (value.contains('.') || value.contains('e') || value.contains('E'))) {
            const QJsonDocument key = QJsonDocument::fromJson('[' + keyLiteral + ']');
            keys.insert(key.array().at(0).toString());
        }
        if (p >= end || *p != ',')
            return keys;
        ++p;
    }
}

QString valueText(const QJsonValue& value, bool realLiteral) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        if (realLiteral)
            return realText(value.toDouble());
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

std::shared_ptr<const TranslationBundle> readBundle(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logI18nProblem(QStringLiteral("Translation bundle %1 could not be read: %2").arg(path, file.errorString()));
        return nullptr;
    }
    const QByteArray data = file.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        logI18nProblem(QStringLiteral("Translation bundle %1, line %2: %3")
                           .arg(path)
                           .arg(lineOfOffset(data, error.offset))
                           .arg(error.errorString()));
        return nullptr;
    }
    if (!document.isObject()) {
        logI18nProblem(QStringLiteral("Translation bundle %1, line 1: not a JSON object").arg(path));
        return nullptr;
    }
    auto bundle = std::make_shared<TranslationBundle>();
    const QJsonObject object = document.object();
    const QSet<QString> reals = realLiteralKeys(data);
    for (auto it = object.begin(); it != object.end(); ++it)
        bundle->insert(it.key(), valueText(it.value(), reals.contains(it.key())));
    return bundle;
}

const std::shared_ptr<const TranslationBundle>& emptyBundle() {
    static const std::shared_ptr<const TranslationBundle> empty = std::make_shared<TranslationBundle>();
    return empty;
}

} // namespace

AppLocalizations::AppLocalizations(Locale locale, std::shared_ptr<const TranslationBundle> localizedStrings,
                                   std::shared_ptr<const TranslationBundle> localizedStaticStrings)
    : locale_(std::move(locale)), localizedStrings_(localizedStrings ? std::move(localizedStrings) : emptyBundle()),
      localizedStaticStrings_(localizedStaticStrings ? std::move(localizedStaticStrings) : emptyBundle()) {}

std::optional<QString> AppLocalizations::lookup(const QString& key) const {
    auto it = localizedStrings_->constFind(key);
    if (it != localizedStrings_->constEnd())
        return *it;
    it = localizedStaticStrings_->constFind(key);
    if (it != localizedStaticStrings_->constEnd())
        return *it;
    return std::nullopt;
}

QString AppLocalizations::translate(const QString& key, const QStringList& valuesToReplace) const {
    const std::optional<QString> text = lookup(key);
    if (!text)
        return key;
    return formatPlaceholders(*text, valuesToReplace);
}

bool AppLocalizations::exists(const QString& key) const {
    return localizedStrings_->contains(key);
}

QString AppLocalizations::assetPathFor(const Locale& locale) {
    const QString language = canonicalLanguageCode(locale.languageCode);
    QString suffix;
    if (language == QLatin1String("en"))
        suffix = QStringLiteral("_US");
    else if (language == QLatin1String("zh"))
        suffix = canonicalCountryCode(locale.countryCode) == QLatin1String("CHS") ? QStringLiteral("-CHS")
                                                                                  : QStringLiteral("-TW");
    return bundleRoot() + language + suffix + QStringLiteral(".json");
}

QString AppLocalizations::fallbackAssetPath() {
    return bundleRoot() + QLatin1String(fallbackBundleName);
}

bool AppLocalizations::isSupported(const Locale& locale) {
    const QString language = canonicalLanguageCode(locale.languageCode);
    const QList<Locale> locales = LocaleHelper::getLocales();
    return std::any_of(locales.begin(), locales.end(), [&](const Locale& l) { return l.languageCode == language; });
}

std::shared_ptr<const TranslationBundle> AppLocalizations::loadBundle(const QString& path) {
    initTranslationResources();
    State& s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (auto it = s.cache.constFind(path); it != s.cache.constEnd())
            return *it;
    }
    std::shared_ptr<const TranslationBundle> bundle = readBundle(path);
    if (!bundle)
        return nullptr;
    QMutexLocker lock(&s.mutex);
    // Another thread may have read it meanwhile; keep the first so every caller shares one.
    return *s.cache.insert(path, s.cache.value(path, bundle));
}

std::shared_ptr<const AppLocalizations> AppLocalizations::load(const Locale& locale) {
    const QString path = assetPathFor(locale);
    const QString fallback = fallbackAssetPath();
    std::shared_ptr<const TranslationBundle> fallbackBundle = loadBundle(fallback);
    // For English both refer to the one bundle.
    std::shared_ptr<const TranslationBundle> bundle = path == fallback ? fallbackBundle : loadBundle(path);
    return std::make_shared<const AppLocalizations>(locale, std::move(bundle), std::move(fallbackBundle));
}

void AppLocalizations::preload(const Locale& locale) {
    loadBundle(assetPathFor(locale));
    loadBundle(fallbackAssetPath());
}

std::shared_ptr<const AppLocalizations> AppLocalizations::current() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.current;
}

void AppLocalizations::setCurrent(std::shared_ptr<const AppLocalizations> localizations) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.current = std::move(localizations);
}

void AppLocalizations::setBundleRoot(const QString& root) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.root = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
}

QString AppLocalizations::bundleRoot() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.root;
}

void AppLocalizations::clearCache() {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.cache.clear();
}

QString formatPlaceholders(const QString& text, const QStringList& values) {
    if (values.isEmpty())
        return text;
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\d+)\\}"));
    // One pass, so a value that itself holds "{1}" is not replaced again.
    QString result;
    result.reserve(text.size());
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        bool ok = false;
        const qsizetype index = match.captured(1).toLongLong(&ok);
        result += QStringView(text).mid(last, match.capturedStart() - last);
        if (ok && index < values.size())
            result += values.at(index);
        else
            result += match.captured();
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

QString appLocalizations_GetLanguageCode() {
    const auto current = AppLocalizations::current();
    return current ? current->locale().languageCode : QString();
}

QString appLocalizations_GetLanguageTag() {
    const auto current = AppLocalizations::current();
    return current ? current->locale().languageTag() : QString();
}

bool appLocalizations_TranslationExist(const QString& key) {
    const auto current = AppLocalizations::current();
    return current && current->exists(key);
}

void appLocalizations_PreloadLocale(const Locale& locale) {
    AppLocalizations::preload(locale);
}

} // namespace strovane
