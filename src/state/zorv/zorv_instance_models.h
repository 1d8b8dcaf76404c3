#pragma once

// The shell's holders of the current server's login access rights and private instance information.

#include "core/rx/change_notifier.h"
#include "state/zorv/zorv_state_context.h"

#include <QCoro/QCoroTask>

namespace strovane::zorv {

class ZorvLoginAccessModel : public rx::ChangeNotifier {
    Q_OBJECT

public:
    explicit ZorvLoginAccessModel(std::shared_ptr<ZorvStateContext> context, QObject* parent = nullptr);

    // The held rights unless none are held or a fresh read is forced: then the cache while the server is offline
    // or read from its cache, else the server (a failed call empties the held rights). Never notifies.
    QCoro::Task<std::optional<ZorvLoginAccessEntity>>
    getCurrentLoginAccessEntity(std::optional<appdb::ZorvApplication> application = std::nullopt,
                                bool forceHttpCall = false);

    const std::optional<ZorvLoginAccessEntity>& loginAccessEntity() const { return loginAccessEntity_; }
    // The shell empties it, without notifying, when the user switches data source.
    void setLoginAccessEntity(std::optional<ZorvLoginAccessEntity> entity) { loginAccessEntity_ = std::move(entity); }

private:
    std::shared_ptr<ZorvStateContext> context_;
    std::optional<ZorvLoginAccessEntity> loginAccessEntity_;
};

class ZorvPrivateWebInstanceInfoModel : public rx::ChangeNotifier {
    Q_OBJECT

public:
    explicit ZorvPrivateWebInstanceInfoModel(std::shared_ptr<ZorvStateContext> context, QObject* parent = nullptr);

    // Asks the server when nothing is held or a fresh read is forced, unless the source reads from its cache (there
    // is no cached copy). A failed call empties the held value unless `keepOnFailure`; listeners hear of every call.
    QCoro::Task<std::optional<ZorvPrivateWebInstanceInfo>>
    getZorvPrivateWebInstanceInfo(std::optional<appdb::ZorvApplication> application, bool forceHttpCall = false,
                                  bool keepOnFailure = false);
    void setZorvPrivateWebInstanceInfo(std::optional<ZorvPrivateWebInstanceInfo> info);

    const std::optional<ZorvPrivateWebInstanceInfo>& privateWebInstanceInfo() const { return privateWebInstanceInfo_; }

private:
    std::shared_ptr<ZorvStateContext> context_;
    std::optional<ZorvPrivateWebInstanceInfo> privateWebInstanceInfo_;
};

} // namespace strovane::zorv
