#pragma once

#include "core/time/clock.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace strovane {

// Time-based one-time codes (RFC 6238 over RFC 4226) with Base32 keys (RFC 4648).
class OTPUtils {
public:
    OTPUtils() = delete;

    // The current code for the settings; absent when the secret is absent or unusable. Period and
    // digits that are no whole numbers read as 30 and 6; an unknown algorithm is SHA1.
    static std::optional<QString>
    generateTotp(const std::optional<QString>& account, const std::optional<QString>& secret,
                 const std::optional<QString>& algorithm, const std::optional<QString>& digits,
                 const std::optional<QString>& period, const std::optional<QString>& issuer,
                 const Clock& clock = Clock::system());

    // The current code of an otpauth URL; "000000" on any failure.
    static QString generateTotpFromUrl(const QString& url, const Clock& clock = Clock::system());

    // RFC 4648 Base32, upper- or lower-case, padding optional; absent on any other character.
    static std::optional<QByteArray> decodeBase32(const QString& text);
    // The HOTP value of `counter` with the algorithm's HMAC ("SHA1", "SHA256", "SHA512").
    static std::optional<QString> hotp(const QByteArray& key, quint64 counter, const QString& algorithm, int digits);
};

} // namespace strovane
