#pragma once

#include "net/http/http_types.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QSslCertificate>

#include <memory>
#include <optional>

namespace strovane {

class Clock;

// What the transports read of the data-source rows that the local stores keep.
struct ZorvApplicationInfo {
    std::optional<QString> id;
    std::optional<QString> serverUrl;
    std::optional<QString> serverVersion;
    // The Entra ID pre-authentication configuration stored after a sign-in through an Entra ID
    // application proxy, and whether the server may sign the user in with that identity (1).
    std::optional<QString> preAuthAuthorityHost{};
    std::optional<QString> preAuthTenantId{};
    std::optional<QString> preAuthClientId{};
    std::optional<int> preAuthDirectAccess{};
};

struct BusinessApplicationInfo {
    std::optional<QString> id;
    std::optional<QString> url;
    std::optional<QString> hash;
};

struct QuorlenAccountInfo {
    QString id;
    QString email;
    int isStaging = 0;
    QString tokenStorageKey() const { return QStringLiteral("quorlen_account.") + id; }
};

struct SelectedApplicationContextInfo {
    QString id;
    int type = 4; // 2 a cloud organisation, 3 a server, 4 none
};

// Token sets per storage key, kept in the secure storage.
class TokenStore {
public:
    virtual ~TokenStore() = default;
    virtual QCoro::Task<std::optional<QJsonObject>> getTokens(QString key) = 0;
    // Throws when the set could not be written.
    virtual QCoro::Task<void> saveTokens(QString key, QJsonObject tokens) = 0;
    // The JWT `exp` of a token; none when it has none or is no JWT.
    virtual std::optional<QDateTime> getTokenExpiration(const QString& token) = 0;
};

// The user's trust decisions on server certificates, per host.
class CertificateTrust {
public:
    virtual ~CertificateTrust() = default;
    virtual bool isTrusted(const QString& host, const QSslCertificate& certificate) = 0;
    virtual void storePending(const QString& host, const QSslCertificate& certificate) = 0;
    virtual std::optional<QSslCertificate> consumePending(const QString& host) = 0;
    virtual QCoro::Task<void> trustAndRemember(QString host, QSslCertificate certificate) = 0;
};

// The modal trust question for an unknown server certificate.
class CertificateTrustPrompt {
public:
    virtual ~CertificateTrustPrompt() = default;
    // False while the main window has nowhere to show a dialog.
    virtual bool canPrompt() const = 0;
    // True when the user chose to trust and remember the certificate.
    virtual QCoro::Task<bool> ask(QString host, QSslCertificate certificate) = 0;
};

// The Entra ID pre-authentication session of one server.
class PreAuthSession {
public:
    virtual ~PreAuthSession() = default;
    virtual QString id() const = 0;
    virtual QCoro::Task<std::optional<QString>> accessToken() = 0;
    virtual void invalidate() = 0;
    virtual std::optional<QString> idToken() const = 0;
    virtual QString tokenDiagnostic() const = 0;
};

class PreAuthDirectory {
public:
    virtual ~PreAuthDirectory() = default;
    // The session registered for the URL's host, or none.
    virtual QCoro::Task<std::shared_ptr<PreAuthSession>> sessionFor(QUrl url) = 0;
    // Whether the answer is a challenge of Microsoft's identity provider (EntraChallenge's rule).
    virtual bool isChallengeResponse(const HttpResponse& response) const;
};

// The rows of the application database that the transports read and the one they write.
class ApplicationDirectory {
public:
    virtual ~ApplicationDirectory() = default;
    // Without an id: the selected data source, else the first server row.
    virtual QCoro::Task<std::optional<ZorvApplicationInfo>> getZorvApplication(std::optional<QString> id) = 0;
    // Every server data source, in the table's order.
    virtual QCoro::Task<QList<ZorvApplicationInfo>> getAllZorvApplications() = 0;
    // Without an id: the selected data source's row.
    virtual QCoro::Task<std::optional<BusinessApplicationInfo>> getBusinessApplication(std::optional<QString> id) = 0;
    virtual QCoro::Task<QList<BusinessApplicationInfo>> getAllBusinessApplications() = 0;
    virtual QCoro::Task<std::optional<QuorlenAccountInfo>> getQuorlenAccountById(QString id) = 0;
    virtual QCoro::Task<void> setQuorlenAccountLastAuthenticated(QString id, QString isoTime) = 0;
    virtual QCoro::Task<std::optional<SelectedApplicationContextInfo>> getSelectedApplicationContext() = 0;
};

enum class CloudServiceStatus { operational, maintenance, outage, unreachable };

struct CloudStatusReport {
    CloudServiceStatus status = CloudServiceStatus::operational;
    QStringList components;
};

// What the transports need of the shell, the state layer and other services. The sign-in and shell
// work fills it; every member has a neutral default so the transports work before that.
class ShellBridge {
public:
    virtual ~ShellBridge() = default;
    // The id of the desktop menu bar's current data source.
    virtual std::optional<QString> currentDesktopApplicationId() { return std::nullopt; }
    // The offline notifier's disconnected flag.
    virtual void setDisconnected(bool) {}
    // The offline notifier's offline flag (device offline or forced offline).
    virtual bool isOffline() { return false; }
    // The mobile menu's current cloud organisation.
    virtual std::optional<BusinessApplicationInfo> currentMobileCloudApplication() { return std::nullopt; }
    // Reloads the desktop shell's cloud view, handing on a forbid reason. Throws when the shell is not
    // up yet.
    virtual QCoro::Task<void> loadCloudView(std::optional<int> forbidReason);
    // Writes a secure preference (the organisation key cache).
    virtual QCoro::Task<void> setSecurePreference(QString key, QString value);
    // The maker's cloud status.
    virtual QCoro::Task<CloudStatusReport> checkCloudStatus();
};

// Settings the transports read: environment settings of the configuration profile and the program
// version text ("2025.3.4 build 12").
struct NetSettings {
    std::function<std::optional<QString>(const QString&)> environmentVariable;
    std::function<QString()> applicationVersion;
    // Host names of the account service's sign-in host.
    QString accountProductionHost = QStringLiteral("login.quorlen.com");
    QString accountStagingHost = QStringLiteral("login.staging.quorlen.com");
};

// The services the transports are wired to. The start-up sequence sets them once; tests install
// fakes. Missing members make the transports behave as if the data were absent.
struct NetServices {
    std::shared_ptr<TokenStore> tokenStore;
    std::shared_ptr<CertificateTrust> certificateTrust;
    std::shared_ptr<CertificateTrustPrompt> trustPrompt;
    std::shared_ptr<PreAuthDirectory> preAuth;
    std::shared_ptr<ApplicationDirectory> applications;
    std::shared_ptr<ShellBridge> shell;
    NetSettings settings;
    Clock* clock = nullptr;

    static NetServices& current();
    static void install(NetServices services);

    Clock& clockOrSystem() const;
    ShellBridge& shellOrDefault() const;
    std::optional<QString> environmentVariable(const QString& name) const;
    QString applicationVersion() const;
};

} // namespace strovane
