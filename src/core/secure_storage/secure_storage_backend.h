#pragma once

#include "core/secure_storage/protected_json_file_map_storage.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace strovane {

using SecureStorageOptions = QMap<QString, QString>;

// The platform's former secure store, from which values migrate on first read.
class LegacySecureStore {
public:
    virtual ~LegacySecureStore() = default;
    virtual std::optional<QString> read(const QString& key, const SecureStorageOptions& options) = 0;
    virtual bool containsKey(const QString& key, const SecureStorageOptions& options) = 0;
    virtual void remove(const QString& key, const SecureStorageOptions& options) = 0;
};

// This platform has no former store: nothing to find, deletions ignored.
class NullLegacySecureStore : public LegacySecureStore {
public:
    std::optional<QString> read(const QString&, const SecureStorageOptions&) override { return std::nullopt; }
    bool containsKey(const QString&, const SecureStorageOptions&) override { return false; }
    void remove(const QString&, const SecureStorageOptions&) override {}
};

// Key operations over the protected file. Each operation is one whole load-modify-save, and all
// operations of the process (every backend instance) run one at a time, so overlapping changes
// never lose one another.
class SecureStorageBackend {
public:
    SecureStorageBackend();
    SecureStorageBackend(std::shared_ptr<ProtectedJsonFileMapStorage> file, std::shared_ptr<LegacySecureStore> legacy);

    bool containsKey(const QString& key, const SecureStorageOptions& options);
    std::optional<QString> read(const QString& key, const SecureStorageOptions& options);
    void write(const QString& key, const QString& value, const SecureStorageOptions& options);
    void remove(const QString& key, const SecureStorageOptions& options);

    // On unless the option "useBackwardCompatibility" is exactly "false".
    static bool backwardCompatible(const SecureStorageOptions& options);

private:
    std::shared_ptr<ProtectedJsonFileMapStorage> file_;
    std::shared_ptr<LegacySecureStore> legacy_;
};

} // namespace strovane
