#pragma once

#include "net/transport/business_requests.h"
#include "state/client/user_model.h"
#include "state/client/vault_model.h"

namespace strovane {

// The user calls over the cloud REST client until the cloud services take them over: "/users/current", "/users" and
// "/users-history" of the current organisation.
class BusinessUserService : public CloudUserService, public BusinessRequests {
public:
    static constexpr const char* kBasePath = "/users";

    // The remembered user unless forced or asked for a given user. Otherwise, offline or unforced, the cached user of
    // `userId` (none: the selected data source's user) becomes the remembered one and is answered when it exists,
    // offline, or without an application to ask; else "/users/current". A failed or unreadable answer gives none.
    QCoro::Task<SharedAuthenticatedUser> getCurrentUser(std::optional<QString> userId, bool forceGetUser,
                                                        std::optional<BusinessApplicationInfo> businessApp) override;
    // 200: the users; another status whose body is the number 3: one missing element; else nothing.
    QCoro::Task<QList<SharedUser>> getAll() override;
    QCoro::Task<QList<biz::UserHistory>> getUserHistory() override;
    void setRememberedCurrentUser(SharedAuthenticatedUser user) override { remembered_ = std::move(user); }

private:
    SharedAuthenticatedUser remembered_;
};

// The user model's store: the offline state of the cloud reads and the cloud user cache.
class CachedUserModelStore : public UserModelStore {
public:
    bool isOffline() const override;
    // Started, not awaited: a failed write is logged by the cache and dropped.
    void putUser(const biz::AuthenticatedUser& user) override;
};

// "/groups" of the current organisation: the groups on status 200, else none.
class BusinessGroupService : public CloudGroupService, public BusinessRequests {
public:
    static constexpr const char* kBasePath = "/groups";
    QCoro::Task<QList<biz::Group>> getAll() override;
};

// "/vaults" of an organisation: every failure or unreadable answer gives nothing.
class BusinessVaultService : public CloudVaultService, public BusinessRequests {
public:
    static constexpr const char* kBasePath = "/vaults";
    QCoro::Task<QList<SharedVault>> getAll(BusinessApplicationInfo application) override;
    QCoro::Task<SharedVault> getOne(QString id) override;
    QCoro::Task<QList<SharedVault>> getPublicVaults() override;
};

} // namespace strovane
