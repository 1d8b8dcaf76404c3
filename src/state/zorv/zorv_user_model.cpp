#include "state/zorv/zorv_user_model.h"

#include "core/log/log_helper.h"

#include <QPointer>

namespace strovane::zorv {

namespace {
std::optional<QString> idOf(const std::optional<appdb::ZorvApplication>& app) {
    return app ? app->id : std::nullopt;
}

// Store writes that the caller does not wait for; a failure there must not reach a caller that has moved on.
QCoro::Task<void> putUserDetached(std::shared_ptr<ZorvStateContext> context, ZorvAccountInfoEntity user) {
    try {
        QCoro::Task<void> put = context->putZorvUser(std::move(user));
        co_await std::move(put);
    } catch (...) {
    }
}
QCoro::Task<void> putEntityDetached(std::shared_ptr<ZorvStateContext> context, UserEntity entity) {
    try {
        QCoro::Task<void> put = context->putUserEntity(std::move(entity));
        co_await std::move(put);
    } catch (...) {
    }
}
} // namespace

ZorvUserModel::ZorvUserModel(std::shared_ptr<ZorvStateContext> context, QObject* parent)
    : rx::ChangeNotifier(parent), context_(std::move(context)) {}

QCoro::Task<std::optional<ZorvAccountInfoEntity>>
ZorvUserModel::getCurrentUser(std::optional<appdb::ZorvApplication> app, std::optional<QString> url,
                              std::optional<QString> accessToken, bool forceHttpCall) {
    QPointer<ZorvUserModel> self(this);
    std::shared_ptr<ZorvStateContext> context = context_;
    const bool offline = (url && accessToken) ? context->isOffline() : context->isZorvOffline(idOf(app));
    const std::optional<QString> heldUserId = currentUser_ ? currentUser_->userId : std::nullopt;
    const bool stale = app && heldUserId != app->userID;
    if (!currentUser_ || forceHttpCall || stale) {
        QCoro::Task<std::optional<ZorvAccountInfoEntity>> call =
            context->getUserAccount(app, url, accessToken, forceHttpCall);
        std::optional<ZorvAccountInfoEntity> user = co_await std::move(call);
        if (!self)
            co_return user;
        const std::optional<QString> replacedId = currentUser_ ? currentUser_->userId : std::nullopt;
        currentUser_ = user;
        if (user && !offline)
            putUserDetached(context, *user);
        if ((user ? user->userId : std::nullopt) != replacedId)
            notifyListeners();
    }
    co_return std::optional(currentUser_);
}

QCoro::Task<std::optional<UserEntity>> ZorvUserModel::getCurrentUserEntity(std::optional<appdb::ZorvApplication> app,
                                                                           bool forceHttpCall) {
    QPointer<ZorvUserModel> self(this);
    std::shared_ptr<ZorvStateContext> context = context_;
    const bool offline = context->isZorvOffline(idOf(app));
    const std::optional<QString> heldId = currentUserEntity_ ? currentUserEntity_->id : std::nullopt;
    const bool stale = app && heldId != app->userID;
    if (!currentUserEntity_ || forceHttpCall || stale) {
        QCoro::Task<std::optional<UserEntity>> call = context->serverCalls().getUserFromId(app, forceHttpCall);
        std::optional<UserEntity> entity = co_await std::move(call);
        if (!self)
            co_return entity;
        const std::optional<QString> replacedId = currentUserEntity_ ? currentUserEntity_->id : std::nullopt;
        currentUserEntity_ = entity;
        if (entity && !offline)
            putEntityDetached(context, *entity);
        if ((entity ? entity->id : std::nullopt) != replacedId)
            notifyListeners();
    }
    co_return std::optional(currentUserEntity_);
}

QCoro::Task<std::optional<UserWebSettingsModel>>
ZorvUserModel::getUserWebSettings(std::optional<appdb::ZorvApplication> app, bool forceHttpCall) {
    if (userWebSettings_ && !forceHttpCall)
        co_return std::optional(userWebSettings_);
    QPointer<ZorvUserModel> self(this);
    std::shared_ptr<ZorvStateContext> context = context_;
    const std::optional<QString> appId = idOf(app);
    if (context->useCacheForZorvReads(appId) && !forceHttpCall && !userWebSettings_) {
        QCoro::Task<std::optional<UserWebSettingsModel>> cached = context->getCachedUserWebSettings(appId);
        std::optional<UserWebSettingsModel> settings = co_await std::move(cached);
        if (!self)
            co_return settings;
        userWebSettings_ = std::move(settings);
    }
    if ((!userWebSettings_ || forceHttpCall) && !context->isZorvOffline(appId)) {
        try {
            QCoro::Task<std::optional<UserWebSettingsModel>> call = context->getUserWebSettings(app);
            std::optional<UserWebSettingsModel> answer = co_await std::move(call);
            if (!self)
                co_return answer;
            if (answer) {
                userWebSettings_ = answer;
                QCoro::Task<void> put = context->putUserWebSettings(*answer, appId);
                co_await std::move(put);
            }
        } catch (...) {
            if (!ZorvRequest::isReauth(std::current_exception()))
                throw;
            LogHelper::writeInLog(
                QStringLiteral("getUserWebSettings: ZORV re-auth required, continuing without web settings"));
        }
        if (!self)
            co_return std::nullopt;
    }
    co_return std::optional(userWebSettings_);
}

QCoro::Task<std::optional<UserWebSettingsModel>>
ZorvUserModel::getUserWebSettingsForFirstLoad(appdb::ZorvApplication app) {
    QPointer<ZorvUserModel> self(this);
    const bool force = app.id && !firstLoadAppIds_.contains(*app.id);
    const std::optional<QString> id = app.id;
    QCoro::Task<std::optional<UserWebSettingsModel>> read = getUserWebSettings(std::move(app), force);
    std::optional<UserWebSettingsModel> settings = co_await std::move(read);
    if (self && force && settings)
        firstLoadAppIds_.insert(*id);
    co_return settings;
}

void ZorvUserModel::setCurrentUser(std::optional<ZorvAccountInfoEntity> user) {
    const std::optional<QString> held = currentUser_ ? currentUser_->userId : std::nullopt;
    const std::optional<QString> next = user ? user->userId : std::nullopt;
    if (held == next && currentUser_.has_value() == user.has_value())
        return;
    currentUser_ = std::move(user);
    notifyListeners();
}

void ZorvUserModel::setCurrentUserEntity(std::optional<UserEntity> entity) {
    const std::optional<QString> held = currentUserEntity_ ? currentUserEntity_->id : std::nullopt;
    const std::optional<QString> next = entity ? entity->id : std::nullopt;
    if (held == next && currentUserEntity_.has_value() == entity.has_value())
        return;
    currentUserEntity_ = std::move(entity);
    notifyListeners();
}

void ZorvUserModel::setAllUsers(std::optional<QList<ZorvUserListItem>> users) {
    allUsers_ = std::move(users);
    notifyListeners();
}

void ZorvUserModel::clearForDataSourceSwitch() {
    userWebSettings_.reset();
    allUsers_.reset();
    notifyListeners();
}

QCoro::Task<void> ZorvUserModel::setLandingVaultId(std::optional<QString> vaultId) {
    QPointer<ZorvUserModel> self(this);
    std::shared_ptr<ZorvStateContext> context = context_;
    QCoro::Task<std::optional<appdb::ZorvApplication>> selected = context->getZorvApplication();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(selected);
    if (!self)
        co_return;
    if (userWebSettings_ && userWebSettings_->sharedSettings)
        userWebSettings_->sharedSettings->landingVaultId = vaultId;
    // Without held settings the server gets an empty settings record: there is nothing else to send, and the
    // server's reply is not used either way.
    const UserWebSettingsModel toSend = userWebSettings_.value_or(UserWebSettingsModel());
    QCoro::Task<bool> update = context->updateUserWebSettings(toSend, app);
    co_await std::move(update);
    if (!self)
        co_return;
    if (userWebSettings_) {
        QCoro::Task<void> put = context->putUserWebSettings(*userWebSettings_, idOf(app));
        co_await std::move(put);
    }
}

} // namespace strovane::zorv
