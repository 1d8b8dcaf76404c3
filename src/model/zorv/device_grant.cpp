#include "model/zorv/device_grant.h"

namespace strovane::zorv {

const ZorvDeviceGrant ZorvDeviceGrant::pending(ZorvDeviceGrantStatus::pending, std::nullopt);
const ZorvDeviceGrant ZorvDeviceGrant::rejected(ZorvDeviceGrantStatus::rejected, std::nullopt);

ZorvDeviceGrant ZorvDeviceGrant::fromTokenResponse(std::optional<int> httpStatus, const QJsonValue& body) {
    if (httpStatus == 200 && body.isObject())
        return ZorvDeviceGrant(ZorvDeviceGrantStatus::granted, body.toObject());
    const QJsonValue error = body.isObject() ? body.toObject().value(QLatin1String("error")) : QJsonValue();
    if (httpStatus == 400 && error.isString() && error.toString() != QLatin1String("authorization_pending") &&
        error.toString() != QLatin1String("slow_down"))
        return rejected;
    return pending;
}

} // namespace strovane::zorv
