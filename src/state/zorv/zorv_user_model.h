#pragma once

// Who is signed in to the server being shown: account information, server entity, web settings and the server's
// user list. Answers from memory when it can; otherwise through the server services, which read the data source's
// local store first. One instance for the process; UI thread only.

#include "core/rx/change_notifier.h"
#include "state/zorv/zorv_state_context.h"

#include <QCoro/QCoroTask>
#include <QSet>

namespace strovane::zorv {

class ZorvUserModel : public rx::ChangeNotifier {
    Q_OBJECT

public:
    explicit ZorvUserModel(std::shared_ptr<ZorvStateContext> context, QObject* parent = nullptr);

    QCoro::Task<std::optional<ZorvAccountInfoEntity>> getCurrentUser(std::optional<appdb::ZorvApplication> app = {},
                                                                     std::optional<QString> url = {},
                                                                     std::optional<QString> accessToken = {},
                                                                     bool forceHttpCall = false);
    QCoro::Task<std::optional<UserEntity>> getCurrentUserEntity(std::optional<appdb::ZorvApplication> app = {},
                                                                bool forceHttpCall = false);
    QCoro::Task<std::optional<UserWebSettingsModel>> getUserWebSettings(std::optional<appdb::ZorvApplication> app = {},
                                                                        bool forceHttpCall = false);
    // The first load of each server in a run reads the web settings from the server; later loads use what is held.
    QCoro::Task<std::optional<UserWebSettingsModel>> getUserWebSettingsForFirstLoad(appdb::ZorvApplication app);

    // Replace the held record (and notify) only when the user differs.
    void setCurrentUser(std::optional<ZorvAccountInfoEntity> user);
    void setCurrentUserEntity(std::optional<UserEntity> entity);

    const std::optional<QList<ZorvUserListItem>>& allUsers() const { return allUsers_; }
    void setAllUsers(std::optional<QList<ZorvUserListItem>> users);

    // Records the landing vault in the held web settings, sends them to the server and caches them.
    QCoro::Task<void> setLandingVaultId(std::optional<QString> vaultId);

    const std::optional<ZorvAccountInfoEntity>& currentUser() const { return currentUser_; }
    const std::optional<UserEntity>& currentUserEntity() const { return currentUserEntity_; }
    const std::optional<UserWebSettingsModel>& userWebSettings() const { return userWebSettings_; }
    // The data-source switch empties the settings and the user list (and notifies).
    void clearForDataSourceSwitch();

private:
    std::shared_ptr<ZorvStateContext> context_;
    std::optional<ZorvAccountInfoEntity> currentUser_;
    std::optional<UserEntity> currentUserEntity_;
    std::optional<UserWebSettingsModel> userWebSettings_;
    QSet<QString> firstLoadAppIds_;
    std::optional<QList<ZorvUserListItem>> allUsers_;
};

} // namespace strovane::zorv
