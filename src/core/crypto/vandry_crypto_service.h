#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace strovane {

// The wrapped forms of a new cloud organisation key.
struct SetupVandry {
    struct EmergencyKey {
        QString encryptedVandryKey; // the organisation key under the emergency key (Base64)
        QString emergencyKey;       // the emergency key itself (Base64 of 32 bytes)
    };
    EmergencyKey emergency;
    QString encryptedVandryKey; // the organisation key sealed for the user's public key (Base64)
};

struct RecoveredVandryKey {
    QByteArray vandryKeyBytes;
    QString newEncryptedVandryKeyBase64;
};

// Set-up and emergency-key recovery of a cloud organisation key.
class VandryCryptoService {
public:
    // Throws CryptoError when the public key is not Base64 or the library cannot seal the key.
    SetupVandry setupVandry(const QString& publicKey);
    // nullopt for a wrong recovery key or an unreadable public key; throws CryptoError when the
    // library cannot seal the key.
    std::optional<RecoveredVandryKey> recoverVandryKey(const QString& recoveryKey, const QString& encryptedEmergencyKey,
                                                       const QString& publicKey);
};

} // namespace strovane
