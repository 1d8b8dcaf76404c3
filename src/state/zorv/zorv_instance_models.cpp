#include "state/zorv/zorv_instance_models.h"

#include <QPointer>

namespace strovane::zorv {

namespace {
// The store write runs on its own; its failure must not reach the caller that no longer waits for it.
QCoro::Task<void> putDetached(std::shared_ptr<ZorvStateContext> context, ZorvLoginAccessEntity entity) {
    try {
        QCoro::Task<void> put = context->loginAccessCache().putLoginAccessEntity(std::move(entity));
        co_await std::move(put);
    } catch (...) {
    }
}
} // namespace

ZorvLoginAccessModel::ZorvLoginAccessModel(std::shared_ptr<ZorvStateContext> context, QObject* parent)
    : rx::ChangeNotifier(parent), context_(std::move(context)) {}

QCoro::Task<std::optional<ZorvLoginAccessEntity>>
ZorvLoginAccessModel::getCurrentLoginAccessEntity(std::optional<appdb::ZorvApplication> application,
                                                  bool forceHttpCall) {
    QPointer<ZorvLoginAccessModel> self(this);
    std::shared_ptr<ZorvStateContext> context = context_;
    const std::optional<QString> appId = application ? application->id : std::nullopt;
    const bool offline = context->isZorvOffline(appId);
    const bool useCache = context->useCacheForZorvReads(appId);

    if (loginAccessEntity_ && !forceHttpCall)
        co_return std::optional(loginAccessEntity_);

    std::optional<ZorvLoginAccessEntity> result;
    if (offline || useCache) {
        QCoro::Task<std::optional<ZorvLoginAccessEntity>> cached = context->loginAccessCache().getLoginAccessEntity();
        result = co_await std::move(cached);
    } else {
        std::optional<appdb::ZorvApplication> app = application;
        if (!app) {
            QCoro::Task<std::optional<appdb::ZorvApplication>> current = context->getZorvApplication();
            app = co_await std::move(current);
        }
        const QString id = app && app->id ? *app->id : QString();
        const std::optional<QString> token = context->storedAccessToken(id);
        const std::optional<QString> url = app ? app->serverUrl : std::nullopt;
        QCoro::Task<std::optional<ZorvLoginAccessEntity>> call = context->serverCalls().getUserAccess(url, token);
        result = co_await std::move(call);
        if (result)
            putDetached(context, *result);
    }
    if (!self)
        co_return result;
    loginAccessEntity_ = result;
    co_return std::optional(loginAccessEntity_);
}

ZorvPrivateWebInstanceInfoModel::ZorvPrivateWebInstanceInfoModel(std::shared_ptr<ZorvStateContext> context,
                                                                 QObject* parent)
    : rx::ChangeNotifier(parent), context_(std::move(context)) {}

QCoro::Task<std::optional<ZorvPrivateWebInstanceInfo>>
ZorvPrivateWebInstanceInfoModel::getZorvPrivateWebInstanceInfo(std::optional<appdb::ZorvApplication> application,
                                                               bool forceHttpCall, bool keepOnFailure) {
    QPointer<ZorvPrivateWebInstanceInfoModel> self(this);
    std::shared_ptr<ZorvStateContext> context = context_;
    const std::optional<QString> appId = application ? application->id : std::nullopt;
    if (!context->useCacheForZorvReads(appId) && (!privateWebInstanceInfo_ || forceHttpCall)) {
        QCoro::Task<std::optional<ZorvPrivateWebInstanceInfo>> call = context->getPrivateServerInformation(application);
        std::optional<ZorvPrivateWebInstanceInfo> answer = co_await std::move(call);
        if (!self)
            co_return answer;
        if (answer || !keepOnFailure)
            privateWebInstanceInfo_ = std::move(answer);
        notifyListeners();
    }
    co_return std::optional(privateWebInstanceInfo_);
}

void ZorvPrivateWebInstanceInfoModel::setZorvPrivateWebInstanceInfo(std::optional<ZorvPrivateWebInstanceInfo> info) {
    privateWebInstanceInfo_ = std::move(info);
    notifyListeners();
}

} // namespace strovane::zorv
