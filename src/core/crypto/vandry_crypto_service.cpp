#include "core/crypto/vandry_crypto_service.h"

#include "core/crypto/base64_text.h"
#include "core/crypto/crypto_utils.h"
#include "platform/native_crypto/native_buffer.h"

namespace strovane {

namespace {
constexpr int vandryKeyLength = 32;

QByteArray sealFor(const QByteArray& key, const QByteArray& publicKey) {
    const auto sealed = CryptoUtils::encryptAssymetric(key, publicKey);
    if (!sealed) {
        throw CryptoError("The organisation key could not be encrypted for the public key");
    }
    return *sealed;
}
} // namespace

SetupVandry VandryCryptoService::setupVandry(const QString& publicKey) {
    QByteArray vandryKey = CryptoUtils::generateKey(vandryKeyLength);
    QByteArray emergencyKey = CryptoUtils::generateKey(vandryKeyLength);
    const auto underEmergency = CryptoUtils::encryptDataBytes(vandryKey, emergencyKey);
    const auto publicBytes = base64_text::decodeTolerant(publicKey);
    if (!underEmergency || !publicBytes) {
        wipeBytes(vandryKey);
        wipeBytes(emergencyKey);
        throw CryptoError(publicBytes ? "The organisation key could not be encrypted" : "The public key is not Base64");
    }
    SetupVandry result;
    result.emergency.encryptedVandryKey = base64_text::encode(*underEmergency);
    result.emergency.emergencyKey = base64_text::encode(emergencyKey);
    try {
        result.encryptedVandryKey = base64_text::encode(sealFor(vandryKey, *publicBytes));
    } catch (...) {
        wipeBytes(vandryKey);
        wipeBytes(emergencyKey);
        throw;
    }
    wipeBytes(vandryKey);
    wipeBytes(emergencyKey);
    return result;
}

std::optional<RecoveredVandryKey> VandryCryptoService::recoverVandryKey(const QString& recoveryKey,
                                                                        const QString& encryptedEmergencyKey,
                                                                        const QString& publicKey) {
    auto key = CryptoUtils::decryptDataBytes(encryptedEmergencyKey, recoveryKey);
    if (!key || key->size() != vandryKeyLength) {
        if (key) {
            wipeBytes(*key);
        }
        return std::nullopt;
    }
    const auto publicBytes = base64_text::decodeTolerant(publicKey);
    if (!publicBytes) {
        wipeBytes(*key);
        return std::nullopt;
    }
    RecoveredVandryKey result{*key, base64_text::encode(sealFor(*key, *publicBytes))};
    return result;
}

} // namespace strovane
