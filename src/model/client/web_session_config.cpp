#include "model/client/web_session_config.h"

#include "core/json/json_writer.h"
#include "model/client/gateway_models.h"
#include "model/connection/enum_meta.h"

#include <QUrl>

namespace strovane {

namespace {

template <class T> void put(JsonWriter& w, const char* key, const std::optional<T>& v) {
    w.key(key);
    if (v)
        w.value(*v);
    else
        w.value(nullptr);
}

} // namespace

QByteArray DesktopSize::toJsonText() const {
    JsonWriter w;
    w.beginObject();
    w.key("height").value(height);
    w.key("width").value(width);
    w.endObject();
    return w.take();
}

std::optional<DesktopSize> getDesktopSize(std::optional<cm::ScreenSize> screenSize) {
    if (!screenSize)
        return std::nullopt;
    const QString text = cm::text(*screenSize);
    const QString member = text.mid(text.lastIndexOf(QLatin1Char('.')) + 1).mid(1);
    const QStringList parts = member.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return std::nullopt;
    bool widthOk = false;
    bool heightOk = false;
    const qint64 width = parts[0].toLongLong(&widthOk);
    const qint64 height = parts[1].toLongLong(&heightOk);
    if (!widthOk || !heightOk)
        return std::nullopt;
    return DesktopSize{width, height};
}

WebClientSessionConfig WebClientSessionConfig::create(const QString& vaultId,
                                                      std::shared_ptr<biz::DecryptedEntry> entry) {
    WebClientSessionConfig config;
    config.vaultId = vaultId;
    if (entry && entry->connection)
        config.desktopSize = getDesktopSize(entry->connection->screenSize());
    config.entry = std::move(entry);
    return config;
}

WebClientSessionConfig& WebClientSessionConfig::updateConnectionDetails(const std::optional<QString>& host,
                                                                        std::optional<qint64> newPort) {
    hostname = host;
    port = newPort;
    return *this;
}

WebClientSessionConfig& WebClientSessionConfig::updateSensitiveData(const std::optional<QString>& user,
                                                                    const std::optional<QString>& newDomain,
                                                                    const std::optional<QString>& newPassword,
                                                                    const std::optional<QString>& newPrivateKey,
                                                                    const std::optional<QString>& newPassphrase) {
    username = user;
    domain = newDomain;
    password = newPassword;
    if (newPrivateKey)
        privateKey = newPrivateKey;
    if (newPassphrase)
        passphrase = newPassphrase;
    return *this;
}

WebClientSessionConfig& WebClientSessionConfig::updateGatewayDetails(const DecryptedGateway* gateway,
                                                                     const std::optional<QString>& newSessionId,
                                                                     const std::optional<QString>& newToken) {
    token = newToken;
    sessionId = newSessionId;
    recordingTokenContainer.reset();
    gatewayId = gateway ? std::optional<QString>(gateway->id) : std::nullopt;
    const bool hasDefinition = gateway && gateway->decryptedData;
    gatewayUrl = hasDefinition ? gateway->decryptedData->host() : std::nullopt;
    kdcProxyUrl = hasDefinition ? gateway->decryptedData->kdcServerUrl() : std::nullopt;
    return *this;
}

QString WebClientSessionConfig::getGatewayWebSocketUrl(const QString& path,
                                                       const std::optional<QString>& session) const {
    const QString reference = session ? path + QLatin1Char('/') + *session : path;
    const QUrl resolved = QUrl(gatewayUrl.value_or(QString())).resolved(QUrl(reference));
    QString text = resolved.toString();
    const qsizetype http = text.indexOf(QLatin1String("http"));
    if (http >= 0)
        text.replace(http, 4, QStringLiteral("ws"));
    return text;
}

QByteArray WebClientSessionConfig::toJsonText() const {
    JsonWriter w;
    w.beginObject();
    put(w, "vaultId", vaultId);
    put(w, "hostname", hostname);
    put(w, "port", port);
    w.key("desktopSize");
    if (desktopSize)
        w.rawValue(desktopSize->toJsonText());
    else
        w.value(nullptr);
    put(w, "entryId", entryId);
    put(w, "connectionId", connectionId);
    w.key("connectionType");
    if (connectionType)
        w.value(static_cast<qint64>(cm::codeOf(*connectionType)));
    else
        w.value(nullptr);
    put(w, "connectionName", connectionName);
    put(w, "sessionId", sessionId);
    put(w, "gatewayId", gatewayId);
    put(w, "gatewayUrl", gatewayUrl);
    put(w, "kdcProxyUrl", kdcProxyUrl);
    put(w, "token", token);
    put(w, "recordingTokenContainer", recordingTokenContainer);
    put(w, "username", username);
    put(w, "password", password);
    put(w, "privateKey", privateKey);
    put(w, "passphrase", passphrase);
    put(w, "safePassword", safePassword);
    put(w, "domain", domain);
    put(w, "customWidth", customWidth);
    put(w, "customHeight", customHeight);
    w.endObject();
    return w.take();
}

} // namespace strovane
