#pragma once

#include <QFuture>
#include <QList>
#include <QString>

#include <stdexcept>

namespace strovane {

enum class BiometricType { face, fingerprint, iris, strong, weak };

// An authentication or platform error reported by the facility (not a plain "no").
class LocalAuthError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's local user authentication (Windows Hello, a phone's biometrics).
class LocalAuthFacility {
public:
    virtual ~LocalAuthFacility() = default;
    virtual QList<BiometricType> availableBiometrics() = 0;
    virtual bool isDeviceSupported() = 0;
    // Prompts with `reason`; true when the user passed. A LocalAuthError in the future reports an
    // authentication or platform error.
    virtual QFuture<bool> authenticate(const QString& reason) = 0;
    virtual void stopAuthentication() = 0;
};

// Linux desktops offer no such facility to the program: nothing is supported or offered, and a
// prompt answers false at once.
class UnsupportedLocalAuth : public LocalAuthFacility {
public:
    QList<BiometricType> availableBiometrics() override { return {}; }
    bool isDeviceSupported() override { return false; }
    QFuture<bool> authenticate(const QString& reason) override;
    void stopAuthentication() override {}
};

} // namespace strovane
