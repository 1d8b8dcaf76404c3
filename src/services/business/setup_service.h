#pragma once

// First set-up of a cloud organisation and recovery of a lost organisation key with an emergency
// key, with the identity service's public-key read they need.

#include "model/business/generated/authenticated_user.h"
#include "model/business/generated/authentication_result.h"
#include "model/business/generated/ophelt_user_provision_response.h"
#include "model/business/generated/setup_request.h"
#include "net/transport/business_requests.h"
#include "services/business/emergency_key_service.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace strovane::biz {

class OpheltService {
public:
    // `identityAddress` gives the identity service's address: a host (https is used) or a full
    // origin; `accessToken` the current cloud data source's access token.
    OpheltService(std::function<QString()> identityAddress,
                  std::function<QCoro::Task<std::optional<QString>>()> accessToken,
                  std::function<QString()> programVersion);

    // Throws std::runtime_error without an access token or for a 200 body that is not JSON.
    QCoro::Task<std::optional<OpheltUserProvisionResponse>> getUserPublicKey(QString userName);

private:
    std::function<QString()> identityAddress_;
    std::function<QCoro::Task<std::optional<QString>>()> accessToken_;
    std::function<QString()> programVersion_;
};

class SetupService : public BusinessRequests {
public:
    static constexpr const char* kBasePath = "/setup";

    SetupService(std::shared_ptr<OpheltService> ophelt, std::shared_ptr<EmergencyKeyService> emergencyKeys);

    QCoro::Task<std::optional<AuthenticatedUser>> postSetup(SetupRequest request);
    QCoro::Task<std::optional<AuthenticatedUser>> postEmergencyReset(QString encryptedVandryKey);
    // True when no set-up was needed or it succeeded. `userName` is the data source's e-mail.
    QCoro::Task<bool> checkAndPerformSetupIfRequired(std::optional<QString> userName, AuthenticationResult result);

private:
    std::shared_ptr<OpheltService> ophelt_;
    std::shared_ptr<EmergencyKeyService> emergencyKeys_;
};

enum class VandryRecoveryResult { success, serverError, profileNotFound, invalidRecoveryKey };

// Where a recovered organisation key goes on this computer. Supplied by the application database
// and the secure preferences.
class RecoveredKeyStore {
public:
    virtual ~RecoveredKeyStore() = default;
    // The selected cloud data source: its id and user name, or none.
    struct DataSource {
        QString id;
        QString userName;
    };
    virtual QCoro::Task<std::optional<DataSource>> selectedDataSource() = 0;
    // Stores the key as "company-key-" + id and refreshes the data source's hash and client.
    virtual QCoro::Task<void> storeOrganisationKey(std::optional<DataSource> dataSource, QString keyBase64) = 0;
};

class VandryRecoveryService {
public:
    VandryRecoveryService(std::shared_ptr<EmergencyKeyService> emergencyKeys, std::shared_ptr<OpheltService> ophelt,
                          std::shared_ptr<SetupService> setup, std::shared_ptr<RecoveredKeyStore> store);

    QCoro::Task<VandryRecoveryResult> recoverWithRecoveryKey(QString typed);

private:
    std::shared_ptr<EmergencyKeyService> emergencyKeys_;
    std::shared_ptr<OpheltService> ophelt_;
    std::shared_ptr<SetupService> setup_;
    std::shared_ptr<RecoveredKeyStore> store_;
};

} // namespace strovane::biz
