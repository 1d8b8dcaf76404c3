#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace strovane {

class SecureStorageBackend;

// The secure storage the program uses: a string map in one protected per-user file. Instances are
// cheap and share the file; make one where needed.
class StrovaneSecureStorage {
public:
    StrovaneSecureStorage();
    explicit StrovaneSecureStorage(std::shared_ptr<SecureStorageBackend> backend);

    // Errors (a damaged store, a key source that does not answer) reach the caller.
    bool containsKey(const QString& key);
    // nullopt for a missing key and for every error; nothing is logged.
    std::optional<QString> read(const QString& key);
    // A null value changes nothing. Errors reach the caller.
    void write(const QString& key, const std::optional<QString>& value);
    // Always true when it returns. Errors reach the caller.
    bool remove(const QString& key);

    // Tests: the backend that default-constructed instances use (empty: the real file).
    static void setDefaultBackendFactory(std::function<std::shared_ptr<SecureStorageBackend>()> factory);

private:
    std::shared_ptr<SecureStorageBackend> backend_;
};

} // namespace strovane
