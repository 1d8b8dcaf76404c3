#include "services/business/user_history_service.h"

#include "core/helpers/string_helper.h"

#include <QJsonArray>

namespace strovane::biz {

QCoro::Task<QList<UserHistory>> UserHistoryV3::getUserHistory() {
    const ResponseRecord response =
        co_await get(QString::fromLatin1(kBasePath), BusinessRequests::createHttpRequestHeader());
    QList<UserHistory> users;
    if (response.statusCode != 200)
        co_return users;
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(QString::fromUtf8(response.bodyBytes));
    // A reply that is no list of objects holds nobody this client can show.
    for (const QJsonValue& item : decoded.toArray()) {
        if (!item.isObject())
            continue;
        try {
            users.append(UserHistory::fromJson(item.toObject()));
        } catch (const ReadError&) {
            continue;
        }
    }
    co_return users;
}

} // namespace strovane::biz
