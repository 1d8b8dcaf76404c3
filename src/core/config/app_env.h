#pragma once

#include "core/config/env_file.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace strovane {

class SharedPreferences;

// A feature flag declared in the environment file.
struct FeatureFlag {
    QString id;
    QString name;
    QString description;

    friend bool operator==(const FeatureFlag&, const FeatureFlag&) = default;
};

// Feature flags of the environment file, with per-flag developer overrides ("dev_ff_<id>") in
// the preferences. The environment file is loaded once at start-up, before any window.
class AppEnv {
public:
    static constexpr const char* featureFlagsKey = "FEATURE_FLAGS";
    static constexpr const char* overridePrefix = "dev_ff_";

    // Loads the shipped environment file; false (with the reason logged by the caller) when it is
    // missing or empty, in which case no flag is declared.
    static bool load(const QString& path = QString::fromLatin1(EnvFile::defaultPath));
    static void setEnvironment(EnvFile env);
    static const EnvFile& environment();

    // The declared flags that carry an id, a name and a description, in order.
    static QList<FeatureFlag> featureFlagsList();
    // Whether the feature is hidden: a developer override decides when one is stored; otherwise
    // the declared flag's "visible" (true when absent); an undeclared flag is hidden.
    // `preferences` is null before the store is open.
    static bool hideFeature(const QString& id, const SharedPreferences* preferences);
    // Removes every override whose flag is no longer declared.
    static void pruneStaleFeatureFlagOverrides(SharedPreferences& preferences);

    // The JSON objects of a FEATURE_FLAGS text; anything but an array gives none.
    static QList<QJsonObject> parseFlags(const QString& text);
};

} // namespace strovane
