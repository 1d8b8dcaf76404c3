#pragma once

#include "platform/local_auth/local_auth_facility.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace strovane {

class SharedPreferences;

enum class BiometricUnavailableReason { available, deviceNotSupported };

// The one gateway to the platform's local authentication: which biometric kind is offered, whether
// biometrics can be used, and a prompt that runs once at a time and can be skipped for 30 seconds
// after a success. UI thread only.
class BiometricsHelper {
public:
    static constexpr const char* lastPromptKey = "lastBiometricPrompt";
    static constexpr std::chrono::milliseconds skipWindow{30000};

    // `setSkipLocked` sets the locking option `skipLocked`; `nowMs` gives the time in milliseconds
    // since the epoch; `promptLimit` is how long a prompt may wait for the user.
    BiometricsHelper(std::shared_ptr<LocalAuthFacility> facility, SharedPreferences* preferences,
                     std::function<void(bool)> setSkipLocked, std::function<qint64()> nowMs = {},
                     std::chrono::milliseconds promptLimit = std::chrono::seconds(30));

    std::optional<BiometricType> getBiometricAvailable();
    BiometricUnavailableReason queryBiometricStatus();
    BiometricUnavailableReason getBiometricStatus() { return queryBiometricStatus(); }
    bool canUseBiometric() { return getBiometricStatus() == BiometricUnavailableReason::available; }

    // True when the user passed, or (with `timeBased`) a success lies less than 30 seconds back.
    QCoro::Task<bool> promptBiometricSimple(QString reason = QStringLiteral("Unlock the app"), bool timeBased = false);

private:
    QCoro::Task<bool> runPrompt(QString reason, bool timeBased);

    std::shared_ptr<LocalAuthFacility> facility_;
    SharedPreferences* preferences_;
    std::function<void(bool)> setSkipLocked_;
    std::function<qint64()> nowMs_;
    std::chrono::milliseconds promptLimit_;
};

} // namespace strovane
