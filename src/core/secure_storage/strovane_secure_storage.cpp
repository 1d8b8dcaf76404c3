#include "core/secure_storage/strovane_secure_storage.h"

#include "core/secure_storage/secure_storage_backend.h"

#include <mutex>

namespace strovane {

namespace {

std::mutex factoryMutex;
std::function<std::shared_ptr<SecureStorageBackend>()>& factorySlot() {
    static std::function<std::shared_ptr<SecureStorageBackend>()> factory;
    return factory;
}

const SecureStorageOptions& options() {
    static const SecureStorageOptions value{{QStringLiteral("useBackwardCompatibility"), QStringLiteral("true")}};
    return value;
}

std::shared_ptr<SecureStorageBackend> defaultBackend() {
    std::lock_guard lock(factoryMutex);
    if (factorySlot()) {
        return factorySlot()();
    }
    return std::make_shared<SecureStorageBackend>();
}

} // namespace

StrovaneSecureStorage::StrovaneSecureStorage() : backend_(defaultBackend()) {}

StrovaneSecureStorage::StrovaneSecureStorage(std::shared_ptr<SecureStorageBackend> backend)
    : backend_(std::move(backend)) {}

bool StrovaneSecureStorage::containsKey(const QString& key) {
    return backend_->containsKey(key, options());
}

std::optional<QString> StrovaneSecureStorage::read(const QString& key) {
    try {
        return backend_->read(key, options());
    } catch (...) {
        return std::nullopt;
    }
}

void StrovaneSecureStorage::write(const QString& key, const std::optional<QString>& value) {
    if (!value) {
        return;
    }
    backend_->write(key, *value, options());
}

bool StrovaneSecureStorage::remove(const QString& key) {
    backend_->remove(key, options());
    return true;
}

void StrovaneSecureStorage::setDefaultBackendFactory(std::function<std::shared_ptr<SecureStorageBackend>()> factory) {
    std::lock_guard lock(factoryMutex);
    factorySlot() = std::move(factory);
}

} // namespace strovane
