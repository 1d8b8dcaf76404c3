#pragma once

#include "model/business/generated/user_history.h"
#include "net/transport/business_requests.h"

#include <QList>

namespace strovane::biz {

// The members known from history, on the cloud's "/users-history" resource of the current
// organisation.
class UserHistoryV3 : public BusinessRequests {
public:
    static constexpr const char* kBasePath = "/users-history";

    // Every failure (offline, transport, another status) gives an empty list; nothing is cached.
    QCoro::Task<QList<UserHistory>> getUserHistory();
};

} // namespace strovane::biz
