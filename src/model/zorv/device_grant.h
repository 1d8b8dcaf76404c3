#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace strovane::zorv {

enum class ZorvDeviceGrantStatus { granted, pending, rejected };

// The outcome of one poll of the server's token endpoint during the device-code sign-in.
class ZorvDeviceGrant {
public:
    static const ZorvDeviceGrant pending;
    static const ZorvDeviceGrant rejected;

    // A 200 reply with an object body grants; a 400 with an error other than
    // "authorization_pending" or "slow_down" rejects; anything else keeps the poll going.
    static ZorvDeviceGrant fromTokenResponse(std::optional<int> httpStatus, const QJsonValue& body);

    ZorvDeviceGrantStatus status() const { return m_status; }
    // The token endpoint's reply; present only when granted.
    const std::optional<QJsonObject>& tokenResponse() const { return m_tokenResponse; }

private:
    ZorvDeviceGrant(ZorvDeviceGrantStatus status, std::optional<QJsonObject> reply)
        : m_status(status), m_tokenResponse(std::move(reply)) {}

    ZorvDeviceGrantStatus m_status;
    std::optional<QJsonObject> m_tokenResponse;
};

} // namespace strovane::zorv
