#include "services/zorv/zorv_server_information_service.h"

#include "services/zorv/zorv_service.h"

namespace strovane::zorv {

namespace {
struct Memo {
    bool filled = false;
    std::optional<QJsonObject> value;
};
// UI thread only.
Memo& memo() {
    static Memo m;
    return m;
}
} // namespace

QCoro::Task<std::optional<QJsonObject>> ZorvServerInformationService::getServerInformation(QString serverUrl,
                                                                                           bool forceHttpCall) {
    if (memo().filled && memo().value && !forceHttpCall) {
        co_return memo().value;
    }
    auto pending1 = ZORVService::getServerInformation(serverUrl);
    std::optional<QJsonObject> info = co_await std::move(pending1);
    memo().filled = true;
    memo().value = info;
    co_return info;
}

void ZorvServerInformationService::clearForTesting() {
    memo() = Memo();
}

} // namespace strovane::zorv
