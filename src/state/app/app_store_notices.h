#pragma once

#include "store/store_notices.h"

namespace strovane {

class OfflineNotifier;
class UserModel;

// The local stores' questions answered by the program's shared models: the offline state, the local server-data
// key, and whether the signed-in cloud or server user may keep data offline. Either model may be absent; then the
// neutral answer is given.
class AppStoreNotices : public StoreNotices {
public:
    AppStoreNotices(OfflineNotifier* offline, UserModel* cloudUsers);

    bool isOfflineFor(bool isZorv, const std::optional<QString>& zorvAppId) override;
    QCoro::Task<std::optional<QString>> zorvEncryptionKey() override;
    // The current cloud user's offline permission; false without a user.
    QCoro::Task<bool> cloudUserCanAccessOffline() override;
    // The offline mode of the custom security of the selected server user, as cached with the user.
    QCoro::Task<std::optional<qint64>> zorvUserOfflineMode() override;

private:
    OfflineNotifier* offline_;
    UserModel* cloudUsers_;
};

} // namespace strovane
