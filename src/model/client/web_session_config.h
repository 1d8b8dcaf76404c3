#pragma once

#include "model/business/decrypted_entry.h"
#include "model/connection/generated/enums/connection_type.h"
#include "model/connection/generated/enums/screen_size.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace strovane {

struct DecryptedGateway;

// The size of a remote desktop.
struct DesktopSize {
    qint64 width = 0;
    qint64 height = 0;

    // "height" first, then "width".
    QByteArray toJsonText() const;
    bool operator==(const DesktopSize&) const = default;
};

// The width and height of a fixed screen size ("R1024x768"); nothing for every other member.
std::optional<DesktopSize> getDesktopSize(std::optional<cm::ScreenSize> screenSize);

// The credentials resolved for a session. Holds secrets: never logged.
struct CredentialData {
    QString username;
    QString domain;
    QString password;
    QString safePassword;
    QString safeValue;
    QString safePasswordPath;
    std::optional<QString> privateKey;
    std::optional<QString> passphrase;
    bool promptForCredentials = false;
};

// The answer of the permission check on web-based sessions.
struct WebBasedSessionPermissions {
    bool canOpen = false;
    std::optional<QString> gatewayId;
};

// The configuration the embedded web client is given for one session. Holds secrets (password, private key, token):
// never logged. The update operations change it in place.
struct WebClientSessionConfig {
    std::optional<QString> vaultId;
    std::optional<QString> hostname;
    std::optional<qint64> port;
    std::optional<DesktopSize> desktopSize;
    std::optional<QString> entryId;
    std::shared_ptr<biz::DecryptedEntry> entry; // not written
    std::optional<QString> connectionId;
    std::optional<cm::ConnectionType> connectionType;
    std::optional<QString> connectionName;
    std::optional<QString> sessionId;
    std::optional<QString> gatewayId;
    std::optional<QString> gatewayUrl;
    std::optional<QString> kdcProxyUrl;
    std::optional<QString> token;
    std::optional<QString> recordingTokenContainer;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> privateKey;
    std::optional<QString> passphrase;
    std::optional<QString> safePassword;
    std::optional<QString> domain;
    std::optional<qint64> customWidth;
    std::optional<qint64> customHeight;

    // The vault, the entry and the desktop size of the entry connection's screen size.
    static WebClientSessionConfig create(const QString& vaultId, std::shared_ptr<biz::DecryptedEntry> entry);

    WebClientSessionConfig& updateConnectionDetails(const std::optional<QString>& host, std::optional<qint64> port);
    // The private key and passphrase change only when given.
    WebClientSessionConfig& updateSensitiveData(const std::optional<QString>& user,
                                                const std::optional<QString>& domain,
                                                const std::optional<QString>& password,
                                                const std::optional<QString>& privateKey,
                                                const std::optional<QString>& passphrase);
    WebClientSessionConfig& updateGatewayDetails(const DecryptedGateway* gateway,
                                                 const std::optional<QString>& sessionId,
                                                 const std::optional<QString>& token);

    // The path resolved against the gateway address (RFC 3986), with "http" turned into "ws" in the result.
    QString getGatewayWebSocketUrl(const QString& path, const std::optional<QString>& sessionId = {}) const;

    // Every key but "entry", in order; absent values as null.
    QByteArray toJsonText() const;
};

} // namespace strovane
