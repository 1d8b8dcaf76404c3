#pragma once

#include "core/config/state_error.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace strovane {

class SharedPreferences;

// A profile value: text, or a list of texts (for "oidc_scopes").
using ConfigurationValue = std::variant<QString, QStringList>;

// An ordered key-value profile of the services the program talks to.
using ConfigurationProfile = QList<QPair<QString, ConfigurationValue>>;

// The built-in configuration profiles: development and production endpoints, client identifiers
// and OAuth parameters. The preference "useDev" selects the development profile; in that mode a
// non-empty "devOpheltUrl" replaces its "oidc_url".
class Configuration {
public:
    // `preferences` may be null while start-up has not opened the store yet; lookups then fail.
    explicit Configuration(const SharedPreferences* preferences);

    // The value of `key` in the selected profile, or nothing for an unknown key. Throws StateError
    // ("RefHolder not initialized") without a preferences store.
    std::optional<ConfigurationValue> environementVariable(const QString& key);
    // The same as text; a list reads as its elements joined with spaces.
    std::optional<QString> environementText(const QString& key);

    const ConfigurationProfile& developmentProfile() const { return development_; }
    const ConfigurationProfile& productionProfile() const { return production_; }

    static std::optional<ConfigurationValue> find(const ConfigurationProfile& profile, const QString& key);

private:
    const SharedPreferences* preferences_;
    ConfigurationProfile development_;
    ConfigurationProfile production_;
};

} // namespace strovane
