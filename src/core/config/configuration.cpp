#include "core/config/configuration.h"

#include "core/prefs/shared_preferences.h"

namespace strovane {
namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

ConfigurationProfile makeProfile(bool development) {
    // Deployment values of the maker's services; the same keys, in the same order, in both profiles.
    const QStringList developmentScopes{s("openid"),
                                        s("profile"),
                                        s("email"),
                                        s("ophelt:account:write"),
                                        s("ophelt:account:read"),
                                        s("ophelt:user:pubkey"),
                                        s("offline_access"),
                                        s("ophelt:organization:read"),
                                        s("ophelt:organization:write")};
    const QStringList productionScopes{s("openid"),
                                       s("profile"),
                                       s("email"),
                                       s("ophelt:user:pubkey"),
                                       s("ophelt:account:write"),
                                       s("ophelt:account:read"),
                                       s("offline_access"),
                                       s("ophelt:organization:read"),
                                       s("ophelt:organization:write")};
    return {
        {s("oidc_url"), development ? s("login.dev.quorlen.com") : s("login.quorlen.com")},
        {s("oidc_redirect_url"), s("https://login.quorlen.com/op/success")},
        {s("oidc_client_id"), development ? s("Qv7dKx2mN9pL4rT6wY8zB3cF") : s("Qp4hJ8sE2nR6tV9xA3kM7gW5")},
        {s("oidc_scopes"), development ? developmentScopes : productionScopes},
        {s("cloud_base_url"),
         development ? s("https://cloud.dev.quorlen.com/api") : s("https://cloud.quorlen.com/api")},
        {s("cloud_portal_url"),
         development ? s("https://cloud.dev.quorlen.com/portal") : s("https://cloud.quorlen.com/portal")},
        {s("pwned_url"), s("https://api.pwnedpasswords.com/range/")},
        {s("zorv_scopes"), s("openid offline_access")},
        {s("zorv_redirect_url"), s("login-success")},
        {s("zorv_authorize_url"), s("api/connect/authorize")},
        {s("zorv_token_url"), s("api/connect/token")},
        {s("zorv_client_id"), s("strovane")},
        {s("zorv_client"), s("Strovane")},
        {s("zorv_grant_type"), s("urn:ietf:params:oauth:grant-type:device_code")},
        {s("quorlen_send"), development ? s("https://send.dev.quorlen.com") : s("https://send.quorlen.com")},
        {s("release_notes_url"), s("https://quorlen.com/strovane/release-notes")},
        {s("support_chat_url"), development ? s("https://support.dev.quorlen.com/chat?source=strovane")
                                            : s("https://support.quorlen.com/chat?source=strovane")},
    };
}

} // namespace

Configuration::Configuration(const SharedPreferences* preferences)
    : preferences_(preferences), development_(makeProfile(true)), production_(makeProfile(false)) {}

std::optional<ConfigurationValue> Configuration::find(const ConfigurationProfile& profile, const QString& key) {
    for (const auto& [k, v] : profile) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

std::optional<ConfigurationValue> Configuration::environementVariable(const QString& key) {
    if (!preferences_)
        throw StateError("RefHolder not initialized");
    if (preferences_->getBool(QStringLiteral("useDev")).value_or(false) && find(development_, key)) {
        const QString devUrl = preferences_->getString(QStringLiteral("devOpheltUrl")).value_or(QString());
        if (!devUrl.isEmpty()) {
            for (auto& [k, v] : development_) {
                if (k == QLatin1String("oidc_url"))
                    v = devUrl;
            }
        }
        return find(development_, key);
    }
    return find(production_, key);
}

std::optional<QString> Configuration::environementText(const QString& key) {
    const std::optional<ConfigurationValue> value = environementVariable(key);
    if (!value)
        return std::nullopt;
    if (const QString* text = std::get_if<QString>(&*value))
        return *text;
    return std::get<QStringList>(*value).join(QLatin1Char(' '));
}

} // namespace strovane
