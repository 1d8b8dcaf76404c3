#pragma once

#include "core/crypto/vandry_crypto_service.h"

#include <QString>

namespace strovane::biz {

// What the first set-up of an organisation makes: the new organisation key encrypted with the new
// emergency key, and the emergency key itself (both Base64). It has no JSON form, and the clear
// value is a secret: never logged or shown beyond the screen that hands it to the user.
struct SetupEmergencyKey {
    QString encryptedEmergencyKey;
    QString clearValue;

    // The emergency part of what the organisation key set-up made.
    static SetupEmergencyKey fromSetup(const SetupVandry::EmergencyKey& made) {
        return {made.encryptedVandryKey, made.emergencyKey};
    }

    friend bool operator==(const SetupEmergencyKey&, const SetupEmergencyKey&) = default;
};

} // namespace strovane::biz
