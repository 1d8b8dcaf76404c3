#include "core/config/app_env.h"

#include "core/config/config_log.h"
#include "core/prefs/shared_preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace strovane {
namespace {

EnvFile& env() {
    static EnvFile file;
    return file;
}

QString featureFlagsText() {
    if (!env().isLoaded())
        logConfigProblem(QStringLiteral("Feature flags asked for before the environment file was loaded"));
    return env().value(QString::fromLatin1(AppEnv::featureFlagsKey)).value_or(QString());
}

} // namespace

bool AppEnv::load(const QString& path) {
    EnvFile file;
    const bool ok = file.load(path);
    env() = std::move(file);
    return ok;
}

void AppEnv::setEnvironment(EnvFile file) {
    env() = std::move(file);
}

const EnvFile& AppEnv::environment() {
    return env();
}

QList<QJsonObject> AppEnv::parseFlags(const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    QList<QJsonObject> flags;
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return flags;
    for (const QJsonValue& value : document.array()) {
        if (value.isObject())
            flags.append(value.toObject());
    }
    return flags;
}

QList<FeatureFlag> AppEnv::featureFlagsList() {
    const QString text = featureFlagsText();
    QList<FeatureFlag> list;
    if (text.isEmpty())
        return list;
    for (const QJsonObject& flag : parseFlags(text)) {
        const QJsonValue id = flag.value(QLatin1String("id"));
        const QJsonValue name = flag.value(QLatin1String("name"));
        const QJsonValue description = flag.value(QLatin1String("description"));
        if (id.isString() && name.isString() && description.isString())
            list.append(FeatureFlag{id.toString(), name.toString(), description.toString()});
    }
    return list;
}

bool AppEnv::hideFeature(const QString& id, const SharedPreferences* preferences) {
    if (preferences) {
        if (const std::optional<bool> show = preferences->getBool(QLatin1String(overridePrefix) + id))
            return !*show;
    }
    const QString text = featureFlagsText();
    if (text.isEmpty())
        return true;
    for (const QJsonObject& flag : parseFlags(text)) {
        if (flag.value(QLatin1String("id")) == QJsonValue(id))
            return !flag.value(QLatin1String("visible")).toBool(true);
    }
    return true;
}

void AppEnv::pruneStaleFeatureFlagOverrides(SharedPreferences& preferences) {
    QSet<QString> declared;
    for (const FeatureFlag& flag : featureFlagsList())
        declared.insert(flag.id);
    const QString prefix = QString::fromLatin1(overridePrefix);
    for (const QString& key : preferences.getKeys()) {
        if (key.startsWith(prefix) && !declared.contains(key.mid(prefix.size())))
            preferences.remove(key);
    }
}

} // namespace strovane
