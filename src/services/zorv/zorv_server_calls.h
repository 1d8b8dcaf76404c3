#pragma once

// Server calls that the state models and actions use and that the server REST services do not offer yet: the
// signed-in user's access rights and entity, the public instance information, the privileged-access check-out
// policy calls and the deleted-entries actions. The server services fill it in and install it; the callers take
// it as an argument so that they can be exercised against a fake server.

#include "model/zorv/generated/all_records.h"
#include "services/zorv/zorv_request.h"
#include "store/appdb/application_rows.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace strovane::zorv {

class ZorvServerCalls {
public:
    virtual ~ZorvServerCalls() = default;

    // ---- users ----
    // The signed-in user's access rights (`api/login/access`, bearer token); none on any failure.
    virtual QCoro::Task<std::optional<ZorvLoginAccessEntity>> getUserAccess(std::optional<QString> serverUrl,
                                                                            std::optional<QString> accessToken) = 0;
    // The user's entity: the cached one when offline; else from the server (stored locally); none on failure.
    virtual QCoro::Task<std::optional<UserEntity>>
    getUserEntity(appdb::ZorvApplication app, std::shared_ptr<CancelToken> cancelToken, bool isOffline) = 0;
    // The cached entity unless forced while online; the server when the cache gave none. A re-sign-in request falls
    // back to the cache; other failures reach the caller.
    virtual QCoro::Task<std::optional<UserEntity>> getUserFromId(std::optional<appdb::ZorvApplication> app,
                                                                 bool forceHttpCall) = 0;

    // ---- instance information ----
    // The public instance information, kept for the process; none offline or on a failed reply.
    virtual QCoro::Task<std::optional<PublicWebInstanceInfo>> getServerInformation(QString serverUrl,
                                                                                   bool forceRequest) = 0;

    // ---- privileged access ----
    virtual QCoro::Task<std::optional<PamCheckoutPolicy>> getCheckoutPolicy(std::optional<QString> credentialId) = 0;
    virtual QCoro::Task<std::optional<ZorvPamConfigurationEntity>> getPamGlobalSettings() = 0;
    // No request for no provider id.
    virtual QCoro::Task<std::optional<ProviderViewModel>>
    getCheckoutProviderSummary(std::optional<QString> providerId) = 0;
    // Empty on any failure.
    virtual QCoro::Task<QList<ZorvPamUserSummary>> getApprovers(std::optional<QString> credentialId) = 0;

    // ---- deleted entries ----
    virtual QCoro::Task<bool> resurrectDeletedEntry(QString connectionId, qint64 historyId) = 0;
    virtual QCoro::Task<bool> deleteDeletedEntryPermanently(QString connectionId, qint64 historyId,
                                                            QString vaultId) = 0;
    // The CSV bytes, or none when the export failed.
    virtual QCoro::Task<std::optional<QByteArray>> exportDeletedEntriesLogs(std::optional<QString> filter,
                                                                            QString sortField, int sortOrder,
                                                                            std::optional<QString> vaultId) = 0;
};

} // namespace strovane::zorv
