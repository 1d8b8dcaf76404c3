#pragma once

// Sign-in configuration of a cloud organisation, its version gate, and the pre-login that
// validates the user and unlocks the organisation key.

#include "model/business/generated/authentication_result.h"
#include "model/business/generated/server_configurations.h"
#include "net/transport/business_requests.h"
#include "store/appdb/application_rows.h"

#include <QCoro/QCoroTask>

#include <QJsonObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace strovane::biz {

using appdb::BusinessApplication;

enum class VandryVersionError { TooLow };
enum class VandryKeyFailure { serverError, reauth, recovery, forbidden };

struct ServerConfigurationsResult {
    std::optional<ServerConfigurations> configurations;
    std::optional<QString> error;
    bool enforcementPending = false;
    // Whether the organisation is a single-user one ("isSolo" of the reply).
    bool isSolo = false;
};

struct MinVersionResult {
    bool accepted = false;
    bool isSolo = false;
    std::optional<VandryVersionError> error;
    std::optional<ServerConfigurations> configurations;
};

// The stores, preferences and helpers the pre-login uses. Supplied by the application database,
// secure storage and the sign-in helpers.
class AuthEnvironment {
public:
    virtual ~AuthEnvironment() = default;
    virtual QCoro::Task<std::optional<BusinessApplication>> selectedApplication() = 0;
    virtual QCoro::Task<std::optional<BusinessApplication>> applicationById(QString id) = 0;
    virtual QCoro::Task<QList<BusinessApplication>> allApplications() = 0;
    virtual QCoro::Task<void> updateApplication(BusinessApplication row) = 0;
    virtual QCoro::Task<std::optional<QJsonObject>> tokenSet(QString id) = 0;
    virtual QCoro::Task<void> saveTokenSet(QString id, QJsonObject tokens) = 0;
    virtual QCoro::Task<std::optional<QString>> securePreference(QString key) = 0;
    virtual QCoro::Task<void> setSecurePreference(QString key, QString value) = 0;
    // Whether this company key's use of the encryption service is already known, and whether it uses it.
    virtual bool companyKeyModeKnown(const QJsonObject& tokens, const BusinessApplication& row) = 0;
    virtual bool usesEncryptionService(const QJsonObject& tokens, const BusinessApplication& row) = 0;
    virtual void requirePromptLogin(const QString& url) = 0;
    virtual std::optional<QString> vandryHash(const QString& organisationKey) = 0;
    virtual bool useDev() = 0;
    // The program's version without its build number ("2025.3.4").
    virtual QString programVersion() = 0;
    virtual bool isSafeCloudMigrationTarget(const QString& preferredUrl, const QString& current, bool staging) = 0;
    virtual void cacheSendUrl(const std::optional<QString>&) {}
};

class AuthServiceV3 : public BusinessRequests {
public:
    explicit AuthServiceV3(std::shared_ptr<AuthEnvironment> environment);

    QCoro::Task<ServerConfigurationsResult> getServerConfigurations(QString address, bool staging);
    QCoro::Task<MinVersionResult> checkForStrovaneMinVersion(BusinessApplication application);
    QCoro::Task<std::optional<QString>> getServerVersion(BusinessApplication application);
    // Pre-logins of one data source are merged: a call made while another runs shares its result.
    QCoro::Task<AuthenticationResult> preLogin(std::optional<BusinessApplication> businessApp = std::nullopt);

    // A program version equal to the minimal one is recent enough.
    static std::optional<bool> isVersionAccepted(const QString& minimal, const QString& program);
    static QString fullVersionText(const QString& text);

    static void resetForTesting();

private:
    QCoro::Task<AuthenticationResult> runPreLogin(std::optional<BusinessApplication> app);
    QCoro::Task<AuthenticationResult> unlock(BusinessApplication row, AuthenticationResult result, QJsonObject tokens,
                                             QString idToken, bool isSolo);

    std::shared_ptr<AuthEnvironment> environment_;
};

} // namespace strovane::biz
