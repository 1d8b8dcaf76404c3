#pragma once

#include <QString>

#include <optional>

namespace strovane {

enum class TotpAlgorithm { SHA1, SHA256, SHA512 };

QString totpAlgorithmName(TotpAlgorithm algorithm);

// One time-based one-time-password setting as an "otpauth" URL carries it.
struct TotpParameters {
    QString label;
    QString secret; // upper-cased
    QString issuer;
    TotpAlgorithm algorithm = TotpAlgorithm::SHA1;
    int digits = 6;
    int period = 30;

    // Nothing for text that is no URI, a missing or empty secret, or a secret that is neither Base32 nor padded
    // Base64.
    static std::optional<TotpParameters> fromUrl(const QString& url);
    // "otpauth://totp/<label>?secret=...&issuer=...&algorithm=...&digits=...&period=...", values inserted as they
    // are: authenticator apps read this exact form.
    static QString urlFromParameters(const TotpParameters& parameters);

    bool operator==(const TotpParameters&) const = default;
};

bool isValidBase32(const QString& text);
bool isValidBase64Padded(const QString& text);

} // namespace strovane
